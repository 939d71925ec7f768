#include "geometry/core/CEdge.h"

#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/core/ChainForms.h"
#include "geometry/core/ConstructionPoints.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>

KS_IMPLEMENT_DYNCREATE(CEdge, CGeo)

namespace {

std::atomic<LineToNurbsFn> g_lineToNurbs{nullptr};

// y of the line through the segment at x (the caller excludes vertical
// segments).
double LineYAt(const CVertex& s, const CVertex& e, double x)
{
    return s.y + (x - s.x) * (e.y - s.y) / (e.x - s.x);
}

// Clipped x range [a', b'] of the segment, false when the limits do not
// overlap it or the segment is vertical (it then contributes nothing).
bool ClipXRange(const CVertex& s, const CVertex& e, double a, double b, double& ca, double& cb)
{
    const double lo = std::min(s.x, e.x);
    const double hi = std::max(s.x, e.x);
    if (!(b > lo && a < hi) || !(std::fabs(e.x - s.x) > 1e-10))
        return false;
    ca = std::max(lo, a);
    cb = std::min(hi, b);
    return true;
}

}  // namespace

void SetLineToNurbsConverter(LineToNurbsFn fn)
{
    g_lineToNurbs.store(fn);
}

void CEdge::Transform(const CTransform& t)
{
    DeleteWireframe();
    TransformPoint(start, t);
    TransformPoint(end, t);
}

void CEdge::GenWireframe()
{
    DeleteWireframe();
    const CVertex ends[2] = {start, end};
    AddAttachment(BuildPolylineWireframe(ends, 2));
}

void CEdge::Reverse()
{
    std::swap(start, end);
}

double CEdge::AreaIntegral(double a, double b) const
{
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<double>::quiet_NaN();
    double ca = 0.0, cb = 0.0;
    if (!ClipXRange(start, end, a, b, ca, cb))
        return 0.0;
    const double ya = LineYAt(start, end, ca);
    const double yb = LineYAt(start, end, cb);
    return (ya + yb) * 0.5 * (cb - ca);
}

double CEdge::AreaIntegral() const
{
    return (end.x - start.x) * 0.5 * (end.y + start.y);
}

double CEdge::VolumeIntegral(double a, double b) const
{
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<double>::quiet_NaN();
    double ca = 0.0, cb = 0.0;
    if (!ClipXRange(start, end, a, b, ca, cb))
        return 0.0;
    const double ya = LineYAt(start, end, ca);
    const double yb = LineYAt(start, end, cb);
    return M_PI * (cb - ca) * (ya * ya + ya * yb + yb * yb) / 3.0;
}

double CEdge::VolumeIntegral() const
{
    return M_PI * (end.x - start.x) * (start.y * start.y + start.y * end.y + end.y * end.y) / 3.0;
}

CVertex CEdge::GetCenter() const
{
    return LerpPoint(start, end, 0.5);
}

CVertex CEdge::PointAt(double t) const
{
    return LerpPoint(start, end, t);
}

void CEdge::TrimStart(double t)
{
    start = PointAt(t);
}

void CEdge::TrimEnd(double t)
{
    end = PointAt(t);
}

BoundingBox CEdge::GetBoundingBox() const
{
    return BoundingBox::FromTwoPoints(start, end);
}

bool CEdge::IsHitByChord(const CGeo* curve) const
{
    if (!curve)
        return false;
    BoundingRect rect;
    rect.Grow(start);
    rect.Grow(end);
    if (!IntersectsChord(rect, curve))
        return false;
    if (RayIntersectParam(Line3D(curve->GetStartPoint(), curve->GetStartTangent())) < 0.0)
        return false;
    return curve->RayIntersectParam(Line3D(start, end - start)) >= 0.0;
}

// The straight chain with the edge's colour, as its chain form (ToCseg).
CGeo* CEdge::ToBezier(double) const
{
    const auto line = GetChainForms().line;
    if (!line)
        return nullptr;
    CGeo* chain = line(start, end);
    chain->SetColor(GetColor());
    return chain;
}

CGeo* CEdge::ToNurbs() const
{
    const LineToNurbsFn fn = g_lineToNurbs.load();
    return fn ? fn(*this) : nullptr;
}

