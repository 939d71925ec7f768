/*
 * Lays out and paints one explorer row, and tells which part of it a horizontal position hits.
 * Painting and hit testing share the same column functions, so a change to one of them moves both
 * together. A row is built up in layers: window colour, expander, background with an optional
 * colour gradient, picture, label, then the state pictures at the right end. The order matters
 * because each layer may cover the ones before it.
 */
#include "app/explorer/CExplorerRowPainter.h"

#include "app/explorer/ExplorerPictures.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/CSolidBrush.h"

#include <algorithm>
#include <cmath>

CExplorerRowPainter::CExplorerRowPainter(SExplorerRowStyle style) : m_style(std::move(style))
{
    // Reads m_style, since the parameter has been moved from. A scale below 1 counts as 1; a side
    // of 16 with scale 2 registers pictures of 32.
    RegisterExplorerPictures(m_style.pictureSide * std::max(1, m_style.pictureScale));
}

// The three columns build on one another. With an indent of 16 and a picture side of 16, depth 2
// puts the expander at 36, the picture at 52 and the text at 71.
int CExplorerRowPainter::ExpanderLeft(int depth) const
{
    return 4 + depth * m_style.indent;
}

int CExplorerRowPainter::PictureLeft(int depth) const
{
    return ExpanderLeft(depth) + m_style.indent;
}

int CExplorerRowPainter::TextLeft(int depth) const
{
    return PictureLeft(depth) + m_style.pictureSide + 3;
}

// The alpha grows with the square of the stop, from 0 at stop 0 through 28 at stop 3 to 255 at
// stop 9, so the colour stays faint for most of the way.
int CExplorerRowPainter::GradientAlpha(int stop)
{
    const double t = stop / 9.0;
    return static_cast<int>(255 * t * t);
}

CExplorerRowPainter::EHit CExplorerRowPainter::HitTest(const CProjectExplorerEntry& entry, int depth, int x) const
{
    const int expander = ExpanderLeft(depth);
    // An entry without children has no expander, so a click in that column falls through and hits
    // nothing, being left of the picture.
    if (entry.GetChildCount() > 0 && x >= expander && x < expander + m_style.indent)
        return EHit::Expander;
    // The picture, the label and everything right of it count as the item.
    return x >= PictureLeft(depth) ? EHit::Item : EHit::Nothing;
}

void CExplorerRowPainter::PaintRow(CGraphics2D& g, const CProjectExplorerEntry& entry, int depth, int top,
                                   int width) const
{
    const float h = static_cast<float>(m_style.rowHeight);
    g.FillRectangle(CSolidBrush{m_style.windowColor}, SRectF{0.0f, float(top), float(width), h});
    PaintExpander(g, entry, depth, top);

    // The drawing rectangle runs from the text's left to the row's right end.
    const float left = static_cast<float>(TextLeft(depth)) - 2.0f;
    const SRectF rect{left, float(top), std::max(0.0f, float(width) - left), h};
    // PaintBackground may replace this colour, so it has to run before the label is drawn.
    ARGB text = m_style.windowText;
    PaintBackground(g, entry, rect, text);

    if (entry.GetImage() > 0)
        if (const CImage2D* picture = m_images.GetPicture(static_cast<unsigned>(entry.GetImage())))
            g.DrawImage(*picture, SRectF{float(PictureLeft(depth)), float(top) + (h - m_style.pictureSide) / 2,
                                         float(m_style.pictureSide), float(m_style.pictureSide)});
    SStringFormat format;
    format.lineAlign = ETextAlign::Center;
    format.wrap = false;
    g.DrawString(entry.GetText(), m_style.font, CSolidBrush{text}, SPointF{left + 2.0f, float(top) + h / 2}, format);
    PaintStateImages(g, entry, rect);
}

