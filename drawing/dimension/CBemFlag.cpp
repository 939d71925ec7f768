/*
 * Builds a flag as two items, the mark at p1 and a caption beyond its stem, both oriented by the
 * direction from p1 to p2.
 */
#include "drawing/dimension/CBemFlag.h"

#include "drawing/dimension/CBemGde.h"
#include "geometry/core/CTransform.h"

KS_IMPLEMENT_DYNCREATE(CBemFlag, CBem)

namespace {

// Captions have one size on every drawing, whatever the style says.
constexpr double kCaptionHeight = 2.5;

} // namespace

void CBemFlag::RebuildGeometry()
{
    DeleteItems();
    CVektor d = p2 - p1;
    if (style.HasFlag(BEM_OUTSIDE))
        d = -d;
    const double phi = CBemGde::DirectionAngle(-d);

    SBemStyle S = style;
    S.itemType = BEM_ITEM_FLAG_MARK;
    AddItem(new CBemGde(S, p1, p1 + d));

    // Centred on the stem's tip, reading along -d.
    S.itemType = BEM_ITEM_TEXT;
    S.textAngle = phi;
    S.textHeight = kCaptionHeight;
    // Reading along -d turns the text's top towards p1, so top alignment lets it grow away from
    // the mark.
    S.textAlign = BEM_TA_CENTER | BEM_TA_TOP;
    S.carriedWord3 = 1;
    // The stem is markSize long and the rest is a gap: markSize 4 and offset 0.5 give 5.25. If p1
    // and p2 coincide, n stays zero and the caption lands on p1.
    const double w = style.textOffset * kCaptionHeight + style.markSize;
    CVektor n(-d.y, d.x, 0.0);
    const double length = d.Length();
    if (length >= 1e-20)
        n = (1.0 / length) * n;
    AddItem(new CBemGde(S, p1 + w * n, texts));
}

void CBemFlag::Transform(const CTransform& t)
{
    TransformPoint(p1, t);
    TransformPoint(p2, t);
}

void CBemFlag::Scale(double factor, bool)
{
    p1 *= factor;
    p2 *= factor;
}
