// Compatible curves for surfaces through curves: conversion to one kind and
// order, and the two breakpoint merges (by list position, by distance).

#include "geometry/curves/CompatibleCurves.h"

#include "geometry/core/CMatrix2D.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CSpline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr double kSameRange = 1e-6;
// Shortest chord a piece made by the distance merge should have.
constexpr double kMinPiece = 0.1;

// Working tables of a merge: R(k, c) is the parameter on curve c that stands
// for merged breakpoint k, M(k, c) > 0 when that is a real breakpoint of c.
struct MergeTables {
    CMatrix2D<double> R;
    CMatrix2D<int> M;

    MergeTables(const std::vector<double>& merged, std::uint32_t curveCount)
        : R(static_cast<std::uint32_t>(merged.size()), curveCount),
          M(static_cast<std::uint32_t>(merged.size()), curveCount)
    {
        for (std::uint32_t c = 0; c < curveCount; ++c)
            for (std::uint32_t k = 0; k < R.GetColumns(); ++k) R(k, c) = merged[k];
    }
    std::uint32_t Columns() const { return R.GetColumns(); }
    std::uint32_t Curves() const { return R.GetRows(); }
};

// Sorted values with duplicates (closer than tol) dropped; values that are
// not finite cannot be ordered and are left out.
std::vector<double> SortedUnique(std::vector<double> values, double tol)
{
    std::erase_if(values, [](double v) { return !std::isfinite(v); });
    std::sort(values.begin(), values.end());
    CMatrix2D<double> row(static_cast<std::uint32_t>(values.size()), values.empty() ? 0u : 1u);
    row.elements = values;
    row.UniqueColumns(tol);
    return row.elements;
}

// Interpolation of the merged parameter of curve c between the curves u and
// t that have one, by list position or by the distance coordinate.
double Interpolate(double vu, double vt, std::uint32_t u, std::uint32_t t, std::uint32_t c,
                   const std::vector<double>* distance)
{
    if (c == u)
        return vu;
    if (c == t)
        return vt;
    if (distance == nullptr)
        return vu + (vt - vu) * double(c - u) / double(t - u);
    const std::vector<double>& d = *distance;
    const double span = d[t] - d[u];
    if (!(span > 0.0))
        return vu;
    return vu + (d[c] - d[u]) * (vt - vu) / span;
}

// Merges column k into column k - 1: every curve with a real breakpoint in
// one of the two keeps it; the others get a parameter interpolated between
// their neighbours that have one.
void MergeColumn(MergeTables& tab, std::uint32_t k, const std::vector<double>* distance)
{
    const std::uint32_t n = tab.Curves();
    std::vector<std::optional<double>> value(n);
    for (std::uint32_t c = 0; c < n; ++c) {
        if (tab.M(k - 1, c) > 0)
            value[c] = tab.R(k - 1, c);
        else if (tab.M(k, c) > 0)
            value[c] = tab.R(k, c);
    }
    // The last curve follows the previous one that has a value, so that the
    // walk below reaches the end of the list.
    if (n > 0 && !value[n - 1])
        for (std::uint32_t c = n - 1; c-- > 0;)
            if (value[c]) {
                value[n - 1] = value[c];
                break;
            }
    std::optional<std::uint32_t> prev;
    for (std::uint32_t t = 0; t < n; ++t) {
        if (!value[t])
            continue;
        // The first curve with a value also fills all curves before it.
        const std::uint32_t u = prev.value_or(0);
        const double vu = prev ? *value[u] : *value[t];
        for (std::uint32_t c = u; c <= t; ++c) {
            tab.M(k - 1, c) = std::max(tab.M(k - 1, c), tab.M(k, c));
            tab.R(k - 1, c) = prev ? Interpolate(vu, *value[t], u, t, c, distance) : vu;
        }
        prev = t;
    }
}

// Merges neighbouring columns while the smallest gap between them is below
// the tolerance. Column 1 and the last column are never removed.
void MergeLoop(MergeTables& tab, double tolerance, const std::vector<double>* distance)
{
    while (tab.Columns() >= 4) {
        const std::uint32_t N = tab.Columns();
        std::uint32_t best = 0;
        double bestGap = 1.0;
        for (std::uint32_t k = 2; k <= N - 2; ++k) {
            double gap = -HUGE_VAL;
            bool twoReal = false;
            for (std::uint32_t c = 0; c < tab.Curves(); ++c) {
                gap = std::max(gap, tab.R(k, c) - tab.R(k - 1, c));
                twoReal = twoReal || (tab.M(k - 1, c) > 0 && tab.M(k, c) > 0);
            }
            // Two real breakpoints of one curve are never merged.
            if (twoReal)
                gap = 1.0;
            if (gap < bestGap) {
                bestGap = gap;
                best = k;
            }
        }
        if (best == 0 || !(bestGap < tolerance))
            break;
        MergeColumn(tab, best, distance);
        tab.R.RemoveColumn(best);
        tab.M.RemoveColumn(best);
    }
}

