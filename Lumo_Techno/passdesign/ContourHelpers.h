#pragma once
// Small constructions shared by the shapes and the contour pipeline.

#include "geometry/core/CVertex.h"

class CCircle;
class CComposite;
class CGeo;

// Moves the start of the arc to where its direction of travel has angle a:
// centre + r (sin a, -cos a), r signed (angle 0 of a clockwise arc: its top).
void SetArcStartAtTangentAngle(CCircle& arc, double a);
// Moves the end of the arc to centre + |r| (cos a, sin a).
void SetArcEndAtAngle(CCircle& arc, double a);

// A clockwise arc (negative radius) from start to end about the centre.
CCircle* NewClockwiseArc(const CVertex& centre, double radius, const CVertex& start, const CVertex& end);
// The last member of the composite that is not null, or null.
CGeo* LastMember(const CComposite& c);
