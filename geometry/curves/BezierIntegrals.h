#pragma once
// Exact planar integrals of one Bezier segment from its control points:
// the integral of y dx (area) and pi times the integral of y^2 dx (volume of
// revolution about the x axis), both signed by the direction of travel. x is
// a point's first coordinate and y its second; z is never read.
//
// The segment's polynomials are integrated in the Bernstein basis, where all
// weights are positive, so the result is exact up to rounding for every
// order 1..15; a piece [u0, u1] is first cut out of the segment (blossoming)
// and then integrated as a whole segment. Nothing is allocated. An order
// outside 1..15 integrates to 0.

#include "geometry/core/CVertex.h"

// Area of a straight segment: (x1 - x0)(y0 + y1) / 2.
double LineArea(const CVertex& p0, const CVertex& p1);
// Volume of a straight segment: pi (y0^2 + y0 y1 + y1^2)(x1 - x0) / 3.
double LineVolume(const CVertex& p0, const CVertex& p1);

// Area of a cubic segment through the fixed table of the integrals of
// B(j, 3)' B(k, 3) over [0, 1].
double CubicArea(const CVertex* cp);

// Whole segment of order n (n + 1 control points).
double BezierArea(const CVertex* cp, int n);
double BezierVolume(const CVertex* cp, int n);

// The piece between the local parameters u0 and u1 (any order; u0 > u1
// gives the negated value of the piece, u0 == u1 gives 0).
double BezierAreaPart(const CVertex* cp, int n, double u0, double u1);
double BezierVolumePart(const CVertex* cp, int n, double u0, double u1);

// The n + 1 control points of the piece [u0, u1] of a segment of order n
// (1..15), written to out; the piece runs from u0 to u1, so u0 > u1 gives
// it reversed. False, writing nothing, for an order outside 1..15.
bool BezierPiece(const CVertex* cp, int n, double u0, double u1, CVertex* out);
