// Cutting, splitting and extending Bezier surfaces: splits at parameters,
// cuts to parameter rectangles and to the trim loops, seam moves, transition
// patch lines, borders onto planes and linear strips out to planes.

#include "geometry/surfaces/CBezSurf.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/Line3D.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// Largest boundary index whose value is at or below t, searched down from
// just above t's span.
int BoundaryIndexAtOrBelow(const CKnots& knots, double t, int spans)
{
    // Starting one boundary above the span lets a t that sits on the span's upper end find that
    // boundary. The result stays within 0 .. spans, and is 0 even when t lies below the first
    // boundary.
    int n = std::min(knots.FindSpan(t) + 1, spans);
    while (n > 0 && t < knots.GetBoundary(n))
        --n;
    return n;
}

// Re-parametrises one coordinate of the loop points after the seam moved to
// span s: old span i is new span i - s (cyclically), at the same local
// parameter, so every point keeps its surface point. (Matching spans by the
// same index would move the points by the rotation.)
void RemapAfterSeamMove(CVertexMatrix& loops, const CKnots& from, const CKnots& to, int s, int axis)
{
    const int n = to.spans;
    if (n <= 0)
        return;
    for (CVertexArray& loop : loops)
        for (CVertex& p : loop) {
            const int i = from.FindSpan(p[axis]);
            const double t = from.ToLocal(p[axis], i);
            // The remainder of a negative number is negative in C++, so n is added before the
            // second modulo. With n = 4, s = 3 and i = 1: -2 % 4 = -2, then 2, so old span 1
            // becomes new span 2.
            const int k = ((i - s) % n + n) % n;
            const double a = to.GetBoundary(k);
            p[axis] = a + t * (to.GetBoundary(k + 1) - a);
        }
}

// Keeps the boundaries a .. b of a boundary vector.
void KeepBoundaries(CKnots& knots, int a, int b)
{
    knots.Extract(a, b);
    // Dropping boundaries can leave evenly spaced ones, so the uniform flag is worked out again.
    knots.DetectUniform();
}

}  // namespace

// Splits the patch column containing x into two, row by row, at the same local parameter. An x
// already at a knot changes nothing, so callers may split at the same place repeatedly.
void CBezSurf::SplitAtU(double x)
{
    if (knotsU.IsAtKnot(x) || patchNet.IsEmpty())
        return;
    ResetCaches();
    // The span and local parameter refer to the knots before the split, so both are taken before x
    // is inserted. The clamp keeps the index inside the net.
    const int k = std::clamp(knotsU.FindSpan(x), 0, int(patchNet.GetColumns()) - 1);
    const double t = knotsU.ToLocal(x, k);
    patchNet.Insert(std::uint32_t(k), 0, 1, 2, CPatch());
    for (int j = 0; j < int(patchNet.GetRows()); ++j) {
        CPatch& before = Patch(k, j);
        CPatch& after = Patch(k + 1, j);
        for (std::uint32_t r = 0; r < before.GetRows(); ++r) {
            before.CutRowAfter(t, r);
            after.CutRowBefore(t, r);
        }
    }
    knotsU.InsertKnot(x, 1);
    // The count must grow with the patch columns and the knots, because other methods index both
    // through nu.
    ++nu;
}

void CBezSurf::SplitAtV(double x)
{
    if (knotsV.IsAtKnot(x) || patchNet.IsEmpty())
        return;
    ResetCaches();
    const int k = std::clamp(knotsV.FindSpan(x), 0, int(patchNet.GetRows()) - 1);
    const double t = knotsV.ToLocal(x, k);
    patchNet.Insert(std::uint32_t(k), 1, 1, 1, CPatch());
    for (int i = 0; i < int(patchNet.GetColumns()); ++i) {
        CPatch& before = Patch(i, k);
        CPatch& after = Patch(i, k + 1);
        for (std::uint32_t c = 0; c < before.GetColumns(); ++c) {
            before.CutColumnAfter(t, c);
            after.CutColumnBefore(t, c);
        }
    }
    knotsV.InsertKnot(x, 1);
    ++nv;
}

