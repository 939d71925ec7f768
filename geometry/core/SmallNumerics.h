#pragma once
// Small numeric routines of the curve and surface code that belong to no
// class: axis codes, the turning measure of a polyline corner, the rounding
// of polyline corners, cubic arc handles, spacing and flatness tests, a
// basis decomposition, two segment tests and the extent of a point list.
// All are pure functions of their arguments and never throw.

#include "geometry/core/AxisCode.h"
#include "geometry/core/CVertex.h"

#include <array>
#include <span>
#include <utility>
#include <vector>

// 0..5 for the codes 1..6, -1 for any other code.
int AxisCodeToIndex(AxisCode code);
// The codes 1..6 for 0..5, 0 for any other index.
AxisCode AxisIndexToCode(int index);
// The positive code (1, 2 or 3) of the axis named by neither code; 0 when
// the codes name the same axis or are no axis codes.
AxisCode RemainingAxisCode(AxisCode p, AxisCode q);

// tan of half the turning angle at B of the polyline A-B-C: 0 when it runs
// straight on, 1e6 when it folds back completely or an edge has no length.
double HalfTurnTangent(const CVertex& A, const CVertex& B, const CVertex& C);

// The radius achieved at every polyline vertex when each grows up to its
// requested radius while the tangent lengths still fit the adjacent edges
// (an edge wanted by both its corners is shared). Open ends count as
// continuing along X with edges of 1000. Missing requested radii count as 0.
std::vector<double> LimitCornerRadii(std::span<const CVertex> points, std::span<const double> radii);

// Writes the control points of the rounded corner at B (radius |r|, cubic
// arcs of at most 90 degrees) after index `last` of out and returns the
// index of the last point written: 1 more for a sharp corner, 3 or 4 for
// one arc (3 when its start falls on out[last]), 6 or 7 for two. The
// caller sizes out for 7 points per corner; the vector grows if it did not.
int AppendRoundedCorner(double r, const CVertex& A, const CVertex& B, const CVertex& C, std::vector<CVertex>& out,
                        int last);

// Inner handle lengths (first, second) of a quartic circular arc piece of
// the angle and radius.
std::pair<double, double> ArcBezierHandles(double angle, double radius);

// n >= 1 equally spaced values from a to b into out (resized to n); both
// ends exact; with n = 1 the single value is b.
void FillLinearSpacing(double a, double b, int n, std::vector<double>& out);

// True when the first n points span at most tol along the axis of the code
// (1..6); false for any other code.
bool IsFlatAlongAxis(const CVertex* points, int n, AxisCode code, double tol);

// (x, y, z) with x u + y v + z w = d by Cramer's rule; the origin when the
// basis is degenerate (|u . (v x w)| <= 1e-12).
CVertex DecomposeInBasis(const CVektor& u, const CVektor& v, const CVektor& w, const CVektor& d);

// P moved in XY onto the profile made of the line x = 0 (y <= a - r), the
// quarter circle of radius r about (r, a - r) and the line y = a (x >= r).
CVertex ProjectToRoundedCorner(double a, double r, const CVertex& P);

// True when P0-P1 and P2-P3 properly cross in XY. Two segments that share an
// end point object (neighbouring edges of one polygon) never cross.
bool SegmentsCross2D(const CVertex& P0, const CVertex& P1, const CVertex& P2, const CVertex& P3);

// An end point of one segment lying strictly inside the other (on its XY
// line, within 1e-12 squared) in the order P2, P3 against P0-P1, then P0, P1
// against P2-P3; returns that argument itself, or null.
const CVertex* SegmentOverlapPoint(const CVertex& P0, const CVertex& P1, const CVertex& P2, const CVertex& P3);

// The segment along the (normalised) direction that covers the projections
// of the points, widened by the margin at both ends.
std::array<CVertex, 2> PointsExtentAlong(const CVektor& direction, std::span<const CVertex> points, double margin);

// -1 when a < b, else 1 (ties compare as 1).
int CompareDoublesAscending(const double& a, const double& b);
