#pragma once
// Draws the explorer's rows with the 2D layer, so that the window, a picture
// for a test and any other target draw them alike. A row shows, from the
// left: the indent, an expander box for entries with children, the entry's
// picture and its text; behind the text and to the row's right end a
// background that tells whether the object's page is shown (highlight) or
// the object is selected in the model (marker), the entry's colour faded in
// over the right half, and the state pictures at the right end.

#include "app/explorer/CEntryImageCache.h"
#include "app/explorer/CProjectExplorerEntry.h"
#include "platform/gfx2d/CFont2D.h"
#include "platform/gfx2d/Gfx2DTypes.h"

class CGraphics2D;

struct SExplorerRowStyle {
    int rowHeight = 27;
    int indent = 19;
    int pictureSide = 25;
    // Device pixels per unit of the screen: pictures are drawn that much finer.
    int pictureScale = 1;
    CFont2D font{"DejaVu Sans", 12.0f, 0};
    ARGB windowColor = 0xFFFFFFFF;
    ARGB windowText = 0xFF000000;
    ARGB highlightColor = 0xFF3072C8;
    ARGB highlightText = 0xFFFFFFFF;
    ARGB markerColor = 0xFFFFA020; // RGB (255, 160, 32)
    ARGB markerText = 0xFF000000;
    ARGB lineColor = 0xFF909090;
};

class CExplorerRowPainter {
public:
    enum class EHit { Nothing, Expander, Item };

    explicit CExplorerRowPainter(SExplorerRowStyle style = {});

    const SExplorerRowStyle& GetStyle() const { return m_style; }
    int GetRowHeight() const { return m_style.rowHeight; }

    // Fills the row's band with the window colour, then draws the row.
    void PaintRow(CGraphics2D& g, const CProjectExplorerEntry& entry, int depth, int top, int width) const;
    // What a click at x (in the row of the entry at that depth) hits.
    EHit HitTest(const CProjectExplorerEntry& entry, int depth, int x) const;

    // Left edge of the expander box, of the picture and of the text.
    int ExpanderLeft(int depth) const;
    int PictureLeft(int depth) const;
    int TextLeft(int depth) const;

    // The gradient's stop alphas: (int)(255 * (i / 9)^2), i = 0 to 9.
    static int GradientAlpha(int stop);

private:
    void PaintBackground(CGraphics2D& g, const CProjectExplorerEntry& entry, const SRectF& rect, ARGB& text) const;
    void PaintGradient(CGraphics2D& g, std::uint32_t colorRef, const SRectF& rect) const;
    void PaintStateImages(CGraphics2D& g, const CProjectExplorerEntry& entry, const SRectF& rect) const;
    void PaintExpander(CGraphics2D& g, const CProjectExplorerEntry& entry, int depth, int top) const;

    SExplorerRowStyle m_style;
    mutable CEntryImageCache m_images; // filled as rows are painted
};
