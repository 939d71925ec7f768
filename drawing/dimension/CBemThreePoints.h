#pragma once
// Dimensions defined by two measured points and a position point: the
// horizontal, vertical and parallel distances and the radius. They share how
// the points move and scale.

#include "drawing/dimension/CBem.h"

class CBemThreePoints : public CBem {
    KS_DECLARE_DYNAMIC(CBemThreePoints)

public:
    CVertex p1;
    CVertex p2;
    CVertex p3;

    void Transform(const CTransform& t) override;
    void Scale(double factor, bool scaleValue) override;

protected:
    CBemThreePoints() = default;
    CBemThreePoints(const SBemStyle& s, const CVertex& a, const CVertex& b, const CVertex& c);
    CBemThreePoints(const CBemThreePoints&) = default;

    // The start every rebuild of the measuring kinds shares: no items, the
    // dimension colour, the value text formatted.
    void StartRebuild();
    // Width of the display text at the style's text height.
    double ValueTextWidth() const;
};