void CBezSurf::TrimToParamRange(double u0, double v0, double u1, double v1)
{
    if (u0 > u1)
        std::swap(u0, u1);
    if (v0 > v1)
        std::swap(v0, v1);
    // Splitting first turns the limits into span boundaries, so whole patches can be kept. The
    // indices are looked up only afterwards, because each split shifts them. With boundaries 0, 1,
    // 2, 3 and a u range of 0.5 to 2, the split gives 0, 0.5, 1, 2, 3, so a = 1, b = 3 and columns
    // 1 and 2 remain.
    SplitAtU(u1);
    SplitAtU(u0);
    SplitAtV(v1);
    SplitAtV(v0);
    const int a = BoundaryIndexAtOrBelow(knotsU, u0, nu);
    const int b = std::min(knotsU.BoundaryAtOrAbove(u1), nu);
    const int c = BoundaryIndexAtOrBelow(knotsV, v0, nv);
    const int d = std::min(knotsV.BoundaryAtOrAbove(v1), nv);
    // An empty range, or one covering the whole net, leaves nothing to crop. Splits already made
    // stay in place.
    if (a >= b || c >= d || (b - a == nu && d - c == nv))
        return;
    ResetCaches();
    patchNet.Crop(std::uint32_t(a), std::uint32_t(c), std::uint32_t(b - a), std::uint32_t(d - c));
    nu = b - a;
    nv = d - c;
    KeepBoundaries(knotsU, a, b);
    KeepBoundaries(knotsV, c, d);
}

void CBezSurf::TrimToParamRangeFromStart(double u1, double v1)
{
    TrimToParamRange(SpanBoundaryU(0), SpanBoundaryV(0), u1, v1);
}

void CBezSurf::TrimToParamRangeToEnd(double u0, double v0)
{
    TrimToParamRange(u0, v0, SpanBoundaryU(nu), GetKnotRangeEnd());
}

// Cuts to the bounding rectangle of the trimmed area, not to the outline of the loops. The loops
// themselves are not edited.
void CBezSurf::ShrinkToTrim()
{
    if (ClassifyTrimLoops() != TRIM_TRIMMED)
        return;
    const BoundingRect r = GetTrimmedParamRange();
    TrimToParamRange(r.xmin, r.ymin, r.xmax, r.ymax);
}

void CBezSurf::MoveSeamU(double x)
{
    if (!closedU || patchNet.IsEmpty())
        return;
    const double a = SpanBoundaryU(0), b = SpanBoundaryU(nu);
    // Written as a negated test so that a NaN is rejected too. At either end the seam is already
    // in place.
    if (!(x >= a && x <= b) || std::fabs(x - a) <= CKnots::kTol || std::fabs(x - b) <= CKnots::kTol)
        return;
    ResetCaches();
    // The split makes x a span boundary, so the seam can move by rotating whole columns. With
    // boundaries 0, 1, 2, 3 and x = 1.5, the column starting at x is s = 2, and the new order is
    // 2, 3, 0, 1.
    SplitAtU(x);
    const int s = knotsU.FindSpan(x);
    patchNet.Rotate(0, -s);
    // Copied after the split and before the rotation: the remap needs the old and new knots with
    // the same number of spans.
    const CKnots old = knotsU;
    knotsU.RotateStart(x);
    if (trimLoops)
        RemapAfterSeamMove(*trimLoops, old, knotsU, s, 0);
}

// Works like MoveSeamU, but on rows, and axis 1 makes the remap change only the v coordinate of
// the loop points.
void CBezSurf::MoveSeamV(double x)
{
    if (!closedV || patchNet.IsEmpty())
        return;
    const double a = SpanBoundaryV(0), b = GetKnotRangeEnd();
    if (!(x >= a && x <= b) || std::fabs(x - a) <= CKnots::kTol || std::fabs(x - b) <= CKnots::kTol)
        return;
    SplitAtV(x);
    const int s = knotsV.FindSpan(x);
    patchNet.Rotate(1, -s);
    const CKnots old = knotsV;
    knotsV.RotateStart(x);
    if (trimLoops)
        RemapAfterSeamMove(*trimLoops, old, knotsV, s, 1);
    ResetCaches();
}

