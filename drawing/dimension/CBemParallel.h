#pragma once
// Distance between two points along a given direction: the dimension line
// runs along the direction through the position point, witness lines drop
// onto it from the measured points.

#include "drawing/dimension/CBemThreePoints.h"

class CBemParallel : public CBemThreePoints {
    KS_DECLARE_DYNCREATE(CBemParallel)

public:
    // Direction of the dimension line, radians from +x; transforms keep it.
    double angle = 0.0;

    CBemParallel() { kind = BEM_KIND_PARALLEL; }
    CBemParallel(const SBemStyle& style, const CVertex& p1, const CVertex& p2, const CVertex& p3, double angle);
    CBemParallel(const CBemParallel&) = default;

    void RebuildGeometry() override;

protected:
    CBem* NewCopy() const override { return new CBemParallel(*this); }
};
