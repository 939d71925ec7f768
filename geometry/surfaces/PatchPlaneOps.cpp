// Plane and neighbour operations of one Bezier patch: borders onto planes,
// strips out to planes, plane crossings of control lines, cutting back
// against a neighbour and transition rows between two patches.

#include "geometry/surfaces/CPatch.h"

#include "Lumo_Basic/log/Log.h"
#include "geometry/core/Line3D.h"
#include "geometry/core/Bezsolve.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The result is scaled by the length of the plane's normal, so it is a true distance only for a
// unit normal. Its sign, and ratios of two such values, hold for a normal of any non-zero length.
double SignedDistance(const CPlane& plane, const CVertex& p)
{
    return Dot(p - plane.point, plane.normal);
}

// The control line of a patch as a list of point references: row j
// (alongRow) or column i.
std::vector<CVertex*> ControlLine(CPatch& patch, bool alongRow, std::uint32_t index)
{
    // The pointers lead into the patch's own net, so writing through them changes the patch. They
    // hold only while the net keeps its storage, so fetch the line again after an operation that
    // may rebuild it.
    std::vector<CVertex*> line;
    const std::uint32_t n = alongRow ? patch.GetColumns() : patch.GetRows();
    line.reserve(n);
    for (std::uint32_t k = 0; k < n; ++k)
        line.push_back(alongRow ? &patch.Point(k, index) : &patch.Point(index, k));
    return line;
}

// Bisection steps to bring the crossing of a control line within 1e-6.
int BisectionSteps(double e0, double e1)
{
    // Each step halves the interval, so the count is the base-2 logarithm of the height span over
    // the tolerance, rounded up. Heights 1 and -1 give a ratio of 2e6 and 21 steps.
    const double ratio = std::fabs(e0 - e1) / 1e-6;
    // A zero, infinite or NaN ratio would make the logarithm useless, so one step is taken
    // instead.
    if (!std::isfinite(ratio) || ratio <= 0.0)
        return 1;
    const double n = std::ceil(std::log(ratio) / std::log(2.0));
    return n < 2.0 ? 1 : static_cast<int>(std::min(n, 2048.0));
}

// Returns a parameter in [0, 1]. Only lines of three or more points whose ends lie strictly on
// opposite sides call pointAt; the other cases are settled from the two end heights.
template <class PointAtFn>
double LinePlaneCrossing(const CVertex& first, const CVertex& last, std::uint32_t count, const CPlane& plane,
                         PointAtFn pointAt)
{
    const double e0 = SignedDistance(plane, first), e1 = SignedDistance(plane, last);
    // Without a strict change of sign the end nearer the plane is the answer: heights 3 and 1 give
    // 1.0, and a tie gives 0.0. A line of one point also ends here, since both heights are the
    // same.
    if (e0 * e1 >= 0.0)
        return std::fabs(e0) > std::fabs(e1) ? 1.0 : 0.0;
    // Height is linear between two points, so the crossing is exact: heights 1 and -3 give 1 / 4 =
    // 0.25.
    if (count == 2)
        return e0 / (e0 - e1);
    double lo = 0.0, hi = 1.0, x = 0.5;
    for (int k = BisectionSteps(e0, e1); k > 0; --k) {
        // lo stays on the first point's side or on the plane, and hi stays beyond it. With several
        // crossings the search settles on one of them.
        if (SignedDistance(plane, pointAt(x)) * e0 < 0.0)
            hi = x;
        else
            lo = x;
        x = 0.5 * (lo + hi);
    }
    return x;
}

// A curve raised to the degree and written into row (column) r of the patch.
void WriteLine(CPatch& patch, bool rows, std::uint32_t r, CCseg* curve, int degree)
{
    // Takes ownership at once, so the curve is freed on every path. A null curve leaves the
    // patch's line as it was.
    std::unique_ptr<CCseg> owned(curve);
    if (!owned)
        return;
    owned->ElevateSegmentOrder(0, degree);
    if (rows)
        patch.SetRowFromCurve(r, *owned);
    else
        patch.SetColumnFromCurve(r, *owned);
}

}  // namespace

