#pragma once
// Radius (or diameter) of an arc: a leader from the arc point with one arrow
// and the value text alongside, turned so that it never reads upside down.

#include "drawing/dimension/CBemThreePoints.h"

class CBemRadius : public CBemThreePoints {
    KS_DECLARE_DYNCREATE(CBemRadius)

public:
    // p1 the point on the arc (arrow tip), p2 the direction point of the
    // leader, p3 the centre.
    CBemRadius() { kind = BEM_KIND_RADIUS; }
    // The value is the distance of the arc point from the centre.
    CBemRadius(const SBemStyle& style, const CVertex& p1, const CVertex& p2, const CVertex& p3);
    CBemRadius(const CBemRadius&) = default;

    void RebuildGeometry() override;

protected:
    CBem* NewCopy() const override { return new CBemRadius(*this); }
};
