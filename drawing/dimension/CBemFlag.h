#pragma once
// Flag mark on a point with a short caption (the number of the flag) at the
// tip of its stem. Makers fill the points, style and caption text and call
// RebuildGeometry.

#include "drawing/dimension/CBem.h"

class CBemFlag : public CBem {
    KS_DECLARE_DYNCREATE(CBemFlag)

public:
    // The marked point.
    CVertex p1;
    // Direction point: the flag is oriented by p2 - p1.
    CVertex p2;

    CBemFlag() { kind = BEM_KIND_FLAG; }
    CBemFlag(const CBemFlag&) = default;

    // The mark and its caption; the colour stays the maker's.
    void RebuildGeometry() override;
    void Transform(const CTransform& t) override;
    // Moves the points only: a flag has no measured value.
    void Scale(double factor, bool scaleValue) override;

protected:
    CBem* NewCopy() const override { return new CBemFlag(*this); }
};