// Breakpoint k of the curve becomes the parameter k. A chain's shape does
// not depend on its knot values; a NURBS curve keeps the multiplicities of
// its knots (the knot values are mapped piecewise linearly), so a curve
// made of Bezier pieces keeps its shape too (a B-spline with simpler inner
// knots would not). The plain uniform vector would turn the zero-length
// spans of repeated knots into unit spans.
void BreakpointsToIndices(CSpline& curve)
{
    if (!curve.IsNurbsCurve()) {
        curve.ResetUniformKnots();
        return;
    }
    std::vector<double> bp;
    curve.knots.GetBreakpoints(bp);
    std::vector<double> values = curve.knots.GetValues();
    const bool finite = std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    if (bp.size() < 2 || !finite) {
        curve.ResetUniformKnots();
        return;
    }
    for (double& x : values) {
        const auto it = std::upper_bound(bp.begin(), bp.end(), x);
        const std::size_t j = std::min<std::size_t>(std::size_t(std::max<std::ptrdiff_t>(it - bp.begin() - 1, 0)),
                                                    bp.size() - 2);
        double y = double(j) + (x - bp[j]) / (bp[j + 1] - bp[j]);
        const double r = std::round(y);
        if (std::fabs(y - r) < 1e-9)
            y = r;
        x = y;
    }
    curve.knots.values = std::move(values);
    curve.knots.uniform = false;
    curve.knots.DetectUniform();
    curve.DeleteWireframe();
}

// Interior span boundaries 1 .. last of the curve.
void AppendInteriorBoundaries(const CSpline& curve, int last, std::vector<double>& out)
{
    for (int i = 1; i <= last; ++i) out.push_back(curve.BoundaryParam(i));
}

// The same knot values one by one (within the knot tolerance), whatever form
// the vectors are stored in.
bool SameKnotValues(const CSpline& a, const CSpline& b)
{
    if (a.knots.count != b.knots.count || a.knots.order != b.knots.order)
        return false;
    for (int j = 0; j < a.knots.count; ++j)
        if (!(std::fabs(a.knots.GetKnot(j) - b.knots.GetKnot(j)) <= 1e-12))
            return false;
    return true;
}

const CSpline* FirstCurve(std::span<CSpline* const> curves)
{
    const auto it = std::find_if(curves.begin(), curves.end(), [](const CSpline* s) { return s != nullptr; });
    return it == curves.end() ? nullptr : *it;
}

std::vector<CSpline*> AsSplines(const std::vector<CGeo*>& curves)
{
    std::vector<CSpline*> out;
    out.reserve(curves.size());
    for (CGeo* g : curves) out.push_back(g != nullptr && g->IsSpline() ? static_cast<CSpline*>(g) : nullptr);
    return out;
}

// The replacement of a curve for NURBS mode, or null when it stays.
CGeo* NurbsReplacement(const CGeo& g)
{
    if (g.IsNurbsCurve())
        return nullptr;
    if (g.IsEdge())
        return CCnurb::FromLineEntity(g);
    if (g.IsCseg())
        return CCnurb::FromCseg(static_cast<const CCseg&>(g));
    // Circles, conics and power-basis curves through their own NURBS form.
    CGeo* converted = g.IsCurve() ? g.ToNurbs() : nullptr;
    if (converted != nullptr && !converted->IsNurbsCurve()) {
        delete converted;
        converted = nullptr;
    }
    return converted;
}

// The replacement of a curve for chain mode, or null when it stays.
CGeo* ChainReplacement(const CGeo& g)
{
    if (g.IsCseg())
        return nullptr;
    CGeo* converted = nullptr;
    if (g.IsEdge())
        converted = CCseg::FromLine(g.GetStartPoint(), g.GetEndPoint());
    else if (g.IsCpoly())
        converted = CCseg::FromCpoly(static_cast<const CCpoly&>(g));
    else if (g.IsCircle())
        converted = g.ToBezier(0.001);
    if (converted != nullptr && !converted->IsCseg()) {
        delete converted;
        return nullptr;
    }
    if (converted != nullptr)
        converted->SetColor(g.GetColor());
    return converted;
}

}  // namespace

