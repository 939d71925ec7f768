#pragma once
// Vertical distance between two points: the horizontal dimension turned a
// quarter, the text reading upwards left of the dimension line. Makers fill
// the members (points, style, value) and call RebuildGeometry.

#include "drawing/dimension/CBemThreePoints.h"

class CBemVert : public CBemThreePoints {
    KS_DECLARE_DYNCREATE(CBemVert)

public:
    CBemVert() { kind = BEM_KIND_VERT; }
    CBemVert(const CBemVert&) = default;

    void RebuildGeometry() override;

protected:
    CBem* NewCopy() const override { return new CBemVert(*this); }
};
