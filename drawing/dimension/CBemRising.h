#pragma once
// Dimension of three modes: a horizontal distance whose text stands upright
// beside the second witness line (neither BEM_ARC nor BEM_ANGLE_DEGREES), an
// arc length around a centre (BEM_ARC), and an angle in degrees
// (BEM_ANGLE_DEGREES), with both bits the angle followed by the arc length
// in brackets.

#include "drawing/dimension/CBem.h"

class CBemRising : public CBem {
    KS_DECLARE_DYNCREATE(CBemRising)

public:
    CVertex p1;
    CVertex p2;
    // The height of the dimension line, or a point on the dimension arc.
    CVertex p3;
    CVertex centre;

    CBemRising() { kind = BEM_KIND_RISING; }
    // Centre at the origin; the value is the angle swept clockwise from p1's
    // direction to p2's, in degrees with BEM_ANGLE_DEGREES, else as the arc
    // length at p1's radius. Makers of the linear mode fill the members.
    CBemRising(const SBemStyle& style, const CVertex& p1, const CVertex& p2, const CVertex& p3);
    CBemRising(const CBemRising&) = default;

    void RebuildGeometry() override;
    void Transform(const CTransform& t) override;
    void Scale(double factor, bool scaleValue) override;

protected:
    CBem* NewCopy() const override { return new CBemRising(*this); }

private:
    void BuildLinear(SBemStyle& S);
    void BuildArc(SBemStyle& S);
};