// Treats each control line across the border as a Bezier curve of its own, so neighbouring lines
// may be cut at different parameters. A line that crosses the plane is cut there; otherwise its
// end point slides along its outermost leg onto the plane, which keeps the end on its tangent
// line.
void CPatch::ProjectBorderToPlane(const CPlane& plane, PatchSide side)
{
    if (side != kPatchSideUMax && side != kPatchSideUMin && side != kPatchSideVMax && side != kPatchSideVMin)
        return;
    const bool rows = side == kPatchSideUMax || side == kPatchSideUMin;
    const bool atEnd = side == kPatchSideUMax || side == kPatchSideVMax;
    const std::uint32_t lines = rows ? GetRows() : GetColumns();
    for (std::uint32_t index = 0; index < lines; ++index) {
        std::vector<CVertex*> Q = ControlLine(*this, rows, index);
        if (Q.size() < 2)
            continue;
        const int d = int(Q.size()) - 1;
        // With two points the same intersection serves for shortening and lengthening, so no root
        // search is needed.
        if (d == 1) {
            const CVertex hit = IntersectLinePlane(Line3D(*Q[0], *Q[1] - *Q[0]), plane);
            *Q[atEnd ? 1 : 0] = hit;
            continue;
        }
        std::vector<double> e(Q.size());
        for (std::size_t k = 0; k < Q.size(); ++k)
            e[k] = SignedDistance(plane, *Q[k]);
        // The test is strict: a line with an end exactly on the plane is not cut but goes to the
        // branches that move the end point.
        if (e[0] * e[std::size_t(d)] < 0.0) {
            // Height is an affine function of the point, so the control points' heights are the
            // Bezier coefficients of the height along the line, and its root is the cut parameter.
            const double t = Bezsolve(e.data(), d, 0.0, 1.0);
            if (t < 0.0)
                continue;  // Bezsolve has reported why
            switch (side) {
            case kPatchSideUMax: CutRowAfter(t, index); break;
            case kPatchSideUMin: CutRowBefore(t, index); break;
            case kPatchSideVMax: CutColumnAfter(t, index); break;
            default: CutColumnBefore(t, index); break;
            }
        } else if (atEnd) {
            *Q[std::size_t(d)] = IntersectLinePlane(Line3D(*Q[std::size_t(d) - 1], *Q[std::size_t(d)] - *Q[std::size_t(d) - 1]), plane);
        } else {
            *Q[0] = IntersectLinePlane(Line3D(*Q[0], *Q[1] - *Q[0]), plane);
        }
    }
}

// Returns a new patch that the caller must delete, or null for an empty net or an unknown side.
// The strip is linear between the copied border and its projection along the direction.
CPatch* CPatch::ExtrudeSideToPlane(const CPlane& plane, const CVektor& direction, PatchSide side) const
{
    const std::uint32_t C = GetColumns(), R = GetRows();
    if (C == 0 || R == 0)
        return nullptr;
    auto project = [&](const CVertex& p) { return IntersectLinePlane(Line3D(p, direction), plane); };
    auto* strip = new CPatch();
    switch (side) {
    case kPatchSideUMax:
    case kPatchSideUMin:
        strip->net = CMatrix2D<CVertex>(2, R);
        for (std::uint32_t j = 0; j < R; ++j) {
            const CVertex& p = Point(side == kPatchSideUMax ? C - 1 : 0, j);
            // The strip's u runs the same way as the patch's: at UMax the border becomes column 0,
            // at UMin column 1 with the projected points before it.
            strip->Point(side == kPatchSideUMax ? 0 : 1, j) = p;
            strip->Point(side == kPatchSideUMax ? 1 : 0, j) = project(p);
        }
        return strip;
    case kPatchSideVMax:
    case kPatchSideVMin:
        strip->net = CMatrix2D<CVertex>(C, 2);
        for (std::uint32_t i = 0; i < C; ++i) {
            const CVertex& p = Point(i, side == kPatchSideVMax ? R - 1 : 0);
            strip->Point(i, side == kPatchSideVMax ? 0 : 1) = p;
            strip->Point(i, side == kPatchSideVMax ? 1 : 0) = project(p);
        }
        return strip;
    default:
        delete strip;
        return nullptr;
    }
}

