/*
 * Draws the shared shapes and corner marks straight onto the graphics object it is given, keeping
 * no state between calls. Coordinates are units of the 16-unit square and nothing here scales
 * them, so the caller sets the transform first. Layering comes from the order of the calls alone:
 * a later shape covers an earlier one, so a badge has to be drawn after the picture it marks.
 */
#include "app/shell/ToolbarPictureKit.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPath2D.h"
#include "platform/gfx2d/CSolidBrush.h"

#include <cmath>

namespace toolpic {

CPen2D DashedPen(ARGB color, float width)
{
    CPen2D pen = Pen(color, width);
    // Round caps, which Pen gives, would reach into the gaps from both sides and narrow them; flat
    // ones keep the dashes apart.
    pen.startCap = pen.endCap = ELineCap::Flat;
    pen.customDash = {1.5f, 1.5f};
    return pen;
}

void Disc(CGraphics2D& g, SPointF c, float radius, ARGB fill, ARGB outline)
{
    picture::Disc(g, SRectF{c.x - radius, c.y - radius, 2 * radius, 2 * radius}, fill, outline);
}

void Arrow(CGraphics2D& g, SPointF from, SPointF to, ARGB color, float width, float head)
{
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float len = std::hypot(dx, dy);
    // Two equal points have no direction, and the division below would yield NaN, so nothing is
    // drawn.
    if (len <= 0.0f)
        return;
    const float ux = dx / len, uy = dy / len;
    // The shaft stops inside the head so that its round end does not show.
    const SPointF base{to.x - ux * head, to.y - uy * head};
    g.DrawLine(Pen(color, width), from, {base.x + ux * 0.5f, base.y + uy * 0.5f});
    const float half = head * 0.6f;
    // From (0, 0) to (10, 0) with a head of 3.5 the base lies at x = 6.5, the shaft ends at 7, the
    // tip lands at 10.5 and the rear corners at (6.5, 2.1) and (6.5, -2.1).
    g.FillPolygon(CSolidBrush{color}, std::vector<SPointF>{{to.x + ux * 0.5f, to.y + uy * 0.5f},
                                                           {base.x - uy * half, base.y + ux * half},
                                                           {base.x + uy * half, base.y - ux * half}});
}

void Sheet(CGraphics2D& g, const SRectF& r, ARGB fill)
{
    // Rounded to whole units so that the fold's lines fall on pixel centres at 16 pixels: a width
    // of 8 gives 2.8, hence 3.
    const float fold = std::round(r.w * 0.35f);
    Polygon(g, {{r.x, r.y}, {r.Right() - fold, r.y}, {r.Right(), r.y + fold}, {r.Right(), r.Bottom()}, {r.x, r.Bottom()}},
            fill);
    g.DrawLines(Pen(kInk), std::vector<SPointF>{{r.Right() - fold, r.y}, {r.Right() - fold, r.y + fold},
                                                 {r.Right(), r.y + fold}});
}

void TextLines(CGraphics2D& g, float x0, float x1, float y0, int count, float step, ARGB color)
{
    // The last line stops halfway, like the end of a paragraph: from 8 to 12 it ends at 10. With a
    // count of 1 the single line is already the short one.
    for (int i = 0; i < count; ++i)
        g.DrawLine(Pen(color), x0, y0 + i * step, i + 1 == count ? (x0 + x1) / 2 : x1, y0 + i * step);
}

void Cube(CGraphics2D& g, float x, float y, float s, ARGB color, ECubeStyle style)
{
    // The drawing takes s + d units each way, which decides where it fits: a side of 9 gives d =
    // 4, so a cube at (1, 2) spans 1 to 14 across and 2 to 15 down.
    const float d = std::round(s * 0.45f);
    // Corners: front square from (x, y + d) to (x + s, y + d + s), back square shifted by (d, -d).
    const SPointF f0{x, y + d}, f1{x + s, y + d}, f2{x + s, y + d + s}, f3{x, y + d + s};
    const SPointF b0{x + d, y}, b1{x + s + d, y}, b2{x + s + d, y + s}, b3{x + d, y + s};
    // Three faces suffice for a solid cube: the top is the lightest, the front lighter than the
    // given colour and the right side the colour itself.
    if (style == ECubeStyle::Shaded) {
        Polygon(g, {f0, b0, b1, f1}, Lighter(color, 0.55f));
        Polygon(g, {f1, b1, b2, f2}, color);
        Polygon(g, {f0, f1, f2, f3}, Lighter(color, 0.25f));
        return;
    }
    const CPen2D edge = Pen(color);
    g.DrawPolygon(edge, std::vector<SPointF>{f0, f1, f2, f3});
    // The front square, this chain and the line after it make the nine visible edges; the
    // remaining three meet in b3, the corner behind the front face.
    g.DrawLines(edge, std::vector<SPointF>{f0, b0, b1, b2, f2});
    g.DrawLine(edge, f1, b1);
    // Hidden edges in a colour of their own, so that they show at 16 pixels.
    const CPen2D hidden = style == ECubeStyle::WireHidden ? DashedPen(kOrange, 1.2f) : edge;
    g.DrawLine(hidden, b0, b3);
    g.DrawLine(hidden, b3, b2);
    g.DrawLine(hidden, b3, f3);
}

void RollPair(CGraphics2D& g)
{
    // Two roll barrels seen from the side of the stand, the bar between them
    // leaving the gap a little thinner than it entered.
    Polygon(g, {{0, 6}, {7, 6}, {9, 7}, {15, 7}, {15, 9}, {9, 9}, {7, 10}, {0, 10}}, kHot);
    // The barrels reach to y = 6.5 and 9.5, just where the bar's sloping edges stand at x = 8, so
    // they touch it without cutting in. Moving a roll or the taper means adjusting the other.
    Disc(g, {8.0f, 2.0f}, 4.5f, kRoll);
    Disc(g, {8.0f, 14.0f}, 4.5f, kRoll);
    g.FillEllipse(CSolidBrush{kInk}, SRectF{7.0f, 1.0f, 2.0f, 2.0f});
    g.FillEllipse(CSolidBrush{kInk}, SRectF{7.0f, 13.0f, 2.0f, 2.0f});
}

void CurveOverAxes(CGraphics2D& g, ARGB curve, bool axes)
{
    if (axes) {
        g.DrawLines(Pen(kInk), std::vector<SPointF>{{1, 1}, {1, 14}, {15, 14}});
        g.DrawLine(Pen(kInk), 0, 2, 1, 1);
        g.DrawLine(Pen(kInk), 2, 2, 1, 1);
        g.DrawLine(Pen(kInk), 14, 13, 15, 14);
        g.DrawLine(Pen(kInk), 14, 15, 15, 14);
    }
    CPath2D path;
    path.MoveTo({2.5f, 11.5f});
    // The control points on either side of (8, 3.5) both lie (2.5, 0.5) away in opposite
    // directions, so the two pieces join without a kink; move one and the other must follow.
    path.CubicTo({5.0f, 11.5f}, {5.5f, 3.0f}, {8.0f, 3.5f});
    path.CubicTo({10.5f, 4.0f}, {10.0f, 10.0f}, {14.0f, 9.0f});
    g.DrawPath(Pen(curve, 1.6f), path);
}

void Section(CGraphics2D& g, ESectionShape shape, const SRectF& box, ARGB fill)
{
    DrawCrossSection(g, shape, box, fill, kInk, 1.0f);
}

void Magnifier(CGraphics2D& g, char sign)
{
    // The handle comes first because its round end reaches into the glass, which then covers it.
    g.DrawLine(Pen(kInk, 3.0f), 10.0f, 10.0f, 14.0f, 14.0f);
    Disc(g, {6.0f, 6.0f}, 5.0f, 0xFFE4F0FC);
    g.DrawEllipse(Pen(kInk, 1.5f), SRectF{1.0f, 1.0f, 10.0f, 10.0f});
    // Any sign but 0 gets the horizontal bar; '+' adds the upright to it.
    if (sign) {
        g.DrawLine(Pen(kBlue, 1.6f), 3.5f, 6.0f, 8.5f, 6.0f);
        if (sign == '+')
            g.DrawLine(Pen(kBlue, 1.6f), 6.0f, 3.5f, 6.0f, 8.5f);
    }
}

void Folder(CGraphics2D& g, bool open)
{
    // The back with its tab lies beneath the front, which leaves only the upper part of it
    // showing.
    Polygon(g, {{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}}, 0xFFE0A830);
    if (open)
        Polygon(g, {{3, 7}, {15, 7}, {13, 13}, {1, 13}}, kYellow);
    else
        Box(g, {1, 6, 13, 7}, kYellow);
}

void Funnel(CGraphics2D& g, const SRectF& r)
{
    const float mid = r.x + r.w / 2;
    // The spout is 2 units wide whatever the rectangle, and its left side ends one unit higher for
    // a slanted outlet.
    Polygon(g, {{r.x, r.y}, {r.Right(), r.y}, {mid + 1.0f, r.y + r.h * 0.55f}, {mid + 1.0f, r.Bottom()},
                {mid - 1.0f, r.Bottom() - 1.0f}, {mid - 1.0f, r.y + r.h * 0.55f}},
            kLightBlue);
}

void PointChain(CGraphics2D& g, const std::vector<SPointF>& points, ARGB line, ARGB mark)
{
    g.DrawLines(Pen(line, 1.3f), points);
    for (const SPointF& p : points)
        g.FillRectangle(CSolidBrush{mark}, SRectF{p.x - 1.0f, p.y - 1.0f, 2.0f, 2.0f});
}

void BadgePlus(CGraphics2D& g, SPointF c)
{
    // A white halo keeps the mark apart from the picture beneath.
    g.DrawLine(Pen(kWhite, 4.5f), c.x - 3.0f, c.y, c.x + 3.0f, c.y);
    // Both white strokes precede the green ones; a white stroke drawn later would cut through the
    // green bar. The halo shows 1.25 units on each side, half of 4.5 - 2.
    g.DrawLine(Pen(kWhite, 4.5f), c.x, c.y - 3.0f, c.x, c.y + 3.0f);
    g.DrawLine(Pen(kGreen, 2.0f), c.x - 3.0f, c.y, c.x + 3.0f, c.y);
    g.DrawLine(Pen(kGreen, 2.0f), c.x, c.y - 3.0f, c.x, c.y + 3.0f);
}

void BadgeCross(CGraphics2D& g, SPointF c)
{
    // The whole cross is drawn in white before any red, for the same reason as in BadgePlus.
    for (ARGB color : {kWhite, kRed}) {
        const float w = color == kWhite ? 4.5f : 2.0f;
        g.DrawLine(Pen(color, w), c.x - 2.5f, c.y - 2.5f, c.x + 2.5f, c.y + 2.5f);
        g.DrawLine(Pen(color, w), c.x - 2.5f, c.y + 2.5f, c.x + 2.5f, c.y - 2.5f);
    }
}

void BadgeStar(CGraphics2D& g, SPointF c)
{
    std::vector<SPointF> star;
    for (int i = 0; i < 8; ++i) {
        // Steps of 45 degrees starting straight up; even points lie on radius 3.2 and odd ones on
        // 1.4, which gives a star of four rays.
        const float a = static_cast<float>(i) * 3.14159265f / 4.0f - 3.14159265f / 2.0f;
        const float r = i % 2 ? 1.4f : 3.2f;
        star.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    Polygon(g, star, 0xFFFFD23A, 0xFFB07800);
}

void BadgeDigit(CGraphics2D& g, const std::string& digit, SPointF c)
{
    // Bold on a white ground: the digit must read at 16 pixels.
    g.FillEllipse(CSolidBrush{kWhite}, SRectF{c.x - 4.0f, c.y - 4.5f, 8.0f, 9.0f});
    Text(g, digit, {c.x, c.y}, 9.5f, kBlue);
}

} // namespace toolpic
