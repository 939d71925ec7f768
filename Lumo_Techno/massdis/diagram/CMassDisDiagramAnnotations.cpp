// The layers over the curves: name tags with leaders, labels, segment
// volume rows and the feedback of the target-curve sketch.

#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"

#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/DiagramColors.h"
#include "geometry/core/Line3D.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/ResourceCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Which side of the line through s with direction d the point lies on; on the line counts as positive.
bool OnPositiveSide(const CPoint2D& p, const CPoint2D& s, const CVektor& d)
{
    return (p.x - s.x) * d.y - (p.y - s.y) * d.x >= 0.0;
}

// Where the leader line first crosses the polyline; (0, 0) when it never does.
CPoint2D LeaderTarget(const CPoint2DArray& pts, const CPoint2D& s, const CVektor& dir)
{
    for (int i = 1; i < pts.GetSize(); ++i) {
        const CPoint2D& a = pts[i - 1];
        const CPoint2D& b = pts[i];
        if (OnPositiveSide(a, s, dir) == OnPositiveSide(b, s, dir))
            continue;
        const Line3D leader(CVertex(s.x, s.y, 0.0), dir);
        const Line3D piece(CVertex(a.x, a.y, 0.0), CVektor(b.x - a.x, b.y - a.y, 0.0));
        const CVertex hit = ClosestPointOfTwoLines(leader, piece, 2);
        return {hit.x, hit.y};
    }
    return {0.0, 0.0};
}

} // namespace

void CMassDisDiagram::DrawCurveTags(CGraphics2D& g, CMassenverteilung& md)
{
    const int d = m_digitWidth, h = m_lineHeight;
    int c = 0;
    float w = 0.0f;
    for (const CMasListItem& curve : md.GetCurves()) {
        const CMasListItemInfo& info = curve.GetHeader();
        if (!info.showheader || !info.showcurve)
            continue;
        const std::string caption = curve.GetCaption();
        if (caption.empty())
            continue;
        ++c;
        w = std::max(w, g.MeasureString(caption, *m_font).w);
    }
    if (c == 0)
        return;
    const int boxLeft = m_plot.left + 5 * d;
    const int boxRight = static_cast<int>(boxLeft + w + 2 * d);
    if (boxRight > m_plot.right)
        return;
    const int kneeX = boxRight + 4 * d;
    const int baseY = m_plot.bottom - c * 2 * h - h;
    const CPen2D& thin = *GetCachedGdiplusPen(kDiagramBlack, 1, 0);
    const uint32_t tagColor = DiagramSetupColor(CT_MD_LABEL);

    int k = 3, r = 0;
    for (CMasListItem& curve : md.GetCurves()) {
        curve.UpdatePoints(false);
        const CMasListItemInfo& info = curve.GetHeader();
        if (curve.GetComputedPoints().IsEmpty() || !info.showheader || !info.showcurve || curve.GetName().empty())
            continue;
        const int t = baseY + r;
        const int b = t + 4 * h / 3;
        if (t < m_plot.top || b > m_plot.bottom)
            return;
        const int mid = (t + b) / 2;
        const CPoint2D s{ToDiagramX(kneeX), ToDiagramY(mid)};
        const CPoint2D aim{m_xmin + k * 0.2 * (m_xmax - m_xmin), m_ymax};
        const CVektor dir = Normalized(CVektor(aim.x - s.x, aim.y - s.y, 0.0));
        const CPoint2D target = LeaderTarget(curve.GetComputedPoints(), s, dir);
        if (target.x == 0.0 && target.y == 0.0)
            continue;
        DrawTextBox(g, curve.GetCaption(),
                    SRectF{static_cast<float>(boxLeft), static_cast<float>(t), static_cast<float>(boxRight - boxLeft),
                           static_cast<float>(b - t)},
                    tagColor, m_font);
        g.DrawLine(thin, static_cast<float>(boxRight), static_cast<float>(mid), static_cast<float>(kneeX),
                   static_cast<float>(mid));
        g.DrawLine(thin, static_cast<float>(kneeX), static_cast<float>(mid), static_cast<float>(ToPixelX(target.x)),
                   static_cast<float>(ToPixelY(target.y)));
        r += 2 * h;
        ++k;
    }
}

void CMassDisDiagram::DrawLabels(CGraphics2D& g, CMassenverteilung& md)
{
    const CPen2D& thin = *GetCachedGdiplusPen(kDiagramBlack, 1, 0);
    const uint32_t labelColor = DiagramSetupColor(CT_MD_LABEL);
    for (CMasListItem& curve : md.GetCurves()) {
        const CMasListItemInfo& info = curve.GetHeader();
        if (!info.showcurve)
            continue;
        curve.UpdatePoints(false);
        if (curve.GetComputedPoints().IsEmpty())
            continue;
        const CPoint2DArray& raw = curve.GetRawPoints();
        double s = raw.IsEmpty() ? 0.0 : info.initialX - raw[0].x;
        if (info.selected)
            s += info.pendingShift;
        for (SMassDisLabel label : curve.GetLabels()) {
            label.pointA.x += s;
            label.pointB.x += s;
            SRectF box = g.MeasureString(label.text, *m_font);
            SPointF segments[20];
            label.Layout(ToPixelXInt(label.pointA.x), ToPixelYInt(label.pointA.y), ToPixelXInt(label.pointB.x),
                         ToPixelYInt(label.pointB.y), box, segments);
            DrawTextBox(g, label.text, box, labelColor, nullptr);
            for (int i = 0; i < 20; i += 2)
                g.DrawLine(thin, segments[i], segments[i + 1]);
        }
    }
}

