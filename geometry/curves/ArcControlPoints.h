#pragma once
// Control points of circular arc pieces and the fit of a cubic's inner
// points to two end tangents, shared by the arc constructions of segment
// chains.

#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertex.h"

// Writes the k + 1 control points (k = 3 cubic, 4 quartic) of the circular
// arc piece about C from A to B (at most 90 degrees) to out: the handles
// point at the apex where the end tangents meet.
void ArcBezierControlPoints(const CVertex& C, const CVertex& A, const CVertex& B, CVertex* out, int k);

// Sets points i + 1 and i + 2 of the grid's cells, the inner points of the
// cubic from point i to point i + 3, along the unit end tangents; the
// handle length follows that of a circular arc of the same turn. Nothing
// happens when the grid has no point i + 3.
void FitCubicArcTangents(CMatrix2D<CVertex>& grid, const CVektor& tA, const CVektor& tB, int i);
