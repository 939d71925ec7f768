/*
 * Paints one symmetry case in three layers: a white ground, the filled quadrants of the mask, then
 * axes and outline. The lines come last so that the fills don't cover them.
 */
#include "Lumo_Dialog/api/SymmetryPicture.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPath2D.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/CSolidBrush.h"

void DrawSymmetryQuadrants(CGraphics2D& g, int mask, const SRectF& box, ESymmetryOutline outline, ARGB fill,
                           ARGB outlineColor, float penWidth)
{
    const bool disc = outline == ESymmetryOutline::Disc;
    const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    const float hx = box.w / 2, hy = box.h / 2;
    // Each quadrant by its bit, the direction of its corner (screen y down)
    // and where its arc starts (0 to the right, clockwise on screen).
    constexpr struct {
        int bit;
        float sx, sy;
        float startDeg;
    } kQuadrants[] = {{1, -1, -1, 180.0f}, {2, 1, -1, 270.0f}, {4, 1, 1, 0.0f}, {8, -1, 1, 90.0f}};
    if (disc)
        g.FillEllipse(CSolidBrush{0xFFFFFFFF}, box);
    else
        g.FillRectangle(CSolidBrush{0xFFFFFFFF}, box);
    for (const auto& q : kQuadrants) {
        // Bits are tested one by one, so mask 9 fills the pieces for 1 and 8, the left half; 0
        // fills none, and bits above 8 are ignored.
        if (!(mask & q.bit))
            continue;
        CPath2D piece;
        piece.MoveTo({cx, cy});
        if (disc) {
            // The arc takes its radius from the box width alone, so the pieces fit the ellipse
            // only in a square box.
            piece.ArcTo({cx, cy}, hx, q.startDeg, 90.0f);
        } else {
            piece.LineTo({cx + q.sx * hx, cy});
            piece.LineTo({cx + q.sx * hx, cy + q.sy * hy});
            piece.LineTo({cx, cy + q.sy * hy});
        }
        piece.Close();
        g.FillPath(CSolidBrush{fill}, piece);
    }
    CPen2D pen;
    pen.color = outlineColor;
    pen.width = penWidth;
    // The axes stick out by a twelfth of the width, 2 for a box 24 wide, so the caller has to
    // leave that margin around the box.
    const float reach = box.w / 12.0f;
    g.DrawLine(pen, cx, box.y - reach, cx, box.Bottom() + reach);
    g.DrawLine(pen, box.x - reach, cy, box.Right() + reach, cy);
    if (disc)
        g.DrawEllipse(pen, box);
    else
        g.DrawRectangle(pen, box);
}