void CMassDisDiagram::DrawSegmentVolumes(CGraphics2D& g, CMassenverteilung& md)
{
    const std::vector<double> v = md.GetDisplayedPositions();
    const int P = static_cast<int>(v.size());
    if (P < 1 || md.GetCurveCount() < 1)
        return;
    const float h = static_cast<float>(m_lineHeight);
    float rowY = m_plot.top + 0.2f * h;
    const CPen2D& thin = *GetCachedGdiplusPen(kDiagramBlack, 1, 0);
    SStringFormat centred;
    centred.align = ETextAlign::Center;
    auto at = [&](int i) { return v[static_cast<size_t>(i)]; };

    for (CMasListItem& curve : md.GetCurves()) {
        if (rowY + h > m_plot.bottom)
            return;
        const CMasListItemInfo& info = curve.GetHeader();
        if (!info.showheader || !info.showcurve)
            continue;
        if (curve.GetSegmentTexts().empty()) {
            curve.UpdatePoints(false);
            if (curve.GetSegmentTexts().empty())
                continue;
        }
        const std::vector<std::string>& texts = curve.GetSegmentTexts();
        const std::vector<int32_t>& states = curve.GetComposites();
        const int groups = curve.CountActiveComposites();
        const CSolidBrush& brush = *GetCachedSolidBrush(ARGBFromColorRef(info.color));
        // Group j starts at the j-th state 1 and runs over the 2s after it;
        // false when there is no such group.
        auto group = [&](int jj, int& l, int& e) {
            l = -1;
            for (int s = 0, seen = 0; s < static_cast<int>(states.size()); ++s)
                if (states[static_cast<size_t>(s)] == 1 && seen++ == jj) {
                    l = s;
                    break;
                }
            e = l;
            while (l >= 0 && e + 1 < static_cast<int>(states.size()) && states[static_cast<size_t>(e) + 1] == 2)
                ++e;
            return l >= 0;
        };
        int j = 0;
        for (int idx = 1; idx < P; ++idx) {
            const int idx0 = idx;
            int l = -1, e = -1;
            // A group must lie between two displayed positions; one that does not is passed over.
            while (j < groups && group(j, l, e) && (l < 1 || e >= P))
                ++j;
            if (j < groups && l >= 1 && e < P && idx == l) {
                const float x0 = static_cast<float>(ToPixelX(at(l - 1)) + 1.0);
                const float x1 = static_cast<float>(ToPixelX(at(e)) - 1.0);
                g.DrawRectangle(thin, SRectF{x0, rowY - 1.0f, x1 - x0, h});
                idx = e;
                ++j;
            }
            if (idx0 - 1 >= 0 && idx0 - 1 < static_cast<int>(texts.size())) {
                const double x = ToPixelX((at(idx0 - 1) + at(idx)) / 2.0);
                if (x > m_plot.left && x < m_plot.right)
                    g.DrawString(texts[static_cast<size_t>(idx0) - 1], *m_font, brush,
                                 SPointF{static_cast<float>(x), rowY}, centred);
            }
        }
        rowY += h;
    }
}

void CMassDisDiagram::DrawSketchFeedback(CGraphics2D& g)
{
    if (m_activeTool != TOOL_SKETCH_TARGET)
        return;
    const float gx = static_cast<float>(ToPixelX(m_current.x));
    const float fy = static_cast<float>(ToPixelY(m_current.y));
    if (m_pickedCurveId >= 0) {
        const bool refused = m_current.x < m_anchor.x + 3.0 || m_current.y < 10.0;
        const CPen2D& pen =
            refused ? *GetCachedGdiplusPen(kDiagramRefused, 8, 0) : *GetCachedGdiplusPen(kDiagramBlack, 1, 0);
        g.DrawLine(pen, static_cast<float>(ToPixelX(m_anchor.x)), static_cast<float>(ToPixelY(m_anchor.y)), gx, fy);
    }
    const CPen2D& cross = *GetCachedGdiplusPen(kDiagramCrosshair, 1, 0);
    g.DrawLine(cross, static_cast<float>(m_plot.left), fy, static_cast<float>(m_plot.right), fy);
    g.DrawLine(cross, gx, static_cast<float>(m_plot.top), gx, static_cast<float>(m_plot.bottom));
}
