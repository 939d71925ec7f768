/*
 * Draws the distance between two points measured along a given direction. The points are projected
 * onto a dimension line near p3, which yields the witness lines; the space between the projections
 * and the style flags then decide whether arrows and text go inside or outside, and p3 picks the
 * side where a choice remains.
 */
#include "drawing/dimension/CBemParallel.h"

#include "drawing/dimension/CBemGde.h"
#include "geometry/core/Line3D.h"

#include <cmath>

KS_IMPLEMENT_DYNCREATE(CBemParallel, CBemThreePoints)

namespace {

// Unit vector from a to b, or the fallback when they (nearly) coincide.
CVektor WitnessDirection(const CVertex& from, const CVertex& to, const CVektor& fallback)
{
    const CVektor w = to - from;
    return w.SquaredLength() <= 1e-6 ? fallback : Normalized(w);
}

} // namespace

CBemParallel::CBemParallel(const SBemStyle& s, const CVertex& a, const CVertex& b, const CVertex& c, double dirAngle)
    : CBemThreePoints(s, a, b, c), angle(dirAngle)
{
    kind = BEM_KIND_PARALLEL;
    const CVektor d = UnitVectorAtAngle(angle);
    // The points are not reordered, so the projection can be negative and its sign is dropped.
    // From (0, 0) to (30, 40) the value is 30 at angle 0 and 40 at a right angle.
    value = std::fabs((p2.x - p1.x) * d.x + (p2.y - p1.y) * d.y);
    RebuildGeometry();
}

void CBemParallel::RebuildGeometry()
{
    StartRebuild();
    SBemStyle S = style;
    const double h = style.textHeight;
    const double tw = ValueTextWidth();
    const double A2 = 2.0 * style.arrowLength;
    const double hh = h / 2.0;
    const double lift = style.textLift * h;
    const CVektor d = UnitVectorAtAngle(angle);
    const CVektor m(-d.y, d.x, 0.0);

    const Line3D dimensionLine(p3 + (style.textOffset * h) * m, d);
    // m is perpendicular to d, so within the drawing plane these lines meet and no parallel case
    // arises.
    const CVertex DL1 = ClosestPointOfTwoLines(dimensionLine, Line3D(p1, m), 1);
    const CVertex DL2 = ClosestPointOfTwoLines(dimensionLine, Line3D(p2, m), 1);
    const CVertex M = 0.5 * (DL1 + DL2);

    // A point within 0.001 of the dimension line gives no usable direction, so its witness line
    // then runs along -m.
    const CVektor w1 = WitnessDirection(p1, DL1, -m);
    const CVektor w2 = WitnessDirection(p2, DL2, -m);
    const bool shortWitness = style.HasFlag(BEM_SHORT_WITNESS);
    S.itemType = BEM_ITEM_LINE;
    if (!style.HasFlag(BEM_NO_WITNESS1))
        AddItem(new CBemGde(S, shortWitness ? DL1 - hh * w1 : p1, DL1 + hh * w1));
    if (!style.HasFlag(BEM_NO_WITNESS2))
        AddItem(new CBemGde(S, shortWitness ? DL2 - hh * w2 : p2, DL2 + hh * w2));

    const double W = Distance(DL1, DL2);
    // BEM_TEXT_INSIDE wins over everything else. Without flags, arrows of 3, text height 2.5 and
    // text width 8 need W of at least 6 and above 9.25.
    const bool inside = style.HasFlag(BEM_TEXT_INSIDE) ||
                        (!style.HasFlag(BEM_OUTSIDE) && A2 <= W && W > hh + tw);

    const CVertex M0 = 0.5 * (p1 + p2);
    const double side1 = Dot(p1 - M0, d);
    const double side3 = Dot(p3 - M0, d);
    // Only the signs along d are compared; a p3 exactly at the middle counts as lying on the
    // negative side.
    const bool onP1Side = (side1 > 0.0) == (side3 > 0.0);

    S.itemType = BEM_ITEM_TERMINATED_LINE;
    CVertex T = M;
    std::uint32_t align = BEM_TA_BASELINE | BEM_TA_CENTER;
    if (inside) {
        S.startTerminator = BEM_TERM_ARROW;
        S.endTerminator = BEM_TERM_ARROW;
        if (!style.HasFlag(BEM_HALF)) {
            AddItem(new CBemGde(S, DL1, DL2));
        } else if (onP1Side) {
            S.endTerminator = BEM_TERM_NONE;
            // With DL1 at x 40, DL2 at 0, d along +x and arrows of 3, the line runs from 40 to 17,
            // past the middle at 20, and the text is centred at 30.
            AddItem(new CBemGde(S, DL1, M - style.arrowLength * d));
            T = 0.5 * (DL1 + M);
        } else {
            S.startTerminator = BEM_TERM_NONE;
            AddItem(new CBemGde(S, M + style.arrowLength * d, DL2));
            T = 0.5 * (DL2 + M);
        }
    } else {
        S.endTerminator = BEM_TERM_NONE;
        CVertex E1, E2;
        if (onP1Side) {
            // With DL1 at x 5, DL2 at 0, d along +x, arrows of 3 and text width 8, E1 is 19 and E2
            // is -6. The right-aligned text fills 11 to 19, clear of the arrow.
            E1 = DL1 + (A2 + tw) * d;
            E2 = DL2 - A2 * d;
            T = E1;
            align = BEM_TA_BASELINE | BEM_TA_RIGHT;
        } else {
            E1 = DL1 + A2 * d;
            E2 = DL2 - (A2 + tw) * d;
            T = E2;
            align = BEM_TA_BASELINE | BEM_TA_LEFT;
        }
        AddItem(new CBemGde(S, DL1, E1));
        AddItem(new CBemGde(S, DL2, E2));
    }

    S.itemType = BEM_ITEM_TEXT;
    S.textAlign = align;
    // The text reads along d, so the lift along m below raises it in its own upward direction.
    S.textAngle = angle;
    S.textHeight = h;
    AddItem(new CBemGde(S, T + lift * m, texts));
}
