// The layers over the curves: name tags with leaders, labels, segment
// volume rows and the feedback of the target-curve sketch.

#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"

#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/DiagramColors.h"
#include "Lumo_Techno/massdis/diagram/DiagramTexts.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/ResourceCache.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// The point of the curve nearest to the knee of a tag, in pixels, among
// those right of the knee and inside the plot; none when no part of the
// curve lies there. A leader to it is short: it reaches its curve without
// running across the plot and the other curves.
std::optional<SPointF> NearestCurvePixel(const CPoint2DArray& pts, const CMassDisDiagram& d, SPointF knee,
                                         const SIntRect& plot)
{
    std::optional<SPointF> best;
    double bestDistance = 0.0;
    auto consider = [&](double x, double y) {
        if (x < knee.x - 0.5 || x > plot.right || y < plot.top || y > plot.bottom)
            return;
        const double distance = std::hypot(x - knee.x, y - knee.y);
        if (!best || distance < bestDistance) {
            best = SPointF{static_cast<float>(x), static_cast<float>(y)};
            bestDistance = distance;
        }
    };
    for (int i = 1; i < pts.GetSize(); ++i) {
        const double ax = d.ToPixelX(pts[i - 1].x), ay = d.ToPixelY(pts[i - 1].y);
        const double bx = d.ToPixelX(pts[i].x), by = d.ToPixelY(pts[i].y);
        const double dx = bx - ax, dy = by - ay;
        // The part of the piece right of the knee.
        double lo = 0.0, hi = 1.0;
        if (dx != 0.0) {
            const double atKnee = (knee.x - ax) / dx;
            if (dx > 0.0)
                lo = std::max(lo, atKnee);
            else
                hi = std::min(hi, atKnee);
        } else if (ax < knee.x) {
            continue;
        }
        if (lo > hi)
            continue;
        const double length2 = dx * dx + dy * dy;
        const double t = length2 > 0.0 ? ((knee.x - ax) * dx + (knee.y - ay) * dy) / length2 : 0.0;
        const double u = std::clamp(t, lo, hi);
        consider(ax + u * dx, ay + u * dy);
    }
    return best;
}

} // namespace

void CMassDisDiagram::DrawCurveTags(CGraphics2D& g, CMassenverteilung& md)
{
    m_tagBoxes.clear();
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
    const int baseY = m_plot.bottom - c * 2 * h - h;
    const CPen2D& thin = *GetCachedGdiplusPen(kDiagramBlack, 1, 0);
    const uint32_t tagColor = DiagramSetupColor(CT_MD_LABEL);

    int r = 0;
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
        // Each lower tag bends further right, so that its leader rises clear
        // of the tags above it.
        const int kneeX = boxRight + (4 + 3 * (r / (2 * h))) * d;
        const std::optional<SPointF> target = NearestCurvePixel(
            curve.GetComputedPoints(), *this, SPointF{static_cast<float>(kneeX), static_cast<float>(mid)}, m_plot);
        if (!target)
            continue;
        const SRectF tag{static_cast<float>(boxLeft), static_cast<float>(t), static_cast<float>(boxRight - boxLeft),
                         static_cast<float>(b - t)};
        DrawTextBox(g, curve.GetCaption(), tag, tagColor, m_font);
        Occupy(tag);
        m_tagBoxes.push_back({tag, curve.GetId()});
        g.DrawLine(thin, static_cast<float>(boxRight), static_cast<float>(mid), static_cast<float>(kneeX),
                   static_cast<float>(mid));
        g.DrawLine(thin, SPointF{static_cast<float>(kneeX), static_cast<float>(mid)}, *target);
        r += 2 * h;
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
            // A label stands where the user put it, drawn whatever it covers.
            DrawTextBox(g, label.text, box, labelColor, nullptr);
            Occupy(box);
            for (int i = 0; i < 20; i += 2)
                g.DrawLine(thin, segments[i], segments[i + 1]);
        }
    }
}

namespace {

// Whether a row of segment texts holds a volume: a plain number, or the
// volume before the share of a longer composite group ("12.3 : 45.6 %").
// A one-segment group's share ("45.6 %") and "--" are no volumes.
bool ShowsVolumes(const std::vector<std::string>& texts)
{
    return std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return !t.empty() && t != "--" && (t.find('%') == std::string::npos || t.find(':') != std::string::npos);
    });
}

} // namespace

