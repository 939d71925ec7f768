/*
 * Builds a vertical distance dimension: witness lines run horizontally to a dimension line at one
 * x, with the text turned a quarter beside it. StartRebuild comes first because it sets the colour
 * and the value text that the style copy and the width measurement use. PlaceAxisText then decides
 * between one line with the text inside and two lines running outwards.
 */
#include "drawing/dimension/CBemVert.h"

#include "drawing/dimension/CBemGde.h"

#include <cmath>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(CBemVert, CBemThreePoints)

void CBemVert::RebuildGeometry()
{
    StartRebuild();
    SBemStyle S = style;
    const double h = style.textHeight;
    const double tw = ValueTextWidth();
    const double hh = h / 2.0;
    const double lift = style.textLift * h;
    const double y1 = p1.y;
    const double y2 = p2.y;
    // Makers may give the points in either order.
    const double L = std::fabs(y2 - y1);

    const double xd = p3.x + style.textOffset * h;
    CVertex DL1(xd, y1, 0.0);
    CVertex DL2(xd, y2, 0.0);

    // The sign carries each witness line half a text height past the dimension line, away from its
    // measured point.
    const double e1 = std::copysign(hh, xd - p1.x);
    const double e2 = std::copysign(hh, xd - p2.x);
    const bool shortWitness = style.HasFlag(BEM_SHORT_WITNESS);
    S.itemType = BEM_ITEM_LINE;
    if (!style.HasFlag(BEM_NO_WITNESS1))
        AddItem(new CBemGde(S, shortWitness ? CVertex(xd - e1, y1, 0.0) : p1, CVertex(xd + e1, y1, 0.0)));
    if (!style.HasFlag(BEM_NO_WITNESS2))
        AddItem(new CBemGde(S, shortWitness ? CVertex(xd - e2, y2, 0.0) : p2, CVertex(xd + e2, y2, 0.0)));

    const double mid = (y1 + y2) / 2.0;
    const SAxisText text = PlaceAxisText(y1, y2, L, p3.y, tw);

    S.itemType = BEM_ITEM_TEXT;
    S.textAngle = std::numbers::pi / 2.0;
    S.textHeight = h;
    S.textAlign = text.align;
    // Text turned a quarter has its upper side to the left, so subtracting the lift raises it off
    // the line.
    AddItem(new CBemGde(S, CVertex(xd - lift, text.at, 0.0), texts));

    S.itemType = BEM_ITEM_TERMINATED_LINE;
    if (text.inside) {
        if (style.HasFlag(BEM_HALF)) {
            // With y1 0, y2 20, arrow length 3 and p3.y 5, the line runs from 0 to 23 with its
            // arrow at 0 only.
            if (p3.y < mid) {
                S.endTerminator = BEM_TERM_NONE;
                DL2.y += style.arrowLength;
            } else {
                S.startTerminator = BEM_TERM_NONE;
                DL1.y -= style.arrowLength;
            }
        }
        AddItem(new CBemGde(S, DL1, DL2));
    } else {
        // Each outer line keeps just the terminator at its start, on the measured end.
        S.endTerminator = BEM_TERM_NONE;
        AddItem(new CBemGde(S, DL1, CVertex(xd, text.lowEnd, 0.0)));
        AddItem(new CBemGde(S, DL2, CVertex(xd, text.highEnd, 0.0)));
    }
}
