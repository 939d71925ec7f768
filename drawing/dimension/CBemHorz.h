#pragma once
// Horizontal distance between two points: witness lines, a dimension line at
// the height of the position point and the value text above it; arrows and
// text move outside when the distance is too short for them.

#include "drawing/dimension/CBemThreePoints.h"

class CBemHorz : public CBemThreePoints {
    KS_DECLARE_DYNCREATE(CBemHorz)

public:
    CBemHorz() { kind = BEM_KIND_HORZ; }
    // Orders the points by x (the value is never negative) and builds.
    CBemHorz(const SBemStyle& style, const CVertex& p1, const CVertex& p2, const CVertex& p3);
    CBemHorz(const CBemHorz&) = default;

    void RebuildGeometry() override;

protected:
    CBem* NewCopy() const override { return new CBemHorz(*this); }
};
