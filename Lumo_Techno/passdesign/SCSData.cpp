/*
 * Resets, rescales and checks the section record through hand-kept lists of field addresses.
 * Nothing ties these lists to the struct, so a new field has to be entered in them as well. Reset
 * needs no list, since it assigns a fresh record with the member defaults.
 */
#include "Lumo_Techno/passdesign/SCSData.h"

#include <cmath>

void SCSData::Reset()
{
    *this = SCSData{};
}

void SCSData::Scale(double x)
{
    // An exact comparison: a factor merely close to 1 still scales.
    if (x == 1.0)
        return;
    const double x2 = x * x;
    // Areas take the square of the factor: with x = 1.1, an area of 100 becomes 121 while a length
    // of 10 becomes 11.
    for (double* area : {&sizeParameter, &productArea, &grooveArea})
        *area *= x2;
    // A length left out of this list keeps its old size while the rest of the record changes
    // around it.
    double* const lengths[] = {
        &contourHalfHeight, &halfHeightWithFlash, &halfHeightBottom, &halfHeightTop,
        &halfHeightMin, &halfHeightMax, &halfHeightMean, &grooveHalfHeightTop,
        &grooveHalfHeightBottom, &grooveHalfHeightMean, &halfWidth,
        &grooveHalfWidthBottomLeft, &grooveHalfWidthBottomRight, &grooveHalfWidthTopLeft,
        &grooveHalfWidthTopRight, &radiusTop, &radiusDiagonal, &radiusSide, &reserved26,
        &cornerRadius, &grooveDepth, &outerExtent, &halfSide,
        &asymmetryH1Top, &asymmetryH2Top, &asymmetryR1Top, &asymmetryR2Top, &asymmetryR3Top,
        &asymmetryH1Bot, &asymmetryH2Bot, &asymmetryR1Bot, &asymmetryR2Bot, &asymmetryR3Bot,
    };
    for (double* length : lengths)
        *length *= x;
    for (int i = 0; i < 5; ++i) {
        appliedAsymmetryTop[i] *= x;
        appliedAsymmetryBottom[i] *= x;
    }
}

bool SCSData::AllFinite() const
{
    // Only the doubles are listed, as integers and flags cannot hold a NaN or an infinity. A
    // double missing here would pass unchecked into SetCSdata, which relies on this test.
    const double* const values[] = {
        &sizeParameter, &productArea, &grooveArea, &contourHalfHeight, &halfHeightWithFlash, &halfHeightBottom,
        &halfHeightTop, &halfHeightMin, &halfHeightMax, &halfHeightMean, &grooveHalfHeightTop,
        &grooveHalfHeightBottom, &grooveHalfHeightMean, &halfWidth, &grooveHalfWidthBottomLeft,
        &grooveHalfWidthBottomRight, &grooveHalfWidthTopLeft, &grooveHalfWidthTopRight, &reserved18,
        &productDraftAngle, &appliedDraftAngle, &draftAngleLeft, &draftAngleRight, &radiusTop, &radiusDiagonal,
        &radiusSide, &reserved26, &flashRadiusLeft, &flashRadiusRight, &cornerRadius, &grooveDepth, &outerExtent,
        &halfSide, &radiusHeightCorrection, &radiusWidthCorrection, &grooveAreaRatio, &reduction, &widthToHeight,
        &reserved38, &reserved39, &asymmetryH1Top, &asymmetryH2Top, &asymmetryR1Top, &asymmetryR2Top,
        &asymmetryR3Top, &asymmetryH1Bot, &asymmetryH2Bot, &asymmetryR1Bot, &asymmetryR2Bot, &asymmetryR3Bot,
    };
    for (const double* v : values)
        if (!std::isfinite(*v))
            return false;
    for (int i = 0; i < 5; ++i)
        if (!std::isfinite(appliedAsymmetryTop[i]) || !std::isfinite(appliedAsymmetryBottom[i]))
            return false;
    return true;
}