double CPatch::RowPlaneCrossing(std::uint32_t j, const CPlane& plane) const
{
    const std::uint32_t C = GetColumns();
    // Also keeps the unsigned C - 1 below from wrapping round.
    if (C == 0)
        return 0.0;
    return LinePlaneCrossing(Point(0, j), Point(C - 1, j), C, plane, [&](double x) { return RowPointAt(j, x); });
}

double CPatch::ColumnPlaneCrossing(std::uint32_t i, const CPlane& plane) const
{
    const std::uint32_t R = GetRows();
    if (R == 0)
        return 0.0;
    return LinePlaneCrossing(Point(i, 0), Point(i, R - 1), R, plane, [&](double x) { return ColumnPointAt(i, x); });
}

// Cuts each row of this patch at the parameter its curve gives for the matching point on the
// neighbour's border. The neighbour stays unchanged; this patch may gain rows through degree
// elevation. A side other than UMax is treated as UMin.
void CPatch::ConnectU(const CPatch& neighbour, PatchSide side)
{
    if (net.IsEmpty() || neighbour.net.IsEmpty())
        return;
    const int k = std::max(DegreeV(), neighbour.DegreeV());
    if (DegreeV() < k)
        ElevateDegreeV(k);
    const std::uint32_t boundary = side == kPatchSideUMax ? 0 : neighbour.GetColumns() - 1;
    // The neighbour cannot be elevated, so a lower degree there means sampling its border. With k
    // = 3 the samples lie at 0, 1/3, 2/3 and 1.
    const bool sameOrder = neighbour.DegreeV() == k;
    for (int j = 0; j <= k; ++j) {
        CVertex X;
        if (sameOrder) {
            X = neighbour.Point(boundary, std::uint32_t(j));
        } else {
            WriteDebugOutput("ConnectU - Ordnung ist nicht gleich.\n");
            X = neighbour.PointAt(side == kPatchSideUMax ? 0.0 : 1.0, double(j) / k);
        }
        const std::unique_ptr<CCseg> row(RowCurve(std::uint32_t(j)));
        if (!row)
            continue;
        const double x = row->ParamOfPoint(X);
        if (side == kPatchSideUMax)
            CutRowAfter(x, std::uint32_t(j));
        else
            CutRowBefore(x, std::uint32_t(j));
    }
}

// Counterpart of ConnectU with the roles of u and v exchanged: the u degree is raised if needed,
// and each column is cut on its own.
void CPatch::ConnectV(const CPatch& neighbour, PatchSide side)
{
    if (net.IsEmpty() || neighbour.net.IsEmpty())
        return;
    const int k = std::max(DegreeU(), neighbour.DegreeU());
    if (DegreeU() < k)
        ElevateDegreeU(k);
    const std::uint32_t boundary = side == kPatchSideVMax ? 0 : neighbour.GetRows() - 1;
    const bool sameOrder = neighbour.DegreeU() == k;
    for (int i = 0; i <= k; ++i) {
        const CVertex X = sameOrder
                              ? neighbour.Point(std::uint32_t(i), boundary)
                              : neighbour.PointAt(double(i) / k, side == kPatchSideVMax ? 0.0 : 1.0);
        const std::unique_ptr<CCseg> column(ColumnCurve(std::uint32_t(i)));
        if (!column)
            continue;
        const double x = column->ParamOfPoint(X);
        if (side == kPatchSideVMax)
            CutColumnAfter(x, std::uint32_t(i));
        else
            CutColumnBefore(x, std::uint32_t(i));
    }
}

