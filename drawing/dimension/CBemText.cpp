/*
 * Draws a free text as a single item, shifted from its position along the normal of its direction.
 * Transform and Scale change the position, not the built item.
 */
#include "drawing/dimension/CBemText.h"

#include "drawing/dimension/CBemGde.h"
#include "geometry/core/CTransform.h"

#include <cmath>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(CBemText, CBem)

namespace {

double SnapTiny(double v)
{
    // The cosine of pi/2 comes out near 6e-17; snapped to zero, a text of direction 0 shifts
    // straight up.
    return std::fabs(v) < 1e-12 ? 0.0 : v;
}

} // namespace

void CBemText::RebuildGeometry()
{
    // Deleting before the empty check lets a cleared text lose its old item.
    DeleteItems();
    SBemStyle S = style;
    if (texts[0].empty())
        return;
    const double e = style.textOffset * style.textHeight;
    const double normal = direction + std::numbers::pi / 2.0;
    const CVektor offset(SnapTiny(std::cos(normal)), SnapTiny(std::sin(normal)), 0.0);
    S.itemType = BEM_ITEM_TEXT;
    AddItem(new CBemGde(S, position + e * offset, texts));
}

void CBemText::Transform(const CTransform& t)
{
    TransformPoint(position, t);
}

void CBemText::Scale(double factor, bool)
{
    position *= factor;
}
