// Curves on NURBS surfaces: exact iso-parameter curves (rational ones too)
// and the boundary of the parameter domain, as NURBS curves; and the ruled
// and extruded surfaces built from NURBS curves.

#include "geometry/surfaces/CNurbsSurf.h"

#include "geometry/curves/CCnurb.h"

#include <algorithm>
#include <memory>

namespace {

// Uniform order-2 knots of one span: the domain [0, 1] of a straight direction.
CKnots LinearKnots()
{
    CKnots k;
    k.order = 2;
    k.spans = 1;
    k.count = 4;
    return k;
}

}  // namespace

CCnurb* CNurbsSurf::IsoCurve(int direction, const CVertex& a, const CVertex& b) const
{
    if (!CanEvaluate()) return nullptr;
    // Along u the curve's control points are the column curves' points at v
    // with their weight sums: the exact homogeneous control points.
    const bool alongU = direction == 0;
    const double fixed = alongU ? (a.y + b.y) / 2.0 : (a.x + b.x) / 2.0;
    const int n = alongU ? GetNetColumns() : GetNetRows();
    CMatrix2D<CVertex> points(static_cast<std::uint32_t>(n), 1);
    CMatrix2D<double> w;
    if (rational && !weights.IsEmpty()) w = CMatrix2D<double>(static_cast<std::uint32_t>(n), 1);
    for (int c = 0; c < n; ++c) {
        const WeightedPoint q = alongU ? ColumnPointAt(c, fixed) : RowPointAt(c, fixed);
        points(c, 0) = q.point;
        if (!w.IsEmpty()) w(c, 0) = q.weight;
    }
    CCnurb* curve = CCnurb::FromControlPoints(alongU ? orderU : orderV, points, w, alongU ? knotsU : knotsV);
    if (curve) curve->GetPart(alongU ? a.x : a.y, alongU ? b.x : b.y);
    return curve;
}

CCnurb* CNurbsSurf::IsoCurveU(const CVertex& a, const CVertex& b) const { return IsoCurve(0, a, b); }

CCnurb* CNurbsSurf::IsoCurveV(const CVertex& a, const CVertex& b) const { return IsoCurve(1, a, b); }

CCnurb* CNurbsSurf::BoundaryCurve() const
{
    const double u0 = knotsU.GetBoundary(0), u1 = knotsU.GetBoundary(knotsU.spans);
    const double v0 = knotsV.GetBoundary(0), v1 = GetKnotRangeEnd();
    const CVertex A(u0, v0, 0), B(u1, v0, 0), C(u1, v1, 0), D(u0, v1, 0);
    // Counter-clockwise in the parameter plane.
    std::unique_ptr<CCnurb> loop(IsoCurveU(A, B));
    if (!loop) return nullptr;
    const std::unique_ptr<CCnurb> sides[3] = {std::unique_ptr<CCnurb>(IsoCurveV(B, C)),
                                              std::unique_ptr<CCnurb>(IsoCurveU(C, D)),
                                              std::unique_ptr<CCnurb>(IsoCurveV(D, A))};
    for (const auto& side : sides)
        if (side) loop->Append(*side);
    return loop.release();
}

// --- surfaces from curves ---------------------------------------------------------------

CNurbsSurf::CNurbsSurf(const CCnurb& a, const CCnurb& b, const std::string& surfaceName)
    : CSurface(surfaceName)
{
    nu = a.segmentCount;
    nv = 1;
    orderU = static_cast<std::uint16_t>(a.order);
    orderV = 2;
    rational = a.IsWeighted() || b.IsWeighted();
    ResizeNet();
    const CCnurb* rows[2] = {&a, &b};
    for (std::uint32_t r = 0; r < 2; ++r) {
        const CCnurb& c = *rows[r];
        // A row never takes more points than the net has columns.
        const std::uint32_t n = std::min(c.controlPoints.GetColumns(), controlPoints.GetColumns());
        for (std::uint32_t i = 0; i < n; ++i) {
            controlPoints(i, r) = c.controlPoints(i, 0);
            if (rational) weights(i, r) = c.IsWeighted() && i < c.weights.GetColumns() ? c.weights(i, 0) : 1.0;
        }
    }
    knotsU = a.knots;
    knotsV = LinearKnots();
    UpdateClosedU();
    UpdateClosedV();
}

CNurbsSurf::CNurbsSurf(const CCnurb& curve, const CVektor& d, const std::string& surfaceName)
    : CSurface(surfaceName)
{
    nu = curve.segmentCount;
    nv = 1;
    orderU = static_cast<std::uint16_t>(curve.order);
    orderV = 2;
    knotsU = curve.knots;
    knotsV = LinearKnots();
    rational = curve.IsWeighted();
    const std::uint32_t n = curve.controlPoints.GetColumns();
    controlPoints = CMatrix2D<CVertex>(n, 2);
    for (std::uint32_t i = 0; i < n; ++i) {
        controlPoints(i, 0) = curve.controlPoints(i, 0);
        controlPoints(i, 1) = curve.controlPoints(i, 0) + d;
    }
    if (rational && curve.weights.GetColumns() == n) {
        weights = CMatrix2D<double>(n, 2);
        for (std::uint32_t i = 0; i < n; ++i) weights(i, 0) = weights(i, 1) = curve.weights(i, 0);
    }
    UpdateRationalFlag();
    UpdateClosedU();
}
