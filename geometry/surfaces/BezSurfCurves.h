#pragma once
// Curves taken off surfaces along parameter segments.

#include "geometry/core/CVertex.h"

class CCseg;
class CSurface;

// A G1 cubic chain on the surface along the straight parameter segment from
// a to b: an iso curve when the segment runs along u or v, null when a and
// b coincide (1e-6). Between the pieces the chord is turned into the two
// tangent planes of the patch for the end tangents.
CCseg* SurfaceCurveFromUvSegment(const CSurface& surface, const CVertex& a, const CVertex& b, double tolerance);
