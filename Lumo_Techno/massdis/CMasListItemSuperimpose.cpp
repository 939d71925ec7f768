// The superposition curve: the upper envelope of curves added to it.

#include "Lumo_Techno/massdis/CMasListItem.h"
#include "geometry/core/Line3D.h"
#include "geometry/core/SmallNumerics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The segment of a polyline that holds x, as two XY points; false when none does.
bool SegmentAt(const CPoint2DArray& p, double x, CVertex& a, CVertex& b)
{
    const int i = p.FindInterval(x);
    if (i < 0)
        return false;
    a = CVertex(p[i].x, p[i].y, 0.0);
    b = CVertex(p[i + 1].x, p[i + 1].y, 0.0);
    return true;
}

// Where the upper of two polylines changes between the previous sample and
// x, the two segments just before x cross.
bool CrossingBefore(const CPoint2DArray& p1, const CPoint2DArray& p2, double x, CPoint2D& crossing)
{
    CVertex a1, b1, a2, b2;
    const double probe = x - 1e-6;
    if (!SegmentAt(p1, probe, a1, b1) || !SegmentAt(p2, probe, a2, b2))
        return false;
    if (!SegmentsCross2D(a1, b1, a2, b2))
        return false;
    const CVertex c = IntersectLines2D(a1, b1, a2, b2);
    crossing = CPoint2D(c.x, c.y);
    return true;
}

// The upper envelope of two displayed curves, sampled at the x values of both.
std::vector<CPoint2D> UpperEnvelope(const CPoint2DArray& p1, const CPoint2DArray& p2)
{
    const double d1 = p1[0].x, b1 = p1[p1.GetSize() - 1].x;
    const double d2 = p2[0].x, b2 = p2[p2.GetSize() - 1].x;
    const double E = std::max(b1, b2);

    // The samples: every x of either curve, ascending, from the first start on.
    std::vector<double> xs;
    for (const CPoint2D& p : p1)
        xs.push_back(p.x);
    for (const CPoint2D& p : p2)
        xs.push_back(p.x);
    xs.push_back(E);
    std::erase_if(xs, [](double x) { return std::isnan(x); });
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    std::vector<CPoint2D> out;
    int g = 0; // the curve recorded last: 0 none, 1 this, 2 other
    bool bothSeen = false;
    double x = std::min(d1, d2);
    while (x <= E) {
        const double y1 = p1.InterpolateAt(x).y;
        const double y2 = p2.InterpolateAt(x).y;
        if (x < d1 || x > b1) {
            out.emplace_back(x, y2);
            g = 2;
        } else if (x < d2 || x > b2) {
            out.emplace_back(x, y1);
            g = 1;
        } else {
            const int h = y1 > y2 ? 1 : 2; // a tie goes to the other curve
            const double m = std::max(y1, y2);
            if (!bothSeen) {
                bothSeen = true;
                out.emplace_back(x, g == 1 ? y1 : y2);
                if (h != g)
                    out.emplace_back(x, m);
            } else if (h == g) {
                out.emplace_back(x, m);
            } else {
                CPoint2D crossing;
                if (CrossingBefore(p1, p2, x, crossing))
                    out.push_back(crossing);
                out.emplace_back(x, m);
            }
            g = h;
        }
        if (!(x < E))
            break;
        const auto next = std::upper_bound(xs.begin(), xs.end(), x);
        x = next == xs.end() ? E : *next;
    }
    return out;
}

} // namespace

void CMasListItem::Superimpose(const CMasListItem& other)
{
    CMasListItem source(other);
    // A hidden curve is computed on demand: the user chose it explicitly.
    source.UpdatePoints(true);
    if (source.GetComputedPoints().IsEmpty())
        return;
    UpdatePoints(true);

    std::vector<CPoint2D> recorded;
    if (m_computedPoints.IsEmpty())
        recorded = source.GetComputedPoints().Points(); // nothing to compare with yet
    else
        recorded = UpperEnvelope(m_computedPoints, source.GetComputedPoints());
    if (recorded.empty())
        return;

    if (std::fabs(recorded.front().x - m_header.initialX) >= 0.001)
        m_header.initialX = recorded.front().x;
    m_rawPoints = CPoint2DArray(std::move(recorded));
    InvalidateComputed();
}
