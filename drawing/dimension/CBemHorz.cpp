/*
 * Draws a horizontal distance in the order witness lines, text, dimension line. One working copy
 * of the style is changed from step to step, and each item copies it when made, so itemType and
 * terminators must be set before each AddItem.
 */
#include "drawing/dimension/CBemHorz.h"

#include "drawing/dimension/CBemGde.h"

#include <cmath>
#include <utility>

KS_IMPLEMENT_DYNCREATE(CBemHorz, CBemThreePoints)

CBemHorz::CBemHorz(const SBemStyle& s, const CVertex& a, const CVertex& b, const CVertex& c)
    : CBemThreePoints(s, a, b, c)
{
    kind = BEM_KIND_HORZ;
    // Points at x 40 and 15 are swapped to give the value 25. The witness flags follow the new
    // order: BEM_NO_WITNESS1 then means the left point.
    if (p1.x > p2.x)
        std::swap(p1, p2);
    value = p2.x - p1.x;
    RebuildGeometry();
}

void CBemHorz::RebuildGeometry()
{
    StartRebuild();
    SBemStyle S = style;
    const double h = style.textHeight;
    const double tw = ValueTextWidth();
    const double hh = h / 2.0;
    const double lift = style.textLift * h;
    const double x1 = p1.x;
    const double x2 = p2.x;
    const double L = x2 - x1;

    const double yd = p3.y + style.textOffset * h;
    const CVertex DL1(x1, yd, 0.0);
    const CVertex DL2(x2, yd, 0.0);

    // Witness lines reach half a text height beyond the dimension line.
    const double e1 = std::copysign(hh, yd - p1.y);
    // The sign carries the witness line past the dimension line, away from its point. With the
    // point at y 0, the line at 51.25 and half height 1.25 it ends at 52.5; a short one starts at
    // 50.
    const double e2 = std::copysign(hh, yd - p2.y);
    const bool shortWitness = style.HasFlag(BEM_SHORT_WITNESS);
    S.itemType = BEM_ITEM_LINE;
    if (!style.HasFlag(BEM_NO_WITNESS1))
        AddItem(new CBemGde(S, shortWitness ? CVertex(x1, yd - e1, 0.0) : p1, CVertex(x1, yd + e1, 0.0)));
    if (!style.HasFlag(BEM_NO_WITNESS2))
        AddItem(new CBemGde(S, shortWitness ? CVertex(x2, yd - e2, 0.0) : p2, CVertex(x2, yd + e2, 0.0)));

    const SAxisText text = PlaceAxisText(x1, x2, L, p3.x, tw);

    S.itemType = BEM_ITEM_TEXT;
    S.textAngle = 0.0;
    S.textAlign = text.align;
    AddItem(new CBemGde(S, CVertex(text.at, yd + lift, 0.0), texts));

    S.itemType = BEM_ITEM_TERMINATED_LINE;
    if (text.inside) {
        // A half dimension drops the terminator at the right point and keeps the style's own at
        // the left; otherwise both ends are forced to arrows.
        if (style.HasFlag(BEM_HALF)) {
            S.endTerminator = BEM_TERM_NONE;
        } else {
            S.startTerminator = BEM_TERM_ARROW;
            S.endTerminator = BEM_TERM_ARROW;
        }
        AddItem(new CBemGde(S, DL1, DL2));
    } else {
        // Each arrow sits on its witness line pointing inward, its line running on outside.
        S.endTerminator = BEM_TERM_NONE;
        AddItem(new CBemGde(S, DL1, CVertex(text.lowEnd, yd, 0.0)));
        AddItem(new CBemGde(S, DL2, CVertex(text.highEnd, yd, 0.0)));
    }
}