// ---- transitions -------------------------------------------------------------------

namespace {

// Local parameter of a trim-line value in its own span, shifted by one in
// the span of the transition's far end (the right patch).
double TransitionParam(const CKnots& knots, double x, int farSpan)
{
    // With farSpan 3 on boundaries 0, 1, 2, 3, 4, the value 2.25 gives 0.25 and 3.5 gives 1.5, so
    // one number tells both the patch and the place in it.
    const int span = knots.FindSpan(x);
    return knots.ToLocal(x, span) + (span == farSpan ? 1.0 : 0.0);
}

std::pair<double, double> Ascending(double p, double q)
{
    return p <= q ? std::make_pair(p, q) : std::make_pair(q, p);
}

}  // namespace

// Puts a new patch column between two neighbours, bounded by trim lines that may shift from row to
// row. S needs at least nv + 1 entries, one per row boundary, since row j reads entries j and j +
// 1; a shorter list makes at() throw. If all entries share one u, a plain split is enough.
void CBezSurf::InsertTransitionColumn(const std::vector<STransitionTrim>& S)
{
    if (S.empty() || patchNet.IsEmpty())
        return;
    double a = S.front().param.x, b = a;
    for (const STransitionTrim& s : S) {
        a = std::min(a, s.param.x);
        b = std::max(b, s.param.x);
    }
    if (a == b) {
        SplitAtU(a);
        return;
    }
    ResetCaches();
    const int ca = knotsU.FindSpan(a), cb = knotsU.FindSpan(b);
    const int e = std::min(ca, cb);
    int f = std::max(ca, cb);
    const double g = knotsU.GetBoundary(e + 1);
    patchNet.Insert(std::uint32_t(e), 0, 1, 2, CPatch());
    // The insertion moved the right-hand patch up by one column.
    ++f;
    for (int j = 0; j < nv; ++j) {
        const STransitionTrim& s0 = S.at(std::size_t(j));
        const STransitionTrim& s1 = S.at(std::size_t(j) + 1);
        // A trim line may run in either direction, so its ends are sorted to put the lower
        // parameter first.
        const auto [p, q] = Ascending(s0.lineStart.x, s0.lineEnd.x);
        const auto [r, w] = Ascending(s1.lineStart.x, s1.lineEnd.x);
        const double params[4] = {TransitionParam(knotsU, p, cb), TransitionParam(knotsU, q, cb),
                                  TransitionParam(knotsU, r, cb), TransitionParam(knotsU, w, cb)};
        Patch(e + 1, j).BuildTransitionRows(params, Patch(e, j), Patch(f, j));
    }
    ++nu;
    // The knots change only after the loop, because TransitionParam reads the old ones. One
    // boundary goes and two come, matching the single added column: 0, 1, 2 with a = 0.75 and b =
    // 1.25 becomes 0, 0.75, 1.25, 2.
    knotsU.RemoveKnotAt(g);
    knotsU.InsertKnot(a, 1);
    knotsU.InsertKnot(b, 1);
}

