/*
 * Keeps a piecewise linear curve as a list of 2D points and answers questions on it: the value at
 * an x, the crossing nearest a point, a volume of revolution. FindInterval is the base of
 * InterpolateAt and InsertPointAt, and its binary search needs the points in ascending x, which
 * nothing here sorts or tests. GetBoundingBox gives the crossing and volume code their early
 * exits. RotationVolume turns the curve into a polygon and cuts it with ClipPolygonToRect, which
 * feeds points through four chained stages.
 */
#include "geometry/core/CPoint2DArray.h"

#include "geometry/core/CRectClipStage.h"

#include "geometry/core/CVertexArray.h"
#include "platform/CObjectArchive.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(CPoint2DArray, CObject)

CPoint2DArray::CPoint2DArray(const CVertexArray& points)
{
    m_points.reserve(points.size());
    for (const CVertex& p : points) m_points.emplace_back(p.x, p.y);
}

// Returns the index i of the segment from point i to i + 1 that holds x, or -1 when x is on or
// beyond an end. With x values 0, 1, 3, 6 and x = 2, mid = 1 moves lo to 1, mid = 2 moves hi to 2,
// and 1 is returned.
int CPoint2DArray::FindInterval(double x) const
{
    const int n = GetSize();
    // Two points at least: NaN passes the end tests and must not reach i + 1.
    if (n < 2 || x <= m_points[0].x || x >= m_points[n - 1].x) return -1;
    int lo = 0, hi = n - 1;
    int mid = hi / 2;
    for (;;) {
        const double xm = m_points[mid].x;
        if (x == xm) return mid;
        if (xm <= x)
            lo = mid;
        else
            hi = mid;
        if (hi - lo < 2) return lo;
        mid = (hi + lo) / 2;
    }
}

// Outside the curve the y of the nearer end is held while x is kept as asked. The -1 of
// FindInterval also covers x exactly on an end, which gives that end's y.
CPoint2D CPoint2DArray::InterpolateAt(double x) const
{
    const int i = FindInterval(x);
    if (i < 0) {
        if (m_points.empty()) return {x, 0.0};
        if (x <= m_points.front().x) return {x, m_points.front().y};
        return {x, m_points.back().y};
    }
    const CPoint2D& a = m_points[i];
    const CPoint2D& b = m_points[i + 1];
    // Equal x would divide by zero, and equal y needs no blend; both cases take a.y.
    if (a.y != b.y && a.x != b.x) {
        const double t = (x - a.x) / (b.x - a.x);
        return {x, a.y * (1.0 - t) + b.y * t};
    }
    return {x, a.y};
}

// Adds a point on the curve without changing its shape. An x on or beyond an end adds nothing,
// while the x of an inner point adds a second copy after it.
void CPoint2DArray::InsertPointAt(double x)
{
    const int i = FindInterval(x);
    if (i < 0) return;
    const CPoint2D p = InterpolateAt(x);
    m_points.insert(m_points.begin() + i + 1, p);
}

BoundingBox CPoint2DArray::GetBoundingBox() const
{
    BoundingBox box;
    for (const CPoint2D& p : m_points) {
        box.xmin = std::min(box.xmin, p.x);
        box.xmax = std::max(box.xmax, p.x);
        box.ymin = std::min(box.ymin, p.y);
        box.ymax = std::max(box.ymax, p.y);
    }
    if (!m_points.empty()) box.zmin = box.zmax = 0.0;
    return box;
}

// Looks for the place nearest P.x where the curve meets the height P.y; x = 0 is returned when P
// is outside the box or there are fewer than two points. For the segment (0,0) to (4,8) and P =
// (3,2), t = 2/8 and the crossing is x = 1.
CPoint2D CPoint2DArray::NearestCrossingAtY(const CPoint2D& P) const
{
    const CPoint2D none{0.0, P.y};
    if (m_points.empty()) return none;
    BoundingBox box = GetBoundingBox();
    if (box.IsEmpty()) box = BoundingBox(0, 0, 0, 0, 0, 0);
    if (P.x < box.xmin || P.x > box.xmax || P.y < box.ymin || P.y > box.ymax) return none;
    if (m_points.size() == 1) return none;

    double bestDist = DBL_MAX;
    double bestX = 0.0;
    auto offer = [&](double x) {
        const double d = std::fabs(x - P.x);
        // The strict comparison keeps the first of two equally near crossings.
        if (d < bestDist) {
            bestDist = d;
            bestX = x;
        }
    };
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const CPoint2D& a = m_points[i - 1];
        const CPoint2D& b = m_points[i];
        const double d1 = a.y - P.y;
        const double d2 = b.y - P.y;
        const double prod = d1 * d2;
        // A positive product means both ends lie on the same side of the height, so the segment
        // cannot meet it.
        if (prod > 0.0) continue;
        if (prod < 0.0) {
            if (a.x == b.x) {
                offer(a.x);
            } else {
                const double t = (P.y - a.y) / (b.y - a.y);
                offer(a.x * (1.0 - t) + b.x * t);
            }
        } else if (d2 == 0.0 && d1 != 0.0) {
            offer(b.x);
        } else if (d1 == 0.0 && d2 != 0.0) {
            offer(a.x);
        } else if (d1 == 0.0 && d2 == 0.0) {
            // A horizontal segment on the line: P itself when it lies on it.
            if (P.x > std::min(a.x, b.x) && P.x < std::max(a.x, b.x)) return P;
            offer(std::fabs(b.x - P.x) < std::fabs(a.x - P.x) ? b.x : a.x);
        }
    }
    return {bestX, P.y};
}

