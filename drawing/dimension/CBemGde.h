#pragma once
// One geometry item of a dimension: a line with arrows or dots at its ends,
// a plain line, a centre cross, a flag mark, a dot circle, an arc with
// terminators, or the anchor of a text. The item carries a copy of its
// dimension's style (itemType says what it is) and the kernel geometry that
// draws it; a text item has no geometry, the view draws its texts at p1.

#include "drawing/dimension/CBem.h"
#include "geometry/curves/CCircle.h"

#include <array>
#include <memory>
#include <string>

class CGroupArray;

class CBemGde : public CBem {
    KS_DECLARE_DYNCREATE(CBemGde)

public:
    CVertex p1;
    CVertex p2;
    // The arc of an arc item; the default circle for the other items.
    CCircle arc;
    // The drawn geometry; null for a text item.
    std::unique_ptr<CGroupArray> geometry;

    CBemGde();
    // Line, cross, flag mark, dot or plain line by the style's itemType; the
    // group is named "BemGde" (empty for item types that draw nothing here).
    CBemGde(const SBemStyle& style, const CVertex& p1, const CVertex& p2);
    // Text item anchored at the point, with the dimension's four texts.
    CBemGde(const SBemStyle& style, const CVertex& anchor, const std::array<std::string, 4>& texts);
    // Arc with its terminators; the arc itself is left out with BEM_NO_ARC.
    CBemGde(const SBemStyle& style, const CCircle& circle);
    // The points, the arc and copies of the leaf geometries of the source.
    CBemGde(const CBemGde& other);
    ~CBemGde() override;

    void Transform(const CTransform& t) override;
    void Scale(double factor, bool scaleValue) override;

    // Direction angle of d from +x in [0, 2 pi).
    static double DirectionAngle(const CVertex& d);

protected:
    CBem* NewCopy() const override { return new CBemGde(*this); }

private:
    void BuildLineGeometry();
    void BuildArcGeometry();
    // Arrow or dot at the point; the arrow turned to the angle.
    void AddTerminator(std::uint8_t code, const CVertex& at, double angle);
};
