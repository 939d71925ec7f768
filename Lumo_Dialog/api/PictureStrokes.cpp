/*
 * Builds the common pen and the filled shapes of the small pictures. Box, Polygon and Disc fill
 * first and then outline with Pen at its default width, so the fill cannot cover the line.
 */
#include "Lumo_Dialog/api/PictureStrokes.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CSolidBrush.h"

#include <cstdint>

namespace picture {

CPen2D Pen(ARGB color, float width)
{
    CPen2D pen;
    pen.color = color;
    pen.width = width;
    pen.join = ELineJoin::Round;
    pen.startCap = pen.endCap = ELineCap::Round;
    return pen;
}

ARGB Lighter(ARGB color, float amount)
{
    // Moves a channel by a share of its distance to 255 and drops the fraction: 58 with amount 0.5
    // gives 156. The amount must lie between 0 and 1 for the result to fit a byte; alpha is kept.
    auto mix = [amount](int c) { return static_cast<std::uint8_t>(c + (255 - c) * amount); };
    return MakeARGB(AlphaOf(color), mix(RedOf(color)), mix(GreenOf(color)), mix(BlueOf(color)));
}

void Box(CGraphics2D& g, const SRectF& r, ARGB fill, ARGB outline)
{
    g.FillRectangle(CSolidBrush{fill}, r);
    g.DrawRectangle(Pen(outline), r);
}

void Polygon(CGraphics2D& g, const std::vector<SPointF>& points, ARGB fill, ARGB outline)
{
    g.FillPolygon(CSolidBrush{fill}, points);
    g.DrawPolygon(Pen(outline), points);
}

void Disc(CGraphics2D& g, const SRectF& r, ARGB fill, ARGB outline)
{
    g.FillEllipse(CSolidBrush{fill}, r);
    g.DrawEllipse(Pen(outline), r);
}

void Text(CGraphics2D& g, const std::string& text, SPointF centre, float size, ARGB color)
{
    SStringFormat format;
    format.align = ETextAlign::Center;
    format.lineAlign = ETextAlign::Center;
    format.wrap = false;
    g.DrawString(text, CFont2D{"DejaVu Sans", size, FONT_STYLE_BOLD}, CSolidBrush{color}, centre, format);
}

} // namespace picture