namespace {

// One algorithm for transition rows and transition columns: "lines" are rows
// (a Bezier curve in u) or columns.
void BuildTransition(CPatch& self, const double params[4], CPatch& left, CPatch& right, bool rows)
{
    // Lines beyond the smallest of the three counts are left untouched in all the patches.
    const std::uint32_t lines = std::min({rows ? self.GetRows() : self.GetColumns(),
                                          rows ? left.GetRows() : left.GetColumns(),
                                          rows ? right.GetRows() : right.GetColumns()});
    // The tangents at the cut ends need two points on every line.
    const std::uint32_t leftLength = rows ? left.GetColumns() : left.GetRows();
    const std::uint32_t rightLength = rows ? right.GetColumns() : right.GetRows();
    // A single line would also make N zero and the division for f meaningless.
    if (lines < 2 || leftLength < 2 || rightLength < 2)
        return;
    const int N = int(lines) - 1;
    const int degree = rows ? self.DegreeU() : self.DegreeV();
    auto lineCurve = [rows](const CPatch& p, std::uint32_t r) { return rows ? p.RowCurve(r) : p.ColumnCurve(r); };
    auto cutAfter = [rows](CPatch& p, double t, std::uint32_t r) {
        rows ? p.CutRowAfter(t, r) : p.CutColumnAfter(t, r);
    };
    auto cutBefore = [rows](CPatch& p, double t, std::uint32_t r) {
        rows ? p.CutRowBefore(t, r) : p.CutColumnBefore(t, r);
    };
    // Control point k of line r.
    auto at = [rows](const CPatch& p, std::uint32_t k, std::uint32_t r) -> const CVertex& {
        return rows ? p.Point(k, r) : p.Point(r, k);
    };
    for (int ri = 0; ri <= N; ++ri) {
        const auto r = std::uint32_t(ri);
        const double f = double(ri) / N;
        // h is a parameter on the left patch and l one on the right, shifted by 1. With params
        // {0.8, 1.2, 0.6, 1.4} the middle of three lines has h = 0.7 and l = 1.3, so right is cut
        // at 0.3.
        const double h = std::lerp(params[0], params[2], f);
        const double l = std::lerp(params[1], params[3], f);
        bool copied = false;
        // The exact comparison works because std::lerp returns its end values exactly, and a
        // constant when both are equal.
        if (l == 1.0) {
            // The transition lies wholly on the left patch here, so it takes over that piece of
            // its line. The copy must come before left is cut at h, which may remove that very
            // piece.
            WriteLine(self, rows, r, lineCurve(left, r), degree);
            cutBefore(self, h, r);
            copied = true;
        } else if (h == 1.0) {
            WriteLine(self, rows, r, lineCurve(right, r), degree);
            cutAfter(self, l - 1.0, r);
            copied = true;
        }
        if (h < 1.0)
            cutAfter(left, h, r);
        if (l > 1.0)
            cutBefore(right, l - 1.0, r);
        if (copied)
            continue;
        // Read after the cuts, so p0 and p3 are the new ends. Both unit tangents point from left
        // to right.
        const std::uint32_t lm = rows ? left.GetColumns() - 1 : left.GetRows() - 1;
        const CVertex& p0 = at(left, lm, r);
        const CVektor t0 = Normalized(p0 - at(left, lm - 1, r));
        const CVertex& p3 = at(right, 0, r);
        const CVektor t3 = Normalized(at(right, 1, r) - p3);
        WriteLine(self, rows, r, CCseg::FromEndTangents(p0, p3, t0, t3), degree);
    }
}

}  // namespace

// Changes left and right as well as this patch. This patch's net must already have its size, since
// its row count limits the work and its u degree sets that of the rows written.
void CPatch::BuildTransitionRows(const double params[4], CPatch& left, CPatch& right)
{
    BuildTransition(*this, params, left, right, true);
}

void CPatch::BuildTransitionColumns(const double params[4], CPatch& left, CPatch& right)
{
    BuildTransition(*this, params, left, right, false);
}
