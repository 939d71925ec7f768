#pragma once
// Dimensions defined by two measured points and a position point: the
// horizontal, vertical and parallel distances and the radius. They share how
// the points move and scale.

#include "drawing/dimension/CBem.h"

#include <cstdint>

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

    // Where the value text of a distance along one axis goes: between the
    // arrows when it fits (or the style keeps it there), else beyond the end
    // on the position point's side, the dimension line running on to it.
    struct SAxisText {
        bool inside = true;
        double at = 0.0;         // text anchor along the axis
        std::uint32_t align = 0;
        double lowEnd = 0.0;     // outer ends of the dimension line when outside
        double highEnd = 0.0;
    };
    SAxisText PlaceAxisText(double a1, double a2, double length, double probe, double textWidth) const;
};
