#include "drawing/dimension/CBemRadius.h"

#include "drawing/dimension/CBemGde.h"

#include <algorithm>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(CBemRadius, CBemThreePoints)

namespace {

// Leader directions from just past 90 degrees up to 270 degrees would show
// the text upside down.
constexpr double kUpsideDownFrom = 1.570970859720096;
constexpr double kUpsideDownTo = 4.71238898038469;

} // namespace

CBemRadius::CBemRadius(const SBemStyle& s, const CVertex& a, const CVertex& b, const CVertex& c)
    : CBemThreePoints(s, a, b, c)
{
    kind = BEM_KIND_RADIUS;
    value = Distance(p1, p3);
    RebuildGeometry();
}

void CBemRadius::RebuildGeometry()
{
    // Every rebuild shows the "R" unless the diameter sign replaces it.
    style.flags |= BEM_PREFIX_RADIUS;
    StartRebuild();
    SBemStyle S = style;
    const double h = style.textHeight;
    double q = 0.25 * h;
    // Text width plus one text height.
    const double Lt = ValueTextWidth() + h;

    const CVektor toArc = p1 - p2;
    const double length = toArc.Length();
    CVektor u = length < 1e-20 ? toArc : CVektor((1.0 / length) * toArc);
    if (style.HasFlag(BEM_OUTSIDE))
        u = -u;
    double theta = CBemGde::DirectionAngle(u);
    const double L = std::max(style.arrowLength + Lt, length);

    std::uint32_t align = BEM_TA_BASELINE | BEM_TA_LEFT;
    if (theta >= kUpsideDownFrom && theta < kUpsideDownTo) {
        q = -q;
        align = BEM_TA_BASELINE | BEM_TA_RIGHT;
        theta += theta < std::numbers::pi ? std::numbers::pi : -std::numbers::pi;
    }

    CVertex E = p1 - L * u;
    const CVertex T = E + q * CVektor(-u.y, u.x, 0.0);
    // A half diameter: the leader runs through the centre and one arrow length on.
    if (style.HasFlag(BEM_HALF))
        E = p3 - style.arrowLength * u;

    S.itemType = BEM_ITEM_TEXT;
    S.textAngle = theta;
    S.textHeight = h;
    S.textAlign = align;
    AddItem(new CBemGde(S, T, texts));

    S.itemType = BEM_ITEM_TERMINATED_LINE;
    S.endTerminator = BEM_TERM_NONE;
    AddItem(new CBemGde(S, p1, E));

    if (style.HasFlag(BEM_CENTER_MARK)) {
        S.itemType = BEM_ITEM_CROSS;
        AddItem(new CBemGde(S, p3, p3));
    }
}