void CExplorerRowPainter::PaintBackground(CGraphics2D& g, const CProjectExplorerEntry& entry, const SRectF& rect,
                                          ARGB& text) const
{
    ARGB background = m_style.windowColor;
    // An entry that is both shown and marked gets the highlight colours.
    if (entry.IsShownInProperties()) {
        background = m_style.highlightColor;
        text = m_style.highlightText;
    } else if (entry.IsMarked()) {
        background = m_style.markerColor;
        text = m_style.markerText;
    }
    g.FillRectangle(CSolidBrush{background}, rect);
    const std::uint32_t color = entry.GetItemColor();
    if (color != CProjectExplorerEntry::kNoColor) {
        // The gradient takes the right half, starting on a whole pixel of the rectangle: a width
        // of 101 gives 50 plain and 51 coloured.
        const float half = std::floor(rect.w / 2);
        PaintGradient(g, color, SRectF{rect.x + half, rect.y, rect.w - half, rect.h});
    }
}

void CExplorerRowPainter::PaintGradient(CGraphics2D& g, std::uint32_t colorRef, const SRectF& rect) const
{
    if (rect.w <= 0)
        return;
    // Transparent at the left, the entry's colour at the right end: the ten
    // stops span from one pixel left of the rectangle to one pixel right of
    // it, and each pixel column takes the alpha between its two stops.
    const ARGB opaque = ARGBFromColorRef(colorRef);
    const double from = rect.x - 1.0;
    const double span = rect.w + 2.0;
    for (int column = 0; column < static_cast<int>(std::ceil(rect.w)); ++column) {
        const double x = rect.x + column + 0.5;
        const double t = std::clamp((x - from) / span, 0.0, 1.0) * 9.0;
        // Held at 8 so that stop + 1 never passes 9, even when t reaches 9.
        const int stop = std::min(8, static_cast<int>(t));
        // For a width of 100, the last column has its centre at 99.5, which gives t of about 8.87.
        // That lies between the alphas 201 and 255 and comes out as 248.
        const double alpha = GradientAlpha(stop) + (t - stop) * (GradientAlpha(stop + 1) - GradientAlpha(stop));
        const ARGB color = (opaque & 0x00FFFFFFu) | (static_cast<ARGB>(std::lround(alpha)) << 24);
        g.FillRectangle(CSolidBrush{color}, SRectF{rect.x + column, rect.y, 1.0f, rect.h});
    }
}

void CExplorerRowPainter::PaintStateImages(CGraphics2D& g, const CProjectExplorerEntry& entry,
                                           const SRectF& rect) const
{
    const std::vector<std::int32_t> pictures = entry.GetStateImages();
    const float side = rect.h - 2;
    // Pictures are placed from the right end, so the list is walked backwards to keep its order on
    // screen. In a row 18 high the side is 16; the last picture starts 17 left of the end, the one
    // before it 34.
    float x = rect.x + rect.w - side - 1;
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
        const CImage2D* picture = *it > 0 ? m_images.GetPicture(static_cast<unsigned>(*it)) : nullptr;
        if (!picture)
            continue; // a picture that cannot be loaded leaves no gap
        g.DrawImage(*picture, SRectF{x, rect.y + 1, side, side});
        x -= side + 1;
    }
}

void CExplorerRowPainter::PaintExpander(CGraphics2D& g, const CProjectExplorerEntry& entry, int depth, int top) const
{
    if (entry.GetChildCount() == 0)
        return;
    const float size = 9.0f;
    const float x = static_cast<float>(ExpanderLeft(depth)) + (m_style.indent - size) / 2;
    const float y = static_cast<float>(top) + (m_style.rowHeight - size) / 2;
    CPen2D pen;
    pen.color = m_style.lineColor;
    g.FillRectangle(CSolidBrush{m_style.windowColor}, SRectF{x, y, size, size});
    g.DrawRectangle(pen, SRectF{x + 0.5f, y + 0.5f, size - 1, size - 1});
    CPen2D sign;
    sign.color = m_style.windowText;
    g.DrawLine(sign, x + 2, y + size / 2, x + size - 2, y + size / 2);
    // The horizontal stroke alone is the minus of an open entry; a closed one gets this second
    // stroke to make a plus.
    if (!entry.IsExpanded())
        g.DrawLine(sign, x + size / 2, y + 2, x + size / 2, y + size - 2);
}
