#pragma once
// What a page of the drawing sheet puts on paper, as a roll-pass designer
// reads it: the straight pieces of every drawn line and the box of every
// text, in page millimetres (y down), and the checks made on them: no text
// on a line or on another text, everything inside the frame, and how much of
// the frame the drawings fill.
//
// Lines are the drawn wireframes of each widget's geometry and of its
// dimensions' items; a text's box is as tall as the face's line of text
// (ascent 0.905, descent 0.212 of the height) and as wide as the dimension
// texts are measured, turned with the text.

#include "drawing/dimension/CBem.h"
#include "drawing/dimension/CBemGde.h"
#include "drawing/dimension/DimensionTextMeasure.h"
#include "drawing/sheet/C2DTemplate.h"
#include "drawing/sheet/C2DTemplateContainer.h"
#include "drawing/templates/CSchablone.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/mesh/CWireframe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sheetink {

struct SPoint {
    double x = 0.0, y = 0.0;
};

struct SInkLine {
    SPoint a, b;
    bool sheetPart = false;
    int drawing = -1; // index of its widget on the page
};

struct SInkText {
    std::string text;
    std::array<SPoint, 4> corners; // a turned rectangle, in order round it
    bool sheetPart = false;
    int drawing = -1; // index of its widget on the page
};

struct SPageInk {
    std::vector<SInkLine> lines;
    std::vector<SInkText> texts;
    // The page boxes of the drawings (not the sheet parts), margins left out.
    std::vector<BoundingBox2D> drawings;
};

inline BoundingBox2D BoxOf(const SInkText& t)
{
    BoundingBox2D b;
    for (const SPoint& p : t.corners)
        b.Add(p.x, p.y);
    return b;
}

namespace detail {

inline void CollectLines(CGeo& geo, const std::function<SPoint(double, double)>& toPage, bool sheetPart,
                         std::vector<SInkLine>& out)
{
    if (geo.IsGroup()) {
        for (CGeo* m : static_cast<CGroupArray&>(geo).GetMembers())
            if (m)
                CollectLines(*m, toPage, sheetPart, out);
        return;
    }
    if (!geo.IsVisible())
        return;
    if (const CDrawAttachment* style = geo.GetAttachment<CDrawAttachment>())
        if (style->m_nLineType == 0 && style->m_nDisplayKind != 2)
            return;
    const CWireframe* made = geo.GetOrGenWireframe();
    if (!made)
        return;
    const CWireframe& w = *made;
    std::size_t first = 0;
    for (int count : w.stripCounts) {
        for (int k = 1; k < count && first + static_cast<std::size_t>(k) < w.points.size(); ++k) {
            const auto& p = w.points[first + static_cast<std::size_t>(k) - 1];
            const auto& q = w.points[first + static_cast<std::size_t>(k)];
            out.push_back({toPage(p[0], p[1]), toPage(q[0], q[1]), sheetPart});
        }
        first += static_cast<std::size_t>(std::max(count, 0));
    }
}

// Whether the segment runs through the inside of the convex quad (deeper than the tolerance).
inline bool Crosses(const SInkLine& l, const std::array<SPoint, 4>& q, double tolerance)
{
    // Clip the segment against the four edges' inner half-planes, each moved in by the tolerance.
    double t0 = 0.0, t1 = 1.0;
    const double dx = l.b.x - l.a.x, dy = l.b.y - l.a.y;
    // The quad's orientation decides which side is inside.
    double area = 0.0;
    for (int i = 0; i < 4; ++i) {
        const SPoint& p = q[static_cast<std::size_t>(i)];
        const SPoint& r = q[static_cast<std::size_t>((i + 1) % 4)];
        area += p.x * r.y - r.x * p.y;
    }
    const double sign = area >= 0.0 ? 1.0 : -1.0;
    for (int i = 0; i < 4; ++i) {
        const SPoint& p = q[static_cast<std::size_t>(i)];
        const SPoint& r = q[static_cast<std::size_t>((i + 1) % 4)];
        const double ex = r.x - p.x, ey = r.y - p.y;
        const double len = std::hypot(ex, ey);
        if (len == 0.0)
            return false;
        // Inside: sign * cross(e, x - p) > tolerance * len.
        const double f0 = sign * (ex * (l.a.y - p.y) - ey * (l.a.x - p.x)) - tolerance * len;
        const double df = sign * (ex * dy - ey * dx);
        if (df == 0.0) {
            if (f0 <= 0.0)
                return false;
            continue;
        }
        const double t = -f0 / df;
        if (df > 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 >= t1)
            return false;
    }
    return t0 < t1;
}

} // namespace detail

