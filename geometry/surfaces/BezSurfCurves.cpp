// Curves on surfaces: G1 cubic chains along parameter segments and
// polylines, and the exact knot-line, iso and border curves of Bezier
// surfaces.

#include "geometry/surfaces/BezSurfCurves.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/ArcControlPoints.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/UvPolylinesDesign.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// A surface curve as a segment chain: chains pass, other spline kinds are
// converted (a NURBS surface hands out NURBS curves).
CCseg* AsCseg(CSpline* curve, double tolerance)
{
    if (!curve) return nullptr;
    if (auto* chain = dynamic_cast<CCseg*>(curve)) return chain;
    std::unique_ptr<CSpline> owned(curve);
    std::unique_ptr<CGeo> converted(owned->ToBezier(tolerance));
    if (auto* chain = dynamic_cast<CCseg*>(converted.get())) {
        converted.release();
        return chain;
    }
    return nullptr;
}

}  // namespace

CCseg* SurfaceCurveFromUvSegment(const CSurface& surface, const CVertex& a, const CVertex& b, double tolerance)
{
    const double du = std::fabs(a.x - b.x), dv = std::fabs(a.y - b.y);
    if (du <= 1e-6 && dv <= 1e-6) return nullptr;
    if (du < 1e-6 || dv < 1e-6)
        return AsCseg(du > 1e-6 ? surface.IsoCurveU(a, b) : surface.IsoCurveV(a, b), tolerance);
    CVertexArray uv(a, b);
    const CTridesign design(std::max(tolerance, 0.001), 1000.0, 0.3490658503988659, 1, UseSektol | UseTanangle);
    surface.SplitUvPolylineAtKnots(uv, design);
    surface.RefineUvPolyline(uv, design);
    const int n = uv.GetSize() - 1;
    if (n < 1) return nullptr;
    CMatrix2D<CVertex> points(std::uint32_t(3 * n + 1), 1);
    points(0, 0) = surface.PointAt(uv[0].x, uv[0].y);
    for (int i = 0; i < n; ++i) {
        const CVertex& p = uv[i];
        const CVertex& q = uv[i + 1];
        const CVertex mid = LerpPoint(p, q, 0.5);
        const int su = surface.knotsU.FindSpan(mid.x), sv = surface.knotsV.FindSpan(mid.y);
        const std::uint32_t k = std::uint32_t(3 * i);
        const CVertex P0 = points(k, 0);
        const CVertex P3 = surface.PointAt(q.x, q.y, su, sv);
        const CVektor N0 = surface.NormalAt(p.x, p.y, su, sv), N3 = surface.NormalAt(q.x, q.y, su, sv);
        const CVektor d = P3 - P0;
        // The chord turned into the tangent planes at both ends.
        const CVektor T0 = Cross(N0, Cross(d, N0)), T3 = Cross(N3, Cross(d, N3));
        points(k + 3, 0) = P3;
        FitCubicArcTangents(points, Normalized(T0), Normalized(T3), int(k));
    }
    return CCseg::FromControlGrid(points, n, 3);
}

CCseg* CSurface::CurveFromUvPolyline(const CVertexArray& polyline, double tolerance) const
{
    std::unique_ptr<CCseg> result;
    const int last = polyline.GetSize() - 1;
    for (int b = 0; b < last;) {
        int c = polyline.RunLengthConstX(b);
        if (c == 0) c = polyline.RunLengthConstY(b);
        const int a = std::min(c >= 2 ? b + c : b + 1, last);
        std::unique_ptr<CCseg> piece(SurfaceCurveFromUvSegment(*this, polyline[b], polyline[a], tolerance));
        if (piece) {
            if (result)
                result->Append(*piece);
            else
                result = std::move(piece);
        }
        b = a;
    }
    return result.release();
}

// ---- knot-line, iso and border curves of Bezier surfaces -------------------------

CCseg* CBezSurf::KnotLineCurveU(int i, int k) const
{
    if (nu < 1 || nv < 1) return nullptr;
    i = std::max(i, 0);
    const bool atEnd = i >= nv;
    const int r = atEnd ? nv - 1 : i;
    std::vector<CVertex> points;
    COrder orders;
    for (int c = 0; c < std::min(k, nu); ++c) {
        const CPatch& patch = Patch(c, r);
        if (patch.net.IsEmpty()) continue;
        const std::uint32_t row = atEnd ? patch.GetRows() - 1 : 0;
        if (!points.empty()) points.pop_back();
        for (std::uint32_t j = 0; j < patch.GetColumns(); ++j) points.push_back(patch.Point(j, row));
        orders.orders.push_back(std::uint8_t(patch.DegreeU()));
    }
    return orders.orders.empty() ? nullptr : CCseg::FromPointsAndOrders(points, orders);
}

CCseg* CBezSurf::KnotLineCurveV(int i, int j0, int j1) const
{
    if (nu < 1 || nv < 1) return nullptr;
    const bool atEnd = i >= nu;
    const int c = std::clamp(i, 0, nu - 1);
    std::vector<CVertex> points;
    COrder orders;
    for (int r = std::max(j0, 0); r < std::min(j1, nv); ++r) {
        const CPatch& patch = Patch(c, r);
        if (patch.net.IsEmpty()) continue;
        const std::uint32_t column = atEnd ? patch.GetColumns() - 1 : 0;
        if (!points.empty()) points.pop_back();
        for (std::uint32_t j = 0; j < patch.GetRows(); ++j) points.push_back(patch.Point(column, j));
        orders.orders.push_back(std::uint8_t(patch.DegreeV()));
    }
    return orders.orders.empty() ? nullptr : CCseg::FromPointsAndOrders(points, orders);
}

