#include "drawing/dimension/CBemHorz.h"

#include "drawing/dimension/CBemGde.h"

#include <cmath>
#include <utility>

KS_IMPLEMENT_DYNCREATE(CBemHorz, CBemThreePoints)

CBemHorz::CBemHorz(const SBemStyle& s, const CVertex& a, const CVertex& b, const CVertex& c)
    : CBemThreePoints(s, a, b, c)
{
    kind = BEM_KIND_HORZ;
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
    const double A2 = 2.0 * style.arrowLength;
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
    const double e2 = std::copysign(hh, yd - p2.y);
    const bool shortWitness = style.HasFlag(BEM_SHORT_WITNESS);
    S.itemType = BEM_ITEM_LINE;
    if (!style.HasFlag(BEM_NO_WITNESS1))
        AddItem(new CBemGde(S, shortWitness ? CVertex(x1, yd - e1, 0.0) : p1, CVertex(x1, yd + e1, 0.0)));
    if (!style.HasFlag(BEM_NO_WITNESS2))
        AddItem(new CBemGde(S, shortWitness ? CVertex(x2, yd - e2, 0.0) : p2, CVertex(x2, yd + e2, 0.0)));

    const double mid = (x1 + x2) / 2.0;
    bool inside = true;
    if (!style.HasFlag(BEM_TEXT_INSIDE)) {
        if (style.HasFlag(BEM_OUTSIDE) || A2 > L)
            inside = false;
        else
            inside = L > hh + tw;
    }
    double textX = mid;
    std::uint32_t align = BEM_TA_BASELINE | BEM_TA_CENTER;
    double xL = x1 - A2;
    double xR = x2 + A2;
    if (!inside) {
        if (p3.x > mid) {
            xR += tw;
            textX = xR;
            align = BEM_TA_BASELINE | BEM_TA_RIGHT;
        } else {
            xL -= tw;
            textX = xL;
            align = BEM_TA_BASELINE | BEM_TA_LEFT;
        }
    }

    S.itemType = BEM_ITEM_TEXT;
    S.textAngle = 0.0;
    S.textAlign = align;
    AddItem(new CBemGde(S, CVertex(textX, yd + lift, 0.0), texts));

    S.itemType = BEM_ITEM_TERMINATED_LINE;
    if (inside) {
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
        AddItem(new CBemGde(S, DL1, CVertex(xL, yd, 0.0)));
        AddItem(new CBemGde(S, DL2, CVertex(xR, yd, 0.0)));
    }
}