void MakeCurvesCompatible(std::vector<CGeo*>& curves)
{
    const bool nurbsMode =
        std::any_of(curves.begin(), curves.end(), [](const CGeo* g) { return g != nullptr && g->IsNurbsCurve(); });
    for (CGeo*& g : curves) {
        if (g == nullptr)
            continue;
        if (CGeo* replacement = nurbsMode ? NurbsReplacement(*g) : ChainReplacement(*g)) {
            delete g;
            g = replacement;
        }
    }

    std::vector<CSpline*> splines = AsSplines(curves);
    const CSpline* first = FirstCurve(splines);
    if (first == nullptr)
        return;

    const double start = first->GetStartParam();
    const double end = first->GetEndParam();
    const bool rangesDiffer = std::any_of(splines.begin(), splines.end(), [&](const CSpline* s) {
        return s != nullptr &&
               (std::fabs(s->GetStartParam() - start) > kSameRange || std::fabs(s->GetEndParam() - end) > kSameRange);
    });
    if (rangesDiffer)
        for (CSpline* s : splines)
            // A curve without a parameter range cannot be mapped onto one.
            if (s != nullptr && s->GetEndParam() > s->GetStartParam())
                s->knots.Reparametrize(0.0, 1.0);

    if (nurbsMode) {
        int degree = 0;
        for (const CSpline* s : splines)
            if (s != nullptr && s->IsNurbsCurve())
                degree = std::max(degree, s->GetSegmentOrder(0));
        for (CSpline* s : splines)
            if (s != nullptr && s->IsNurbsCurve()) {
                auto* curve = static_cast<CCnurb*>(s);
                curve->ElevateOrder(degree + 1);
                // One knot vector for all needs the same end knots too: knots
                // that run on past the range are cut off there (same shape).
                curve->ClampEnds();
            }
    }

    if (splines.size() > 1) {
        // Chains pair their segments by index whatever their knots; NURBS
        // curves end up as rows of one net under one knot vector, so equal
        // counts are not enough there: the knots must agree too.
        const bool differ = std::any_of(splines.begin(), splines.end(), [&](const CSpline* s) {
            return s != nullptr &&
                   (s->segmentCount != first->segmentCount || (nurbsMode && !SameKnotValues(*s, *first)));
        });
        if (differ)
            MergeCurveBreakpoints(splines, 0.001);
    }
}

void MergeCurveBreakpoints(std::span<CSpline* const> curves, double tolerance)
{
    if (curves.size() < 2)
        return;
    const CSpline* first = FirstCurve(curves);
    if (first == nullptr)
        return;

    // The common range ends, then every interior breakpoint of every curve.
    // The ends are the first curve's rather than a fixed [0, 1], so that
    // curves sharing any one range merge the same way.
    std::vector<double> pool{first->GetStartParam(), first->GetEndParam()};
    for (const CSpline* s : curves)
        if (s != nullptr)
            AppendInteriorBoundaries(*s, s->segmentCount - 1, pool);
    const std::vector<double> merged = SortedUnique(std::move(pool), 1e-6);
    if (merged.size() < 2)
        return;

    const auto n = static_cast<std::uint32_t>(curves.size());
    MergeTables tab(merged, n);
    for (std::uint32_t c = 0; c < n; ++c)
        if (curves[c] != nullptr)
            for (std::uint32_t k = 0; k < tab.Columns(); ++k) tab.M(k, c) = curves[c]->knots.Multiplicity(merged[k]);

    MergeLoop(tab, tolerance, nullptr);

    const std::uint32_t N = tab.Columns();
    for (std::uint32_t k = 1; k + 1 < N; ++k) {
        int D = 0;
        for (std::uint32_t c = 0; c < n; ++c) D = std::max(D, tab.M(k, c));
        if (D <= 0)
            continue;
        for (std::uint32_t c = 0; c < n; ++c) {
            CSpline* s = curves[c];
            if (s == nullptr)
                continue;
            // Breakpoint k becomes the parameter k below. A NURBS curve keeps
            // its shape under that only as a chain of Bezier pieces, so its
            // breakpoints get the full degree as multiplicity.
            const int m = s->IsNurbsCurve() ? std::max(D, s->GetSegmentOrder(0)) : D;
            if (tab.M(k, c) < m)
                s->SplitAt(tab.R(k, c), m);
        }
    }
    for (CSpline* s : curves)
        if (s != nullptr)
            BreakpointsToIndices(*s);
}

void NormalizeCurveKnots(std::span<CSpline* const> curves, double tolerance, int tailSegments)
{
    if (curves.size() < 2)
        return;
    for (CSpline* s : curves) {
        if (s == nullptr)
            continue;
        const int count = s->segmentCount;
        s->ReparametrizeByLength();
        s->knots.Shift(-s->GetStartParam());
        // Boundary count - tailSegments lands on 1; a curve that has no such
        // boundary inside its range keeps its scale rather than get knots
        // divided by zero.
        const int last = count - tailSegments;
        if (last >= 1 && last <= count) {
            const double b = s->BoundaryParam(last);
            if (b > 0.0 && std::isfinite(b))
                s->knots.Scale(1.0 / b);
        }
    }
    MergeCurveBreakpointsByDistance(curves, tolerance, tailSegments);
}

