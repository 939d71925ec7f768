#pragma once
// The tangent surface of a rolled product: a ball rolling between the body
// and the plane x = 0, one patch between two neighbouring blend sections.
// The patch runs along the ball's arc in u (degree = the section order)
// and across the sections in v.

#include "geometry/surfaces/BlendSection.h"
#include "geometry/surfaces/CPatch.h"

class CSurface;

// The patch between sections a and b (both solved again and updated):
// fitted to 13 section arcs and to three rows of cross tangents, raising
// the degree across the sections from startDegree up to 6 until the
// deviation from the true arcs is within the arcs' own error plus the
// tolerance (the closest fit otherwise). Empty when startDegree exceeds 6.
CPatch MakeTangentPatch(const CSurface& base, BlendSection& a, BlendSection& b, int startDegree, double tolerance);
// Largest distance, along the patch normal, between the patch and 11 x 11
// points of the true arcs of the sections between a and b.
double TangentPatchDeviation(const CSurface& base, const BlendSection& a, const BlendSection& b,
                             const CPatch& patch);
