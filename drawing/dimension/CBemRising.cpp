/*
 * Builds a dimension between two points either as a straight horizontal distance or around a
 * centre, as an arc length or an angle. The constructor measures the clockwise sweep once and
 * stores it in value. RebuildGeometry then clears the items, refreshes the texts and hands a
 * working copy of the style to BuildLinear or BuildArc, which add witness lines, text and
 * dimension line. Transform and Scale change the defining points and leave the built items alone.
 */
#include "drawing/dimension/CBemRising.h"

#include "drawing/dimension/CBemGde.h"
#include "geometry/core/CTransform.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(CBemRising, CBem)

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Angle swept clockwise from direction a to direction b, in [0, 2 pi).
double ClockwiseSweep(const CVertex& a, const CVertex& b)
{
    // With a at 90 degrees and b at 30 the sweep is 60; with the two exchanged it is -60, which
    // becomes 300.
    double sweep = CBemGde::DirectionAngle(a) - CBemGde::DirectionAngle(b);
    if (sweep < 0.0)
        sweep += kTwoPi;
    // A tiny negative difference plus 2 pi can round to exactly 2 pi, which the half-open range
    // excludes, so it counts as no sweep.
    return sweep >= kTwoPi ? 0.0 : sweep;
}

} // namespace

CBemRising::CBemRising(const SBemStyle& s, const CVertex& a, const CVertex& b, const CVertex& c)
    : p1(a), p2(b), p3(c)
{
    style = s;
    kind = BEM_KIND_RISING;
    const double sweep = ClockwiseSweep(p1 - centre, p2 - centre);
    // For p1 (0,10) and p2 (10,0) the sweep is a quarter turn: 90 in degrees, about 15.7 as arc
    // length.
    value = style.HasFlag(BEM_ANGLE_DEGREES) ? sweep * 180.0 / std::numbers::pi : sweep * Distance(p1, centre);
    RebuildGeometry();
}

void CBemRising::RebuildGeometry()
{
    // Old items go first, so a repeated rebuild replaces the drawing instead of adding to it. The
    // colour is set before the style is copied, because the items take it from the copy.
    DeleteItems();
    style.color = kBemDimensionColor;
    SBemStyle S = style;
    UpdateValueText();
    if (style.HasFlag(BEM_ANGLE_DEGREES) || style.HasFlag(BEM_ARC))
        BuildArc(S);
    else
        BuildLinear(S);
}

void CBemRising::BuildLinear(SBemStyle& S)
{
    const double h = style.textHeight;
    const double yd = p3.y + style.textOffset * h;
    const CVertex DL1(p1.x, yd, 0.0);
    const CVertex DL2(p2.x, yd, 0.0);
    // Signed half text height, pointing from the measured point past the dimension line. With h 3,
    // p1.y 0 and yd 10 the witness line ends at 11.5, and a short one starts at 8.5.
    const double e1 = std::copysign(h / 2.0, yd - p1.y);
    const double e2 = std::copysign(h / 2.0, yd - p2.y);
    const bool shortWitness = style.HasFlag(BEM_SHORT_WITNESS);

    S.itemType = BEM_ITEM_LINE;
    if (!style.HasFlag(BEM_NO_WITNESS1))
        AddItem(new CBemGde(S, shortWitness ? CVertex(p1.x, yd - e1, 0.0) : p1, CVertex(p1.x, yd + e1, 0.0)));
    if (!style.HasFlag(BEM_NO_WITNESS2))
        AddItem(new CBemGde(S, shortWitness ? CVertex(p2.x, yd - e2, 0.0) : p2, CVertex(p2.x, yd + e2, 0.0)));

    // Upright text just beyond the end of the second witness line.
    S.itemType = BEM_ITEM_TEXT;
    // The text grows away from the measured point: above it the text starts at the anchor, below
    // it the text is right-aligned and ends there.
    S.textAlign = (style.textAlign & BEM_TA_VERT_MASK) + (e2 > 0.0 ? 0u : std::uint32_t(BEM_TA_RIGHT));
    S.textAngle = style.textAngle + std::numbers::pi / 2.0;
    const double lift = std::copysign(style.textLift * h, e2);
    AddItem(new CBemGde(S, CVertex(p2.x + 0.4 * h, yd + e2 + lift, 0.0), texts));

    S.itemType = BEM_ITEM_TERMINATED_LINE;
    AddItem(new CBemGde(S, DL1, DL2));
}

void CBemRising::BuildArc(SBemStyle& S)
{
    const double h = style.textHeight;
    const CVektor e1 = Normalized(p1 - centre);
    const CVektor e2 = Normalized(p2 - centre);
    const double theta2 = CBemGde::DirectionAngle(e2);
    // The position point gives only the radius of the dimension arc; its direction from the centre
    // does not matter.
    const double b = Distance(p3, centre);

    if (style.HasFlag(BEM_ANGLE_DEGREES) && style.HasFlag(BEM_ARC)) {
        // Built from scratch each time so that repeated rebuilds do not stack
        // arc lengths behind each other.
        const int decimals = std::clamp(style.decimals, 0, 340);
        texts[2] = style.HasFlag(BEM_SUFFIX_DEGREE) ? "\xC2\xB0" : "";
        // The value is in degrees here, so it goes back to radians times p1's radius: 90 at radius
        // 10 gives " (15.7)" with one decimal.
        texts[2] += fmt::sprintf(" (%.*f)", decimals, value * std::numbers::pi / 180.0 * Distance(p1, centre));
    }

    const CVertex DL1 = centre + b * e1;
    const CVertex DL2 = centre + b * e2;
    // Witness lines end half a text height beyond the dimension arc.
    const CVertex W1 = centre + (b + std::copysign(h / 2.0, b - Distance(p1, centre))) * e1;
    // The sign keeps the overshoot on the side away from the point: for h 3 and a point at radius
    // 10, an arc at 20 ends the line at 21.5, an arc at 5 at 3.5.
    const CVertex W2 = centre + (b + std::copysign(h / 2.0, b - Distance(p2, centre))) * e2;
    S.itemType = BEM_ITEM_LINE;
    if (!style.HasFlag(BEM_NO_WITNESS1))
        AddItem(new CBemGde(S, p1, W1));
    if (!style.HasFlag(BEM_NO_WITNESS2))
        AddItem(new CBemGde(S, p2, W2));

    // The text runs radially outwards from the end of the second witness line.
    S.itemType = BEM_ITEM_TEXT;
    S.textAngle = theta2;
    S.textAlign = BEM_TA_BASELINE | BEM_TA_LEFT;
    // The sideways shift of 0.4 text heights, clockwise from the radial direction, brings the text
    // body roughly onto the extended witness line.
    const CVertex anchor = W2 + (style.textLift * h) * e2 + (0.4 * h) * CVektor(e2.y, -e2.x, 0.0);
    AddItem(new CBemGde(S, anchor, texts));

    // Clockwise from the first witness line to the second.
    const CCircle arc(centre, DL1, DL2, -b);
    AddItem(new CBemGde(S, arc));
}

void CBemRising::Transform(const CTransform& t)
{
    TransformPoint(p1, t);
    TransformPoint(p2, t);
    TransformPoint(p3, t);
    TransformPoint(centre, t);
}

void CBemRising::Scale(double factor, bool scaleValue)
{
    // Items and texts keep their old size until the next RebuildGeometry.
    p1 *= factor;
    p2 *= factor;
    p3 *= factor;
    centre *= factor;
    if (scaleValue)
        value *= factor;
}
