#pragma once
// Curves made compatible for a surface through them: one curve kind, one
// order (or the same degree segment by segment) and the same number of
// segments over the same parameters, so that segment i of every curve becomes
// patch column i of the surface.
//
// The core is a breakpoint merge: the breakpoints of all curves are pooled,
// breakpoints closer than a tolerance become one, every curve is split at the
// merged breakpoints it lacks, and breakpoint k of every curve becomes the
// parameter k. Where a curve has no breakpoint of its own near a merged one,
// its split parameter is interpolated between its neighbours in the list:
// by list position, or by the distance between the curves.
//
// The curves belong to the caller; null entries are allowed and skipped
// (they still count as positions in the list). Lists of fewer than two
// curves are left as they are. Nothing is reported.

#include <span>
#include <vector>

class CGeo;
class CSpline;

// Makes the curves of the caller's list compatible, as NURBS curves when one
// of them is a NURBS curve, else as Bezier segment chains. A curve that has
// to change kind is converted, deleted, and its entry replaced by the new
// curve. Lines become NURBS lines or one-segment chains (keeping their
// colour); in NURBS mode chains and the other curve kinds that have a NURBS
// form are converted too, in chain mode the curve kinds that have a chain
// form. Ranges that differ are all mapped onto [0, 1]; NURBS curves are
// raised to the highest order; differing segment counts are merged with
// MergeCurveBreakpoints(0.001).
void MakeCurvesCompatible(std::vector<CGeo*>& curves);

// Breakpoint merge with interpolation by list position: merged breakpoints
// closer than the tolerance (in parameter) become one, except that two real
// breakpoints of one curve are never merged, and the first interior
// breakpoint and the range end are never removed. Curves that lack a
// merged breakpoint are split there (NURBS curves up to the largest
// multiplicity found there); then breakpoint k of every curve becomes k.
// The curves are expected to share one parameter range.
void MergeCurveBreakpoints(std::span<CSpline* const> curves, double tolerance);

// Parametrises every curve by segment length so that its span boundary
// segmentCount - tailSegments lands on 1 (the last tailSegments segments lie
// beyond 1), then MergeCurveBreakpointsByDistance.
void NormalizeCurveKnots(std::span<CSpline* const> curves, double tolerance, int tailSegments);

// Breakpoint merge for curves over [0, 1] (plus tailSegments segments
// beyond): the missing breakpoint of a curve is interpolated by the distance
// of its start point from its neighbours' along the list, and no new piece
// is made shorter than a chord of 0.1 where the curve allows it.
void MergeCurveBreakpointsByDistance(std::span<CSpline* const> curves, double tolerance, int tailSegments);

// Segment i of every Bezier segment chain raised to the highest degree any
// curve of the list has at segment i.
void EqualizeSegmentOrders(std::span<CSpline* const> curves);
