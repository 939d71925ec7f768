/*
 * Looks up curves in the project's list by mark, id or type, where the first match from the front
 * wins, or by distance from a diagram point. The selection has no field of its own: it is read
 * from the curves' headers, and a curve is marked through its SetHeader. The distance search is
 * not const, as it has the curves update their points first.
 */
#include "Lumo_Techno/massdis/CMasListArray.h"

#include <cfloat>
#include <cmath>

KS_IMPLEMENT_DYNCREATE(CMasListArray, CObject)

int CMasListArray::GetSelectedIndex() const
{
    for (int i = 0; i < GetSize(); ++i)
        if (m_items[static_cast<std::size_t>(i)].GetHeader().selected)
            return i;
    return -1;
}

int32_t CMasListArray::SelectCurve(int32_t index)
{
    const int previous = GetSelectedIndex();
    if (index != previous && index >= 0 && index < GetSize()) {
        CMasListItem& curve = m_items[static_cast<std::size_t>(index)];
        // SetHeader compares with the stored header to find what changed, so the mark is set on a
        // copy. Only the mark differs, so the computed points are kept.
        CMasListItemInfo header = curve.GetHeader();
        header.selected = true;
        curve.SetHeader(header);
    }
    return previous;
}

int CMasListArray::GetSelectedId() const
{
    const int i = GetSelectedIndex();
    return i < 0 ? 0 : m_items[static_cast<std::size_t>(i)].GetId();
}

int32_t CMasListArray::IndexOfId(int32_t curveId) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (m_items[static_cast<std::size_t>(i)].GetId() == curveId)
            return i;
    return -1;
}

int CMasListArray::IndexOfType(int32_t type) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (m_items[static_cast<std::size_t>(i)].GetType() == type)
            return i;
    return -1;
}

int CMasListArray::FindNearestCurve(double px, double py)
{
    double best = DBL_MAX;
    int result = -1;
    for (int index = 0; index < GetSize(); ++index) {
        CMasListItem& curve = m_items[static_cast<std::size_t>(index)];
        if (!curve.GetHeader().showcurve || curve.GetRawPoints().GetSize() < 2)
            continue;
        curve.UpdatePoints(false);
        const CPoint2DArray& pts = curve.GetComputedPoints();
        if (pts.IsEmpty())
            continue;
        BoundingBox box = pts.GetBoundingBox();
        if (box.IsEmpty())
            box = BoundingBox(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
        // The reach in y is 4 % of the larger y bound, not of the height: x from 0 to 200 and y
        // from 100 to 500 give 8 and 20.
        const double mx = 0.04 * (box.xmax - box.xmin);
        const double my = 0.04 * std::max(box.ymin, box.ymax);
        if (!(box.xmin - mx <= px && px <= box.xmax + mx && box.ymin - my <= py && py <= box.ymax + my))
            continue;
        const CVertex P(px, py, 0.0);
        for (int j = 1; j < pts.GetSize(); ++j) {
            const double x0 = pts[j - 1].x, y0 = pts[j - 1].y;
            const double x1 = pts[j].x, y1 = pts[j].y;
            // Place of the perpendicular's foot along the segment, 0 at its start and 1 at its
            // end: from (0, 0) to (10, 0) the point (4, 3) gives 40 / 100 = 0.4.
            const double t = ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) /
                             ((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
            // Also passes over a segment of zero length (t is NaN).
            if (!(t >= 0.0 && t <= 1.0))
                continue;
            // The foot of the perpendicular on the segment's line.
            const CVertex F(x0 + t * (x1 - x0), y0 + t * (y1 - y0), 0.0);
            const double d = (P.x - F.x) * (P.x - F.x) + (P.y - F.y) * (P.y - F.y);
            // d is a squared distance, enough for comparing. On a tie the curve found earlier
            // stays.
            if (d < best) {
                if (d == 0.0)
                    return index;
                if (std::fabs(F.x - px) < mx && std::fabs(F.y - py) < my) {
                    best = d;
                    result = index;
                }
            }
        }
    }
    return result;
}
