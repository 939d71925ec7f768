#pragma once
// Angle between two lines. It builds no geometry of its own; the 2D IGES
// export asks it for the radius of its dimension arc.

#include "drawing/dimension/CBem.h"

class CBemAngular : public CBem {
    KS_DECLARE_DYNCREATE(CBemAngular)

public:
    // p1, p2 on the first line, p3, p4 on the second.
    CVertex p1;
    CVertex p2;
    CVertex p3;
    CVertex p4;
    CVertex arcPoint;

    CBemAngular() { kind = BEM_KIND_ANGULAR; }
    CBemAngular(const CBemAngular&) = default;

    // Where the lines cross; the middle of p1 and p3 for parallel lines.
    CVertex GetVertex() const;
    // Distance of the arc point from the vertex, plus the text offset in
    // text heights.
    double GetArcRadius() const;

    void Transform(const CTransform& t) override;
    void Scale(double factor, bool scaleValue) override;

protected:
    CBem* NewCopy() const override { return new CBemAngular(*this); }
};
