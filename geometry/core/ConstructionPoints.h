#pragma once
// 2D construction points of lines and circles, and chord tests of boxes.
//
// The circle constructions, composite curves, template drawings and the pass
// design find tangent points and intersections through these. They work in
// the XY plane on entities: a circle is an entity answering GetCenter and
// GetRadius (in practice a CCircle with its signed radius), a line one whose
// IsEdge answers true, a vertex one whose IsVertex answers true. The side
// value, together with the signs of the radii, picks one of two solutions.
// Pure functions; null or unsuitable entities give the origin (or false).

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/Line3D.h"

class CGeo;

// Foot of the perpendicular from P on the infinite line through the
// entity's start point along its start tangent.
CVertex ProjectPointOntoEdgeLine(const CGeo* line, const CVertex& P);

// Touching point of a tangent from P to the circle (the one on the side the
// radius sign names); from inside or on the circle the radial projection of
// P. From the centre itself, where no direction exists, the circle point in
// +x direction.
CVertex TangentPointOnCircle(const CVertex& P, const CGeo* circle);
// The touching point of the other tangent.
CVertex TangentPointOnCircleOpposite(const CVertex& P, const CGeo* circle);

// centre + r (sin a, -cos a, 0): angle 0 is below the centre for r > 0.
CVertex PointOnCircleAtAngle(const CGeo* circle, double angle);

// One crossing of the line (unit direction) with the circle: the larger
// line parameter when r * side > 0, else the smaller. A line that misses or
// touches gives the circle point nearest to it.
CVertex IntersectLineCircle(const Line3D& line, const CGeo* circle, double side);
// The same crossing chosen by the circle's rule (the other root for the
// same side value).
CVertex IntersectCircleLine(const CGeo* circle, const Line3D& line, double side);
// One crossing of two circles; without crossing the touching or nearest
// point, for concentric circles the middle of circle 1's arc direction.
CVertex IntersectCircles(const CGeo* circle1, const CGeo* circle2, double side);

// A point related to the entity: the midpoint with a vertex, the projection
// on a line, the opposite tangent point on a circle.
CVertex SnapPointToGeo(const CGeo* entity, const CVertex& P);
// A point of a vertex, line or circle near the line.
CVertex ClosestPointToLine(const CGeo* entity, const Line3D& line);
// The construction point of two entities, dispatched on the second one.
CVertex ConstructionPoint(const CGeo* entity1, const CGeo* entity2, double side);

// Whether the chord from the entity's start point to its end point meets the
// box (Cohen-Sutherland clipping; a coordinate equal to a bound is inside).
bool IntersectsChord(const BoundingBox& box, const CGeo* entity);
// The same test in XY.
bool IntersectsChord(const BoundingRect& rect, const CGeo* entity);