// The counterpart of InsertTransitionColumn in v, needing at least nu + 1 entries because column i
// reads entries i and i + 1.
void CBezSurf::InsertTransitionRow(const std::vector<STransitionTrim>& S)
{
    if (S.empty() || patchNet.IsEmpty())
        return;
    double a = S.front().param.y, b = a;
    for (const STransitionTrim& s : S) {
        a = std::min(a, s.param.y);
        b = std::max(b, s.param.y);
    }
    if (a == b) {
        SplitAtV(a);
        return;
    }
    ResetCaches();
    const int ca = knotsV.FindSpan(a), cb = knotsV.FindSpan(b);
    const int e = std::min(ca, cb);
    int f = std::max(ca, cb);
    const double g = knotsV.GetBoundary(e + 1);
    patchNet.Insert(std::uint32_t(e), 1, 1, 1, CPatch());
    ++f;
    for (int i = 0; i < nu; ++i) {
        const STransitionTrim& s0 = S.at(std::size_t(i));
        const STransitionTrim& s1 = S.at(std::size_t(i) + 1);
        const auto [p, q] = Ascending(s0.lineStart.y, s0.lineEnd.y);
        const auto [r, w] = Ascending(s1.lineStart.y, s1.lineEnd.y);
        const double params[4] = {TransitionParam(knotsV, p, cb), TransitionParam(knotsV, q, cb),
                                  TransitionParam(knotsV, r, cb), TransitionParam(knotsV, w, cb)};
        Patch(i, e + 1).BuildTransitionColumns(params, Patch(i, e), Patch(i, f));
    }
    ++nv;
    knotsV.RemoveKnotAt(g);
    knotsV.InsertKnot(a, 1);
    knotsV.InsertKnot(b, 1);
}

// ---- planes ----------------------------------------------------------------------------

void CBezSurf::ProjectBorderToPlane(const CPlane& plane, int side)
{
    const int C = int(patchNet.GetColumns()), R = int(patchNet.GetRows());
    if (C == 0 || R == 0)
        return;
    // Only the patches along the chosen side are changed, and an unknown side does nothing.
    switch (side) {
    case kPatchSideUMax:
    case kPatchSideUMin:
        for (int j = 0; j < R; ++j)
            Patch(side == kPatchSideUMax ? C - 1 : 0, j).ProjectBorderToPlane(plane, side);
        break;
    case kPatchSideVMax:
    case kPatchSideVMin:
        for (int i = 0; i < C; ++i)
            Patch(i, side == kPatchSideVMax ? R - 1 : 0).ProjectBorderToPlane(plane, side);
        break;
    default:
        break;
    }
}

// Adds one strip of patches beyond a side, each extruded from the border patch next to it. The new
// span is one parameter unit long, whatever the strip's size in space.
void CBezSurf::ExtendSideToPlane(const CPlane& plane, const CVektor& direction, int side)
{
    const int C = int(patchNet.GetColumns()), R = int(patchNet.GetRows());
    if (C == 0 || R == 0)
        return;
    const bool alongU = side == kPatchSideUMax || side == kPatchSideUMin;
    int at = 0, source = 0;
    double knot = 0.0;
    // at is where the strip goes, and source is the old border patch as indexed after the
    // insertion. At a minimum side the strip takes index 0 and pushes the old border to 1; at a
    // maximum side the border keeps its index.
    switch (side) {
    case kPatchSideUMax:
        at = C;
        source = C - 1;
        knot = SpanBoundaryU(nu) + 1.0;
        break;
    case kPatchSideUMin:
        source = 1;
        knot = SpanBoundaryU(0) - 1.0;
        break;
    case kPatchSideVMax:
        at = R;
        source = R - 1;
        knot = GetKnotRangeEnd() + 1.0;
        break;
    default:
        source = 1;
        knot = side == kPatchSideVMin ? SpanBoundaryV(0) - 1.0 : 0.0;
        break;
    }
    patchNet.Insert(std::uint32_t(at), alongU ? 0 : 1, 1, 0, CPatch());
    if (alongU) {
        ++nu;
        knotsU.InsertKnot(knot, 1);
    } else {
        ++nv;
        knotsV.InsertKnot(knot, 1);
    }
    // Any side that is not a u side or v max extends at v min.
    const PatchSide patchSide = alongU || side == kPatchSideVMax ? side : kPatchSideVMin;
    const int lines = alongU ? R : C;
    for (int k = 0; k < lines; ++k) {
        const CPatch& from = alongU ? Patch(source, k) : Patch(k, source);
        // The extrusion returns a patch that must be freed here, so only its net is copied. On
        // null the inserted patch stays as it is.
        const std::unique_ptr<CPatch> strip(from.ExtrudeSideToPlane(plane, direction, patchSide));
        if (strip)
            (alongU ? Patch(at, k) : Patch(k, at)).net = strip->net;
    }
}
