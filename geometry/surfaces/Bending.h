#pragma once
// Bending onto a cylinder: one coordinate of every point is read as an arc
// length and wrapped around a cylinder whose axis runs along another
// coordinate axis through the origin (WrapOntoCylinder). Bezier surfaces and
// segment chains are first cut into pieces of at most kMaxBendAngle, raised
// to cubic where they vary along the bending direction, wrapped control
// point by control point and then corrected so that every piece meets the
// wrapped images of its unbent self at the thirds of its parameter range.
// These are the pieces the surface, the chain and the mesh share.

#include "geometry/core/AxisCode.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertex.h"

#include <span>
#include <vector>

class CPatch;

// Largest angle of the cylinder one piece may span (20 degrees).
inline constexpr double kMaxBendAngle = 0.3490658503988659;
// Subdivision stops once there are more patches or segments than this.
inline constexpr int kMaxBendPieces = 2000;

// Every point of the grid wrapped onto the cylinder of radius r (axis along
// a, arc length along b).
void WrapControlPoints(CMatrix2D<CVertex>& grid, double r, AxisCode a, AxisCode b);

// Bends one patch: raised to cubic where neighbouring control points differ
// by more than 0.01 along b, wrapped, then its border and inner control
// points corrected towards the wrapped unbent patch at the thirds. The
// corners stay exactly the wrapped corners.
void BendPatch(CPatch& patch, double r, AxisCode a, AxisCode b);

// The mesh part of the bending, on the mesh's own lists: corner k (corner
// k % 3 of triangle k / 3) uses vertices[vertexIndex[k]] and
// normals[normalIndex[k]]. Afterwards every corner has its own normal
// turned with the cylinder (normals[k], normalIndex[k] = k; not rescaled)
// and every vertex is wrapped. The mesh merges the duplicate normals itself.
// A corner whose indices point outside the lists keeps a zero normal.
void BendMeshCorners(std::vector<CVertex>& vertices, std::vector<CVektor>& normals, std::span<const int> vertexIndex,
                     std::span<int> normalIndex, double r, AxisCode a, AxisCode b);