// Volume swept about the y axis, x being the radius, for the part between a and b, given in either
// order. Each edge adds a cone frustum signed by its direction: an edge from (2,3) down to (2,0)
// gives 12 * 3 = 36, times pi/3 is 12 pi, the cylinder.
double CPoint2DArray::RotationVolume(double a, double b) const
{
    const BoundingBox box = GetBoundingBox();
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double yLow = box.ymax < 0.0 ? box.ymax : 0.0;
    const double yHigh = box.ymax < 0.0 ? 0.0 : box.ymax;
    if (lo >= box.xmax || hi <= box.xmin || yLow >= box.ymax || yHigh <= box.ymin) return 0.0;

    CVertexArray polygon;
    polygon.Reserve(m_points.size() + 2);
    polygon.Add(CVertex());
    for (const CPoint2D& p : m_points) polygon.Add(CVertex(p.x, p.y, 0.0));
    polygon.Add(CVertex());
    ClipPolygonToRect(BoundingRect(lo, hi, yLow, yHigh), polygon);

    double sum = 0.0;
    const std::vector<CVertex>& q = polygon.Points();
    for (std::size_t i = 0; i + 1 < q.size(); ++i) {
        const double x0 = q[i].x, y0 = q[i].y, x1 = q[i + 1].x, y1 = q[i + 1].y;
        if (y0 != y1) sum += (x0 * x0 + x0 * x1 + x1 * x1) * (y0 - y1);
    }
    return std::numbers::pi / 3.0 * sum;
}

void CPoint2DArray::SimplifyAreaProfile()
{
    const std::size_t n = m_points.size();
    if (n < 3) return;
    constexpr double kLevel = 0.003490658503988659;  // 0.2 degree
    constexpr double kStraight = 0.008726646259971648;  // 0.5 degree
    constexpr double pi = std::numbers::pi;

    // Work on radii of the circles of those areas. A negative area (noise of
    // a filtered curve) keeps its sign through the round trip instead of
    // turning into NaN.
    for (CPoint2D& p : m_points) p.y = std::copysign(std::sqrt(std::fabs(p.y) / pi), p.y);

    // Goes forward on already changed values, so a raised point is the start of the next test. A
    // step from radius 10 to 13 over length 1000 is about 0.17 degree, and both become 13.
    for (std::size_t i = 1; i < n; ++i) {
        CPoint2D& a = m_points[i - 1];
        CPoint2D& b = m_points[i];
        const CVektor dir(b.x - a.x, b.y - a.y, 0.0);
        if (CVertex::AngleTo(dir, kAxisX) < kLevel) a.y = b.y = std::max(a.y, b.y);
    }

    // Drops the middle of three nearly collinear points. Walking from the end keeps the lower
    // indices valid after an erase, and the next test uses the merged segment.
    for (std::size_t k = n - 2; k-- > 0;) {
        if (k + 2 >= m_points.size()) continue;
        const CPoint2D& p0 = m_points[k];
        const CPoint2D& p1 = m_points[k + 1];
        const CPoint2D& p2 = m_points[k + 2];
        const CVektor u(p0.x - p1.x, p0.y - p1.y, 0.0);
        const CVektor v(p1.x - p2.x, p1.y - p2.y, 0.0);
        if (CVertex::AngleTo(u, v) < kStraight) m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    }

    for (CPoint2D& p : m_points) p.y = std::copysign(pi * p.y * p.y, p.y);
}

void CPoint2DArray::Serialize(CObjectArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_points.size()) << std::int32_t(1);
        for (const CPoint2D& p : m_points) ar << p.x << p.y;
        return;
    }
    std::int32_t n = 0, one = 0;
    ar >> n >> one;
    // A point takes 16 bytes, two doubles. Testing the count before the vector is sized stops a
    // damaged count from causing a huge allocation; 100 bytes left admit at most 6 points.
    if (n < 0 || static_cast<std::size_t>(n) > ar.Remaining() / 16)
        throw CObjectArchiveException("2D point curve: point count does not fit the data left");
    // Reads into a local list, so an exception midway leaves the old curve in place.
    std::vector<CPoint2D> read(static_cast<std::size_t>(n));
    for (CPoint2D& p : read) ar >> p.x >> p.y;
    m_points = std::move(read);
}

// --- polygon clipping ------------------------------------------------------------

bool ClipPolygonToRect(const BoundingRect& rect, CVertexArray& polygon)
{
    if (polygon.IsEmpty()) return false;
    // A closed polygon is fed without its repeated last point and closed again after clipping,
    // since the cut may have removed the old start.
    const bool closed = polygon.EndGap() < 1e-6;
    std::vector<CVertex> out;
    // Each stage points to the next, so they are built last to first; points enter at xMax and
    // pass yMax, xMin and yMin before reaching out.
    CRectClipStage yMin(CRectClipStage::MinY, rect.ymin, &out);
    CRectClipStage xMin(CRectClipStage::MinX, rect.xmin, &yMin);
    CRectClipStage yMax(CRectClipStage::MaxY, rect.ymax, &xMin);
    CRectClipStage xMax(CRectClipStage::MaxX, rect.xmax, &yMax);

    const std::vector<CVertex>& pts = polygon.Points();
    const std::size_t fed = closed && pts.size() > 1 ? pts.size() - 1 : pts.size();
    for (std::size_t i = 0; i < fed; ++i) xMax.ClipMaxX(pts[i]);
    // A false result here leaves the polygon as it came in, whereas a clip that keeps no points
    // empties it before returning false.
    if (!xMax.Flush()) return false;
    polygon.Points() = std::move(out);
    if (polygon.IsEmpty()) return false;
    if (closed && polygon.EndGap() >= 1e-6) polygon.Add(polygon.First());
    return true;
}