void MergeCurveBreakpointsByDistance(std::span<CSpline* const> curves, double tolerance, int tailSegments)
{
    if (curves.size() < 2)
        return;
    const auto n = static_cast<std::uint32_t>(curves.size());

    // Distance coordinate: the running sum of the gaps between the start
    // points of neighbouring curves.
    std::vector<double> distance(n, 0.0);
    {
        const CSpline* prev = nullptr;
        double running = 0.0;
        for (std::uint32_t j = 0; j < n; ++j) {
            if (curves[j] != nullptr) {
                if (prev != nullptr)
                    running += Distance(prev->PointAt(0.0), curves[j]->PointAt(0.0));
                prev = curves[j];
            }
            distance[j] = running;
        }
    }

    std::vector<double> pool{0.0, 1.0};
    for (const CSpline* s : curves)
        if (s != nullptr)
            AppendInteriorBoundaries(*s, s->segmentCount - tailSegments - 1, pool);
    const std::vector<double> merged = SortedUnique(std::move(pool), 0.0);
    const auto N0 = static_cast<std::uint32_t>(merged.size());
    if (N0 < 2)
        return;

    MergeTables tab(merged, n);
    for (std::uint32_t c = 0; c < n; ++c) {
        const CSpline* s = curves[c];
        if (s == nullptr)
            continue;
        tab.M(0, c) = 1;
        tab.M(N0 - 1, c) = 1;
        for (int i = 1; i <= s->segmentCount - tailSegments - 1; ++i) {
            const double b = s->BoundaryParam(i);
            for (std::uint32_t k = 1; k + 1 < N0; ++k)
                if (merged[k] == b)
                    tab.M(k, c) += 1;
        }
    }

    MergeLoop(tab, tolerance, &distance);
    const std::uint32_t N = tab.Columns();

    // No new piece shorter than a chord of 0.1: a merged breakpoint too close
    // to its neighbour moves away from it along the curve, at most halfway to
    // the next real breakpoint.
    for (std::uint32_t c = 0; c < n; ++c) {
        const CSpline* s = curves[c];
        if (s == nullptr)
            continue;
        auto real = [&](std::uint32_t k) { return tab.M(k, c) > 0; };
        for (std::uint32_t g = 0; g + 1 < N; ++g) {
            if (real(g) && real(g + 1))
                continue;
            const double o = tab.R(g, c);
            const double h = tab.R(g + 1, c);
            if (Distance(s->PointAt(o), s->PointAt(h)) >= kMinPiece)
                continue;
            std::uint32_t u = g;
            while (u > 0 && !real(u)) --u;
            std::uint32_t v = g + 1;
            while (v + 1 < N && !real(v)) ++v;
            const double ru = tab.R(u, c);
            const double rv = tab.R(v, c);
            if (!real(g) && (real(g + 1) || o - ru >= rv - h)) {
                double w = s->ParamAtDistance(h, -kMinPiece);
                if (w < ru)
                    w = (ru + h) / 2.0;
                for (std::uint32_t k = g; k > u; --k) tab.R(k, c) = std::min(tab.R(k, c), w);
            } else {
                double w = s->ParamAtDistance(o, kMinPiece);
                if (w > rv)
                    w = (rv + o) / 2.0;
                for (std::uint32_t k = g + 1; k < v; ++k) tab.R(k, c) = std::max(tab.R(k, c), w);
            }
        }
    }

    for (std::uint32_t c = 0; c < n; ++c) {
        CSpline* s = curves[c];
        if (s == nullptr)
            continue;
        for (std::uint32_t k = 1; k + 1 < N; ++k)
            if (tab.M(k, c) == 0)
                s->SplitAt(tab.R(k, c), 1);
        BreakpointsToIndices(*s);
    }
}

void EqualizeSegmentOrders(std::span<CSpline* const> curves)
{
    if (curves.size() < 2)
        return;
    const CSpline* first = FirstCurve(curves);
    if (first == nullptr)
        return;
    for (int i = 0; i < first->segmentCount; ++i) {
        int degree = 0;
        for (const CSpline* s : curves)
            if (s != nullptr)
                degree = std::max(degree, s->GetSegmentOrder(i));
        for (CSpline* s : curves)
            if (s != nullptr && s->IsCseg())
                static_cast<CCseg*>(s)->ElevateSegmentOrder(i, degree);
    }
}