void CMassDisDiagram::DrawSegmentVolumes(CGraphics2D& g, CMassenverteilung& md)
{
    const std::vector<double> v = md.GetDisplayedPositions();
    const int P = static_cast<int>(v.size());
    if (P < 1 || md.GetCurveCount() < 1 || m_plot.top <= m_rowsTop)
        return;
    const float h = static_cast<float>(m_lineHeight);
    const float rowStep = static_cast<float>(std::max(m_rowStep, m_lineHeight));
    float rowY = m_rowsTop + 0.2f * h;
    const CPen2D& thin = *GetCachedGdiplusPen(kDiagramBlack, 1, 0);
    SStringFormat centred;
    centred.align = ETextAlign::Center;
    SStringFormat unitFormat;
    unitFormat.align = ETextAlign::Far;
    const CFont2D& unitFont = *GetCachedFontVariant(*m_font, -1.0f, FONT_STYLE_BOLD);
    auto at = [&](int i) { return v[static_cast<size_t>(i)]; };
    // The rows stand in their strip above the plot; their units in the margin left of it.
    const SRectF strip{static_cast<float>(m_plot.left), static_cast<float>(m_rowsTop),
                       static_cast<float>(m_plot.right - m_plot.left), static_cast<float>(m_plot.top - m_rowsTop)};
    const SRectF margin{static_cast<float>(m_outer.left), static_cast<float>(m_rowsTop),
                        static_cast<float>(m_plot.left - m_outer.left), static_cast<float>(m_plot.top - m_rowsTop)};
    const float left = static_cast<float>(m_plot.left), right = static_cast<float>(m_plot.right);

    for (CMasListItem& curve : md.GetCurves()) {
        if (rowY + rowStep > m_plot.top)
            break;
        const CMasListItemInfo& info = curve.GetHeader();
        if (!info.showheader || !info.showcurve)
            continue;
        curve.UpdatePoints(false);
        if (curve.GetSegmentTexts().empty())
            continue;
        const std::vector<std::string>& texts = curve.GetSegmentTexts();
        const std::vector<int32_t>& states = curve.GetComposites();
        const int groups = curve.CountActiveComposites();
        const CSolidBrush& brush = *GetCachedSolidBrush(ARGBFromColorRef(info.color));
        // The volumes are in cm³: the row says so in the margin before it,
        // where it takes no section's place.
        if (ShowsVolumes(texts)) {
            g.SetClip(margin);
            DrawClearText(g, DiagramText(diagram_text::kUnitCm3), unitFont, brush,
                          SPointF{left - 0.5f * static_cast<float>(m_digitWidth), rowY}, unitFormat);
        }
        g.SetClip(strip);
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
            if (idx0 - 1 < 0 || idx0 - 1 >= static_cast<int>(texts.size()))
                continue;
            // Centred in its interval; where the interval meets an edge of
            // the plot (the first one starts at it) the text is moved in
            // to stand whole inside, as long as the interval shows there.
            const double a = ToPixelX(at(idx0 - 1)), b = ToPixelX(at(idx));
            if (std::max(a, b) <= left || std::min(a, b) >= right)
                continue;
            const std::string& text = texts[static_cast<size_t>(idx0) - 1];
            SRectF box = TextBox(g, text, *m_font, SPointF{static_cast<float>((a + b) / 2.0), rowY}, centred);
            if (box.w > right - left)
                continue;
            float shift = 0.0f;
            if (box.x < left)
                shift = left - box.x;
            else if (box.x + box.w > right)
                shift = right - (box.x + box.w);
            // A volume that would run into one written before it is left
            // out: with many stations only some intervals carry theirs.
            DrawClearText(g, text, *m_font, brush, SPointF{static_cast<float>((a + b) / 2.0) + shift, rowY}, centred,
                          static_cast<float>(m_digitWidth));
        }
        rowY += rowStep;
    }
    g.SetClip(SRectF{static_cast<float>(m_plot.left), static_cast<float>(m_plot.top),
                     static_cast<float>(m_plot.right - m_plot.left), static_cast<float>(m_plot.bottom - m_plot.top)});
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
