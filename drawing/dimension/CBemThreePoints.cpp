/*
 * Shared base of dimensions held by three points: it moves and scales the points, and prepares a
 * rebuild by clearing items and formatting the value text. The text must be formatted before its
 * width is measured, and that width then decides where PlaceAxisText puts the text.
 */
#include "drawing/dimension/CBemThreePoints.h"

#include "drawing/dimension/DimensionTextMeasure.h"
#include "geometry/core/CTransform.h"

KS_IMPLEMENT_DYNAMIC(CBemThreePoints, CBem)

CBemThreePoints::CBemThreePoints(const SBemStyle& s, const CVertex& a, const CVertex& b, const CVertex& c)
    : p1(a), p2(b), p3(c)
{
    style = s;
}

void CBemThreePoints::Transform(const CTransform& t)
{
    TransformPoint(p1, t);
    TransformPoint(p2, t);
    TransformPoint(p3, t);
}

void CBemThreePoints::Scale(double factor, bool scaleValue)
{
    p1 *= factor;
    p2 *= factor;
    p3 *= factor;
    if (scaleValue)
        value *= factor;
}

void CBemThreePoints::StartRebuild()
{
    DeleteItems();
    // Written into the member style, so a rebuild has to copy the style after this call, not
    // before.
    style.color = kBemDimensionColor;
    UpdateValueText();
}

double CBemThreePoints::ValueTextWidth() const
{
    return MeasureDimensionText(GetDisplayText(), style.textHeight);
}

CBemThreePoints::SAxisText CBemThreePoints::PlaceAxisText(double a1, double a2, double length, double probe,
                                                          double textWidth) const
{
    const double A2 = 2.0 * style.arrowLength;
    const double hh = style.textHeight / 2.0;
    const double mid = (a1 + a2) / 2.0;
    SAxisText text;
    if (!style.HasFlag(BEM_TEXT_INSIDE)) {
        // Both arrows need two arrow lengths, and the text needs its width plus half its height.
        if (style.HasFlag(BEM_OUTSIDE) || A2 > length)
            text.inside = false;
        else
            text.inside = length > hh + textWidth;
    }
    text.at = mid;
    text.align = BEM_TA_BASELINE | BEM_TA_CENTER;
    text.lowEnd = a1 - A2;
    text.highEnd = a2 + A2;
    if (!text.inside) {
        if (probe > mid) {
            // For ends 0 and 20, arrow length 3, text width 30 and a probe above 10, the line runs
            // on to 20 + 6 + 30 = 56. The right-aligned text then covers 26 to 56.
            text.highEnd += textWidth;
            text.at = text.highEnd;
            text.align = BEM_TA_BASELINE | BEM_TA_RIGHT;
        } else {
            text.lowEnd -= textWidth;
            text.at = text.lowEnd;
            text.align = BEM_TA_BASELINE | BEM_TA_LEFT;
        }
    }
    return text;
}