// The ink of the page as the sheet lays it out (after a layout).
inline SPageInk PageInk(const C2DTemplateContainer& sheet, uint32_t page)
{
    SPageInk ink;
    int index = 0;
    for (const TemplatePageEntry& e : sheet.GetPage(page)) {
        auto* widget = dynamic_cast<C2DTemplate*>(e.widget);
        if (!widget)
            continue;
        const bool sheetPart = C2DTemplateContainer::IsSheetPart(e.kind);
        const BoundingBox2D b = widget->GetTemplateBounds();
        if (b.IsEmpty())
            continue;
        const double left = widget->m_position.x + widget->m_marginLeft;
        const double top = widget->m_position.y + widget->m_marginTop;
        const auto toPage = [&](double x, double y) { return SPoint{left + x - b.xmin, top + b.ymax - y}; };
        if (!sheetPart)
            ink.drawings.push_back({left, left + b.Width(), top, top + b.Height()});
        CSchablone& t = widget->GetTemplate();
        const std::size_t firstLine = ink.lines.size();
        if (t.geometry)
            detail::CollectLines(*t.geometry, toPage, sheetPart, ink.lines);
        for (const auto& d : t.annotations) {
            if (!d || !d->visible)
                continue;
            for (const auto& item : d->items) {
                if (!item)
                    continue;
                if (item->geometry)
                    detail::CollectLines(*item->geometry, toPage, sheetPart, ink.lines);
                if (item->style.itemType != BEM_ITEM_TEXT || item->GetDisplayText().empty())
                    continue;
                const double h = item->style.textHeight;
                const double w = MeasureDimensionText(item->GetDisplayText(), h);
                double x0 = 0.0, y0 = 0.0;
                switch (item->style.textAlign & BEM_TA_HORZ_MASK) {
                case BEM_TA_CENTER: x0 = -w / 2.0; break;
                case BEM_TA_RIGHT: x0 = -w; break;
                default: break;
                }
                switch (item->style.textAlign & BEM_TA_VERT_MASK) {
                case BEM_TA_BASELINE: y0 = -0.212 * h; break;
                case BEM_TA_BOTTOM: y0 = 0.0; break;
                default: y0 = -1.117 * h; break;
                }
                const double c = std::cos(item->style.textAngle), s = std::sin(item->style.textAngle);
                SInkText text;
                text.text = item->GetDisplayText();
                text.sheetPart = sheetPart;
                text.drawing = sheetPart ? -1 : index;
                const double xs[4] = {x0, x0 + w, x0 + w, x0};
                const double ys[4] = {y0, y0, y0 + 1.117 * h, y0 + 1.117 * h};
                for (int k = 0; k < 4; ++k)
                    text.corners[static_cast<std::size_t>(k)] =
                        toPage(item->p1.x + c * xs[k] - s * ys[k], item->p1.y + s * xs[k] + c * ys[k]);
                ink.texts.push_back(std::move(text));
            }
        }
        for (std::size_t k = firstLine; k < ink.lines.size(); ++k)
            ink.lines[k].drawing = sheetPart ? -1 : index;
        if (!sheetPart)
            ++index;
    }
    return ink;
}

// Every text that a line runs through or that lies on another text, one line each.
inline std::vector<std::string> Clashes(const SPageInk& ink, double tolerance = 0.02)
{
    std::vector<std::string> found;
    auto name = [](const SInkText& t) {
        const BoundingBox2D b = BoxOf(t);
        std::ostringstream s;
        s << '"' << t.text << "\" of drawing " << t.drawing << " at " << b.xmin << "," << b.ymin;
        return s.str();
    };
    for (std::size_t i = 0; i < ink.texts.size(); ++i) {
        const SInkText& t = ink.texts[i];
        const BoundingBox2D tb = BoxOf(t);
        for (const SInkLine& l : ink.lines) {
            if (std::max(l.a.x, l.b.x) < tb.xmin || std::min(l.a.x, l.b.x) > tb.xmax ||
                std::max(l.a.y, l.b.y) < tb.ymin || std::min(l.a.y, l.b.y) > tb.ymax)
                continue;
            if (detail::Crosses(l, t.corners, tolerance)) {
                std::ostringstream s;
                s << name(t) << " crossed by a line of drawing " << l.drawing << " from " << l.a.x << "," << l.a.y << " to " << l.b.x << ","
                  << l.b.y;
                found.push_back(s.str());
                break;
            }
        }
        // Texts by the upright boxes round them, as a PDF gives its words.
        for (std::size_t j = i + 1; j < ink.texts.size(); ++j) {
            const BoundingBox2D ob = BoxOf(ink.texts[j]);
            if (tb.xmin < ob.xmax - tolerance && ob.xmin < tb.xmax - tolerance && tb.ymin < ob.ymax - tolerance &&
                ob.ymin < tb.ymax - tolerance)
                found.push_back(name(t) + " on " + name(ink.texts[j]));
        }
    }
    return found;
}

// The drawings' lines and texts that reach outside the box, one line each.
inline std::vector<std::string> Outside(const SPageInk& ink, const BoundingBox2D& box, double tolerance = 1e-6)
{
    std::vector<std::string> found;
    auto in = [&](const SPoint& p) {
        return p.x >= box.xmin - tolerance && p.x <= box.xmax + tolerance && p.y >= box.ymin - tolerance &&
               p.y <= box.ymax + tolerance;
    };
    for (const SInkLine& l : ink.lines)
        if (!l.sheetPart && (!in(l.a) || !in(l.b))) {
            std::ostringstream s;
            s << "a line from " << l.a.x << "," << l.a.y << " to " << l.b.x << "," << l.b.y;
            found.push_back(s.str());
        }
    for (const SInkText& t : ink.texts)
        if (!t.sheetPart && std::any_of(t.corners.begin(), t.corners.end(), [&](const SPoint& p) { return !in(p); }))
            found.push_back("\"" + t.text + "\"");
    return found;
}

// The share of the area that the box round all drawings of the page covers.
inline double FilledShare(const SPageInk& ink, const BoundingBox2D& area)
{
    BoundingBox2D used;
    for (const BoundingBox2D& d : ink.drawings)
        used.Add(d);
    if (used.IsEmpty() || area.IsEmpty())
        return 0.0;
    return used.Width() * used.Height() / (area.Width() * area.Height());
}

} // namespace sheetink
