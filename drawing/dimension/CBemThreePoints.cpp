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
    style.color = kBemDimensionColor;
    UpdateValueText();
}

double CBemThreePoints::ValueTextWidth() const
{
    return MeasureDimensionText(GetDisplayText(), style.textHeight);
}
