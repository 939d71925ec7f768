// NURBS surfaces and Bezier patch surfaces, both ways, and the curve between
// two parameter points.
//
// A NURBS net whose interior breakpoints all have the multiplicity of the
// degree is a piecewise Bezier net: each non-empty span's columns k - p .. k
// are the Bezier points of that span. The conversion inserts knots up to
// that multiplicity and hands those columns to the patch surface. Rational
// surfaces lose their weights on the way (the patches are polynomial), so
// their spans are split until the polynomial net stays near the surface.

#include "geometry/surfaces/CNurbsSurf.h"

#include "geometry/curves/CCseg.h"
#include "geometry/curves/COrder.h"
#include "geometry/surfaces/CBezSurf.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Spans shorter than this are the empty spans of repeated knots.
constexpr double kEmptySpan = 1e-6;
constexpr int kRefinePasses = 5;

bool IsEmptySpan(const CKnots& k, int span)
{
    return !k.uniform && k.GetBoundary(span + 1) - k.GetBoundary(span) < kEmptySpan;
}

// The boundaries of the non-empty spans and their midpoints, in order.
std::vector<double> WalkSamples(const CKnots& k, int spans)
{
    std::vector<double> samples;
    double last = k.GetBoundary(0) - 1.0;
    for (int i = 0; i <= spans; ++i) {
        const double o = k.GetBoundary(i);
        if (o < last + kEmptySpan)
            continue;
        if (!samples.empty())
            samples.push_back(0.5 * (last + o));
        samples.push_back(o);
        last = o;
    }
    return samples;
}

// Net lines (columns for u, rows for v) that carry the Bezier points of the
// non-empty spans, neighbouring spans sharing their border line. Needs every
// interior breakpoint at the multiplicity of the degree.
std::vector<std::uint32_t> BezierLines(const CKnots& k, int order)
{
    std::vector<std::uint32_t> lines;
    const int p = order - 1;
    for (int s = 0; s < k.spans; ++s) {
        if (!(k.GetBoundary(s + 1) > k.GetBoundary(s)))
            continue;
        // Span s is influenced by the lines s .. s + p.
        for (int i = lines.empty() ? s : s + 1; i <= s + p; ++i)
            lines.push_back(std::uint32_t(i));
    }
    return lines;
}

CGeo* BezSurfToNurbs(const CBezSurf& surface)
{
    return new CNurbsSurf(surface);
}

// The geometry layer is linked whole, so this runs before main.
struct BezSurfConverterRegistrar {
    BezSurfConverterRegistrar() { SetBezSurfToNurbsConverter(&BezSurfToNurbs); }
};
const BezSurfConverterRegistrar g_registrar;

}  // namespace

CNurbsSurf::CNurbsSurf(const CBezSurf& surface)
    : CSurface(surface.name)
{
    SetColor(surface.GetColor());
    if (surface.patchNet.IsEmpty() || surface.nu < 1 || surface.nv < 1)
        return;
    // Patches of different degrees share no net: raise them all first.
    CBezSurf copy(surface);
    copy.ElevateToMaxDegrees();
    const int degU = copy.GetMaxDegreeU(), degV = copy.GetMaxDegreeV();
    controlPoints = copy.GetControlNet();
    orderU = std::uint16_t(degU + 1);
    orderV = std::uint16_t(degV + 1);
    nu = degU * (copy.nu - 1) + 1;
    nv = degV * (copy.nv - 1) + 1;
    knotsU = copy.knotsU;
    knotsU.MakePiecewiseBezier(orderU);
    knotsV = copy.knotsV;
    knotsV.MakePiecewiseBezier(orderV);
    SetTrimLoops(copy.trimLoops.get());
    UpdateClosedU();
    UpdateClosedV();
}

CGeo* CNurbsSurf::ToBezier(double tolerance) const
{
    if (!CanEvaluate())
        return nullptr;
    CNurbsSurf copy(*this);
    copy.ClampToDomain();
    std::vector<double> breakpoints;
    copy.knotsU.GetBreakpoints(breakpoints);
    copy.InsertKnotsU(breakpoints, orderU - 1);
    copy.knotsV.GetBreakpoints(breakpoints);
    copy.InsertKnotsV(breakpoints, orderV - 1);
    if (!copy.CanEvaluate())
        return nullptr;

    if (rational) {
        // Compare the weightless net with the surface at the knots of the
        // other direction and between them, one split per span and pass:
        // where the other direction's knots all lie on poles (a surface of
        // revolution whose profile ends on the axis) the knots alone show no
        // error at all.
        auto refine = [&](int direction) {
            for (int pass = 0; pass < kRefinePasses; ++pass) {
                const bool alongU = direction == 0;
                const CKnots& split = alongU ? copy.knotsU : copy.knotsV;
                const CKnots& walk = alongU ? copy.knotsV : copy.knotsU;
                const std::vector<double> across = WalkSamples(walk, alongU ? copy.nv : copy.nu);
                std::vector<double> collected;
                for (int s = 0; s < split.spans; ++s) {
                    if (IsEmptySpan(split, s))
                        continue;
                    const double mid = split.SpanMid(s);
                    for (const double o : across) {
                        const double u = alongU ? mid : o, v = alongU ? o : mid;
                        if (Distance(copy.PointAtPolynomial(u, v), PointAtRational(u, v)) > tolerance) {
                            collected.push_back(mid);
                            break;
                        }
                    }
                }
                const int added = collected.empty() ? 0
                                  : alongU          ? copy.InsertKnotsU(collected, orderU - 1)
                                                    : copy.InsertKnotsV(collected, orderV - 1);
                if (added == 0)
                    return;
            }
        };
        refine(0);
        refine(1);
    }

    const std::vector<std::uint32_t> columns = BezierLines(copy.knotsU, orderU);
    const std::vector<std::uint32_t> rows = BezierLines(copy.knotsV, orderV);
    if (columns.empty() || rows.empty())
        return nullptr;
    CMatrix2D<CVertex> net(std::uint32_t(columns.size()), std::uint32_t(rows.size()));
    for (std::uint32_t j = 0; j < rows.size(); ++j)
        for (std::uint32_t i = 0; i < columns.size(); ++i)
            net(i, j) = copy.controlPoints(columns[i], rows[j]);
    const COrder degreesU(std::size_t(copy.knotsU.CountNonEmptySpans()), std::uint8_t(orderU - 1));
    const COrder degreesV(std::size_t(copy.knotsV.CountNonEmptySpans()), std::uint8_t(orderV - 1));
    auto* result = new CBezSurf(net, degreesU, degreesV, copy.knotsU.BreakpointKnots(), copy.knotsV.BreakpointKnots(),
                                trimLoops.get(), name);
    result->SetColor(GetColor());
    result->Reduce();
    return result;
}

CSpline* CNurbsSurf::CurveBetweenUv(const CVertex& a, const CVertex& b, double tolerance) const
{
    if (IsPlanar())
        return CCnurb::FromTwoPoints(PointAt(a.x, a.y), PointAt(b.x, b.y));
    const double du = std::fabs(b.x - a.x), dv = std::fabs(b.y - a.y);
    if (du >= 1e-6 && dv >= 1e-6)
        return FitCurveAlongUvSegment(a, b, tolerance);
    if (dv <= 1e-6)
        return IsoCurveU(a, b);
    return IsoCurveV(a, b);
}