double CEdge::ParamOfPoint(const CVertex& p) const
{
    const CVektor d = end - start;
    const double dd = d.SquaredLength();
    // A point-like edge has only its start to offer.
    if (!(dd > 0.0))
        return 0.0;
    return Dot(p - start, d) / dd;
}

double CEdge::GetLength() const
{
    return Distance(start, end);
}

double CEdge::GetMinY() const
{
    return std::min(start.y, end.y);
}

double CEdge::GetMaxY() const
{
    return std::max(start.y, end.y);
}

double CEdge::MaxDistanceToLine(const Line3D& line) const
{
    return std::max(DistancePointToLine(line, start), DistancePointToLine(line, end));
}

double CEdge::DistanceTo(const CVertex& p) const
{
    return Cross(p - start, Normalized(end - start)).Length();
}

double CEdge::PlaneIntersectParam(const CPlane& plane) const
{
    double ds = Dot(start - plane.point, plane.normal);
    double de = Dot(end - plane.point, plane.normal);
    if (std::fabs(ds) < 1e-9)
        ds = 0.0;
    if (std::fabs(de) < 1e-9)
        de = 0.0;
    const double side = ds * de;
    if (side > 0.0)
        return -1.0;
    if (side < 0.0)
        return ds / Dot(start - end, plane.normal);
    return ds == 0.0 ? 0.0 : 1.0;
}

double CEdge::RayIntersectParam(const Line3D& ray) const
{
    const CVertex& p = ray.point;
    const CVektor& u = ray.dir;
    const bool sideS = u.y * (start.x - p.x) - u.x * (start.y - p.y) > 0.0;
    const bool sideE = u.y * (end.x - p.x) - u.x * (end.y - p.y) > 0.0;
    if (sideS != sideE) {
        const CVertex x = ClosestPointOfTwoLines(Line3D(start, end - start), ray, 0);
        if (Dot(x - p, u) < 0.0)
            return -1.0;
        return std::clamp(ParamOfPoint(x), 0.0, 1.0);
    }
    // Both ends on one side or on the ray's line: only an end lying on the
    // ray counts, the nearer one ahead of the ray's start winning.
    double result = -1.0;
    double best = DBL_MAX;
    if (Cross(start - p, u).Length() < 1e-6) {
        const double f = Dot(start - p, u);
        if (f >= 0.0) {
            result = 0.0;
            best = f;
        }
    }
    if (Cross(end - p, u).Length() < 1e-6) {
        const double v = Dot(end - p, u);
        if (v >= 0.0 && v < best)
            result = 1.0;
    }
    return result;
}

double CEdge::MatchCost(const CGeo* curve) const
{
    if (!curve)
        return 0.0;
    double cost = 0.0;
    if (curve->IsEdge()) {
        const CVektor t1 = end - start;
        const CVektor t2 = curve->GetStartTangent();
        const double l1 = std::hypot(t1.x, t1.y);
        const double l2 = std::hypot(t2.x, t2.y);
        cost = (1.0 - Dot(t1, t2) / (l1 * l2)) * (l1 + l2) / 2.0;
    } else if (curve->IsCircle()) {
        cost = curve->MatchCost(this);
    }
    // Negative costs count as a perfect match; so does the undefined cost of
    // a line without extent in XY (no direction to compare).
    return cost > 0.0 ? cost : 0.0;
}

CVertexArray* CEdge::ToPolyline(int count, double, double maxLength) const
{
    // More points than this are no polyline for display or export; the cap
    // also keeps a tiny max length from asking for unbounded memory.
    constexpr double kMaxSteps = 1 << 20;
    int n = std::max(count, 1);
    if (maxLength > 0.0 && maxLength < 1000.0) {
        const double steps = std::min(GetLength() / maxLength, kMaxSteps);
        if (steps >= 0.0)
            n = std::max(n, static_cast<int>(steps) + 1);
    }
    n = std::min(n, static_cast<int>(kMaxSteps));
    auto* out = new CVertexArray();
    out->Reserve(static_cast<std::size_t>(n) + 1);
    out->Add(start);
    for (int i = 1; i < n; ++i)
        out->Add(LerpPoint(start, end, static_cast<double>(i) / n));
    out->Add(end);
    return out;
}
