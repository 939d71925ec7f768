// Curves on surfaces: G1 cubic chains along parameter segments and
// polylines, and the exact knot-line, iso and border curves of Bezier
// surfaces.

#include "geometry/surfaces/BezSurfCurves.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/ArcControlPoints.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/SectionParams.h"
#include "geometry/surfaces/SurfaceSectionLines.h"
#include "geometry/core/CTridesign.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

// A surface curve as a segment chain: chains pass, other spline kinds are
// converted (a NURBS surface hands out NURBS curves).
CCseg* AsCseg(CSpline* curve, double tolerance)
{
    // Takes over curve: a chain goes straight back to the caller, any other kind is deleted once
    // its converted copy exists. A conversion that yields no chain is freed too and gives null.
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

// The segment is split into n short (u,v) pieces, and each one becomes a cubic whose ends lie on
// the surface. The caller owns the chain.
CCseg* SurfaceCurveFromUvSegment(const CSurface& surface, const CVertex& a, const CVertex& b, double tolerance)
{
    const double du = std::fabs(a.x - b.x), dv = std::fabs(a.y - b.y);
    if (du <= 1e-6 && dv <= 1e-6) return nullptr;
    // From (0.2, 0.5) to (0.8, 0.5) du is 0.6 and dv is 0, so the curve runs along u. When du is
    // the tiny one it runs along v. Both being tiny was ruled out above.
    if (du < 1e-6 || dv < 1e-6)
        return AsCseg(du > 1e-6 ? surface.IsoCurveU(a, b) : surface.IsoCurveV(a, b), tolerance);
    CVertexArray uv(a, b);
    // A tolerance below 0.001, zero included, is used as 0.001.
    const CTridesign design(std::max(tolerance, 0.001), 1000.0, 0.3490658503988659, 1, UseSektol | UseTanangle);
    // The knot split keeps each piece inside one patch, which the span lookup at the piece's
    // middle below relies on.
    surface.SplitUvPolylineAtKnots(uv, design);
    surface.RefineUvPolyline(uv, design);
    const int n = uv.GetSize() - 1;
    if (n < 1) return nullptr;
    // Neighbouring cubics share their joint: n = 2 gives 7 points with the joints at 0, 3 and 6.
    CMatrix2D<CVertex> points(std::uint32_t(3 * n + 1), 1);
    points(0, 0) = surface.PointAt(uv[0].x, uv[0].y);
    for (int i = 0; i < n; ++i) {
        const CVertex& p = uv[i];
        const CVertex& q = uv[i + 1];
        const CVertex mid = LerpPoint(p, q, 0.5);
        // The spans come from the middle because an end may lie on a knot, where the lookup could
        // pick the patch next door. Both ends are then evaluated in the patch the piece runs
        // through.
        const int su = surface.knotsU.FindSpan(mid.x), sv = surface.knotsV.FindSpan(mid.y);
        const std::uint32_t k = std::uint32_t(3 * i);
        const CVertex P0 = points(k, 0);
        const CVertex P3 = surface.PointAt(q.x, q.y, su, sv);
        const CVektor N0 = surface.NormalAt(p.x, p.y, su, sv), N3 = surface.NormalAt(q.x, q.y, su, sv);
        // Cross(N, Cross(d, N)) removes from d its part along N: with N = (0, 0, 1) and d = (1, 0,
        // 1) it leaves (1, 0, 0). Its length does not matter, as the tangents are normalized
        // below.
        const CVektor d = P3 - P0;
        // The chord turned into the tangent planes at both ends.
        const CVektor T0 = Cross(N0, Cross(d, N0)), T3 = Cross(N3, Cross(d, N3));
        points(k + 3, 0) = P3;
        // The fit gets the end points only through the grid, so P3 has to be stored before this
        // call.
        FitCubicArcTangents(points, Normalized(T0), Normalized(T3), int(k));
    }
    return CCseg::FromControlGrid(points, n, 3);
}

// Walks the polyline from b to a, turning a run of constant u or v into one iso curve and other
// stretches into one piece per segment. The caller owns the result, which is null when no piece
// came out.
CCseg* CSurface::CurveFromUvPolyline(const CVertexArray& polyline, double tolerance) const
{
    std::unique_ptr<CCseg> result;
    const int last = polyline.GetSize() - 1;
    for (int b = 0; b < last;) {
        int c = polyline.RunLengthConstX(b);
        if (c == 0) c = polyline.RunLengthConstY(b);
        // With b = 4 and c = 3 the next stop is 7, so points 5 and 6 are skipped and 4 to 7
        // becomes one curve. A c of 0 or 1 advances by a single point, hence b grows on each pass
        // and the loop ends.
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
    // Line i is the first control row of patch row i. The closing line has no patch row of its own
    // and is the last control row of the last one: with nv = 3, i = 3 reads row 2 at its far edge.
    // The curve covers the first k patch columns, at most nu.
    i = std::max(i, 0);
    const bool atEnd = i >= nv;
    const int r = atEnd ? nv - 1 : i;
    std::vector<CVertex> points;
    COrder orders;
    for (int c = 0; c < std::min(k, nu); ++c) {
        const CPatch& patch = Patch(c, r);
        if (patch.net.IsEmpty()) continue;
        const std::uint32_t row = atEnd ? patch.GetRows() - 1 : 0;
        // The joint is stored once: the end point of the patch before gives way to the first point
        // of this one. Two cubics give 4 + 3 = 7 points, matching the sum of the degrees plus one.
        if (!points.empty()) points.pop_back();
        for (std::uint32_t j = 0; j < patch.GetColumns(); ++j) points.push_back(patch.Point(j, row));
        orders.orders.push_back(std::uint8_t(patch.DegreeU()));
    }
    return orders.orders.empty() ? nullptr : CCseg::FromPointsAndOrders(points, orders);
}

// The counterpart along v: line i is the first control column of patch column i, or the last
// column of the last patch column for i >= nu. Only patch rows j0 up to but not including j1 are
// used, cut to the net, and an empty range gives null.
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

// Border lines are left out: nu = 3 and nv = 2 give two curves along v, then one along u. The
// caller owns the group, which is returned even when it has no curves.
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
    // Whole patch curves are collected over the spans that a and b touch, joined on the surface's
    // own knots and only then cut to the wanted range.
    const CKnots& along = direction == 0 ? s.knotsU : s.knotsV;
    const CKnots& across = direction == 0 ? s.knotsV : s.knotsU;
    const int spans = direction == 0 ? s.nu : s.nv, acrossSpans = direction == 0 ? s.nv : s.nu;
    const double pa = a[direction], pb = b[direction];
    if (std::fabs(pb - pa) < 1e-6 || spans < 1 || acrossSpans < 1) return nullptr;
    const double lo = std::min(pa, pb), hi = std::max(pa, pb);
    // a and b may differ slightly in the other parameter, so the line is taken halfway between
    // them.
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
        // The breaks are the surface's knot values, c0 = 1 and c1 = 2 giving boundaries 1, 2 and
        // 3. The chain therefore has the surface's parameter, and GetPart below can be given lo
        // and hi directly.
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
    // The chain was built with rising parameter. It must be turned before the ends are set, since
    // the start point belongs to a, which is the larger end here. Setting both ends to surface
    // points makes the curve meet others that end at a or b.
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

// Runs around the parameter rectangle from (u0, v0) through (u1, v0), (u1, v1) and (u0, v1) back
// to the start. Each side begins where the one before ended, so Append joins them in order; k == 1
// is the side at v1, run backwards along u.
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

// A planar surface needs only the straight line between the two points. Otherwise a slanted
// segment is fitted and one along u or v is an exact iso curve. If both differences are below
// 1e-6, IsoCurveU returns null.
CSpline* CBezSurf::CurveBetweenUv(const CVertex& a, const CVertex& b, double tolerance) const
{
    if (IsPlanar()) return CCseg::FromLine(PointAt(a.x, a.y), PointAt(b.x, b.y));
    if (std::fabs(b.x - a.x) >= 1e-6 && std::fabs(b.y - a.y) >= 1e-6) return FitCurveAlongUvSegment(a, b, tolerance);
    return std::fabs(b.y - a.y) <= 1e-6 ? IsoCurveU(a, b) : IsoCurveV(a, b);
}

// ---- silhouette seen along z -----------------------------------------------------

CVertex CSurface::SilhouetteParamAt(double u) const
{
    // Every v span boundary is tried, the last one included, so that a
    // silhouette in the last v span is found and a surface facing up
    // everywhere ends at its v end.
    const int last = std::max(nv, 1);
    // The last span is the bracket when no boundary has a downward normal; the bisection then
    // climbs to its upper end. If the first boundary already faces down, lo and hi coincide there
    // and the result is the v start.
    double lo = SpanBoundaryV(last - 1), hi = SpanBoundaryV(last);
    for (int k = 0; k <= last; ++k) {
        const double w = SpanBoundaryV(k);
        if (UnitNormal(u, w).z < 0.0) {
            lo = SpanBoundaryV(std::max(k - 1, 0));
            hi = w;
            break;
        }
    }
    const double width = hi - lo;
    // Halvings needed to bring the bracket to 1e-6: a width of 1 takes ceil(19.93) = 20.
    const int steps = width > 1e-6 ? int(std::ceil(std::log2(width / 1e-6))) : 1;
    double h = lo;
    for (int i = 0; i < std::max(steps, 1); ++i) {
        h = 0.5 * (lo + hi);
        if (Normalized(Cross(DerivU(u, h), DerivV(u, h))).z > 0.0)
            lo = h;
        else
            hi = h;
    }
    return CVertex(u, h, 0.0);
}

CCseg* CSurface::SilhouetteCurve() const
{
    CVertexArray polyline;
    // Ten steps per u span. Later spans start at j = 1 because their first sample is the last one
    // of the span before: nu = 2 gives 11 + 10 = 21 points.
    for (int i = 0; i < nu; ++i) {
        const double b0 = SpanBoundaryU(i), b1 = SpanBoundaryU(i + 1);
        for (int j = i == 0 ? 0 : 1; j <= 10; ++j) polyline.Add(SilhouetteParamAt(b0 + j * (b1 - b0) / 10.0));
    }
    polyline.RemoveClosePoints(1e-6);
    polyline.RemoveCollinear(1e-6);
    if (polyline.GetSize() < 2) return nullptr;
    return CurveFromUvPolyline(polyline, 0.1);
}

// ---- plane sections of Bezier surfaces -------------------------------------------

CVertexArray* CBezSurf::PlaneSectionNearestChain(const CPlane& plane, const CVertex& p)
{
    const CVektor n = Normalized(plane.normal);
    if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0) return nullptr;
    SectionParams params;
    params.planeCount = 1;
    params.cutDirection = n;
    // Up: the dominant axis a of the normal turned towards the next axis b.
    const int a = AxisOfCode(DominantAxisCode(n)), b = (a + 1) % 3;
    // up is perpendicular to n, as the two products in their dot product cancel: n = (0.8, 0.6, 0)
    // gives (-0.6, 0.8, 0). It cannot be zero, because n[a] is the largest component.
    CVektor up(0.0, 0.0, 0.0);
    up[a] = -n[b];
    up[b] = n[a];
    params.upDirection = up;
    // The plane is given by its signed distance from the origin along the unit normal, e.g. 2 for
    // the normal (0, 0, 1) and a point at z = 2.
    params.firstPlane = params.lastPlane = Dot(n, plane.point);
    GenCutLines(params);
    if (!cutLineCache || cutLineCache->empty() || !(*cutLineCache)[0]) return nullptr;
    const SectionPolyline* nearest = nullptr;
    // p is a (u,v) point, and distances are measured in parameters to the recorded points, not to
    // the segments between them. On a tie the first polyline stays.
    double best = std::numeric_limits<double>::infinity();
    for (const auto& polyline : (*cutLineCache)[0]->polylines) {
        if (!polyline || polyline->empty()) continue;
        for (const SectionPoint& record : *polyline) {
            const double du = record.values[0] - p.x, dv = record.values[1] - p.y;
            const double d = du * du + dv * dv;
            if (d < best) {
                best = d;
                nearest = polyline.get();
            }
        }
    }
    return nearest ? SectionLineToPoints(*nearest) : nullptr;
}

// Builds one cubic per patch column from the places where the nearest section chain crosses the u
// knots. The caller owns the result.
CCseg* CBezSurf::PlaneSectionCseg(const CPlane& plane, const CVertex& p)
{
    const std::unique_ptr<CVertexArray> chain(PlaneSectionNearestChain(plane, p));
    if (!chain || nu < 1 || nv < 1) return nullptr;
    // intoPlane adds the missing distance along n: for the plane z = 2 a point (1, 1, 5) gets -3
    // and lands on (1, 1, 2).
    const CVektor n = Normalized(plane.normal);
    // The inner points come from the first control rows; moved along the
    // normal into the plane so that the contour lies in it (their view along
    // the normal is unchanged).
    const auto intoPlane = [&](const CVertex& q) { return q + n * Dot(n, plane.point - q); };
    CMatrix2D<CVertex> points(std::uint32_t(3 * nu + 1), 1);
    std::vector<bool> onCurve(std::size_t(nu + 1), false);
    for (int k = 0; k < chain->GetSize(); ++k) {
        const CVertex& q = (*chain)[k];
        if (!knotsU.IsAtKnot(q.x)) continue;
        const int o = std::clamp(knotsU.NearestBoundary(q.x), 0, nu);
        const int r = std::clamp(knotsV.FindSpan(q.y), 0, nv - 1);
        // Boundary o owns the joint at 3o and the inner points on both sides of it: with nu = 2, o
        // = 1 sets point 3, point 4 from patch column 1 and point 2 from column 0. If the chain
        // meets a boundary twice, the later crossing replaces the earlier one.
        points(std::uint32_t(3 * o), 0) = PointAt(SpanBoundaryU(o), q.y);
        onCurve[std::size_t(o)] = true;
        if (o < nu) {
            const CPatch& patch = Patch(o, r);
            if (patch.GetColumns() >= 2 && patch.GetRows() >= 1)
                points(std::uint32_t(3 * o + 1), 0) = intoPlane(patch.Point(1, 0));
        }
        if (o > 0) {
            const CPatch& patch = Patch(o - 1, r);
            if (patch.GetColumns() >= 2 && patch.GetRows() >= 1)
                points(std::uint32_t(3 * o - 1), 0) = intoPlane(patch.Point(patch.GetColumns() - 2, 0));
        }
    }
    // A chain that misses a patch boundary would leave a contour point at
    // the origin.
    if (std::find(onCurve.begin(), onCurve.end(), false) != onCurve.end()) return nullptr;
    return CCseg::FromControlGrid(points, nu, 3);
}