CGroupArray* CBezSurf::InteriorKnotLineCurves() const
{
    auto* group = new CGroupArray(GetName());
    for (int i = 1; i < nu; ++i)
        if (CCseg* curve = KnotLineCurveV(i, 0, nv)) group->Add(curve);
    for (int i = 1; i < nv; ++i)
        if (CCseg* curve = KnotLineCurveU(i, nu)) group->Add(curve);
    return group;
}

namespace {

// The iso curve of a Bezier surface along one direction (0 = u, 1 = v)
// between a and b at the mean of the other parameter.
CCseg* BezIsoCurve(const CBezSurf& s, int direction, const CVertex& a, const CVertex& b)
{
    const CKnots& along = direction == 0 ? s.knotsU : s.knotsV;
    const CKnots& across = direction == 0 ? s.knotsV : s.knotsU;
    const int spans = direction == 0 ? s.nu : s.nv, acrossSpans = direction == 0 ? s.nv : s.nu;
    const double pa = a[direction], pb = b[direction];
    if (std::fabs(pb - pa) < 1e-6 || spans < 1 || acrossSpans < 1) return nullptr;
    const double lo = std::min(pa, pb), hi = std::max(pa, pb);
    const double w = 0.5 * (a[1 - direction] + b[1 - direction]);
    const int line = std::clamp(across.FindSpan(w), 0, acrossSpans - 1);
    const int c0 = std::clamp(along.FindSpan(lo), 0, spans - 1), c1 = std::clamp(along.FindSpan(hi), 0, spans - 1);
    const double t = across.ToLocal(w, line);
    std::vector<CVertex> points;
    COrder orders;
    std::vector<double> breaks;
    for (int c = c0; c <= c1; ++c) {
        const CPatch& patch = direction == 0 ? s.Patch(c, line) : s.Patch(line, c);
        const std::unique_ptr<CCseg> piece(direction == 0 ? patch.IsoCurveAtV(t) : patch.IsoCurveAtU(t));
        if (!piece || piece->controlPoints.elements.empty()) return nullptr;
        if (!points.empty()) points.pop_back();
        points.insert(points.end(), piece->controlPoints.elements.begin(), piece->controlPoints.elements.end());
        orders.orders.push_back(std::uint8_t(piece->controlPoints.elements.size() - 1));
        if (breaks.empty()) breaks.push_back(along.GetBoundary(c));
        breaks.push_back(along.GetBoundary(c + 1));
    }
    CKnots knots;
    knots.values = breaks;
    knots.uniform = false;
    knots.order = 0;
    knots.spans = int(breaks.size()) - 1;
    knots.count = int(breaks.size());
    knots.DetectUniform();
    std::unique_ptr<CCseg> curve(CCseg::CCsegFromKnots(points, orders, knots));
    if (!curve) return nullptr;
    curve->GetPart(lo, hi);
    if (pb < pa) curve->Reverse();
    curve->SetStartPoint(s.PointAt(a.x, a.y));
    curve->SetEndPoint(s.PointAt(b.x, b.y));
    return curve.release();
}

}  // namespace

CCseg* CBezSurf::IsoCurveU(const CVertex& a, const CVertex& b) const
{
    return BezIsoCurve(*this, 0, a, b);
}

CCseg* CBezSurf::IsoCurveV(const CVertex& a, const CVertex& b) const
{
    return BezIsoCurve(*this, 1, a, b);
}

CCseg* CBezSurf::BoundaryCurve() const
{
    const double u0 = SpanBoundaryU(0), u1 = SpanBoundaryU(nu), v0 = SpanBoundaryV(0), v1 = GetKnotRangeEnd();
    std::unique_ptr<CCseg> border(IsoCurveU(CVertex(u0, v0, 0), CVertex(u1, v0, 0)));
    if (!border) return nullptr;
    const CVertex corners[3][2] = {{{u1, v0, 0}, {u1, v1, 0}}, {{u1, v1, 0}, {u0, v1, 0}}, {{u0, v1, 0}, {u0, v0, 0}}};
    for (int k = 0; k < 3; ++k) {
        const CVertex& p = corners[k][0];
        const CVertex& q = corners[k][1];
        const std::unique_ptr<CCseg> side(k == 1 ? IsoCurveU(p, q) : IsoCurveV(p, q));
        if (side) border->Append(*side);
    }
    return border.release();
}

CSpline* CBezSurf::CurveBetweenUv(const CVertex& a, const CVertex& b, double tolerance) const
{
    if (IsPlanar()) return CCseg::FromLine(PointAt(a.x, a.y), PointAt(b.x, b.y));
    if (std::fabs(b.x - a.x) >= 1e-6 && std::fabs(b.y - a.y) >= 1e-6) return FitCurveAlongUvSegment(a, b, tolerance);
    return std::fabs(b.y - a.y) <= 1e-6 ? IsoCurveU(a, b) : IsoCurveV(a, b);
}
