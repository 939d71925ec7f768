#pragma once
// Free text annotation: template captions, title-block and frame texts,
// texts read from IGES files. The text is texts[0]; makers fill the members
// and call RebuildGeometry.

#include "drawing/dimension/CBem.h"

class CBemText : public CBem {
    KS_DECLARE_DYNCREATE(CBemText)

public:
    CVertex position;
    // Alignment kept with the text (the IGES reader stores 30, the template
    // makers 0); the drawing uses the style's textAlign.
    std::int32_t alignWord = 8;
    // The text is offset along the left normal of this direction (radians).
    double direction = 0.0;

    CBemText() { kind = BEM_KIND_TEXT; }
    CBemText(const CBemText&) = default;

    // One text item, or none for an empty text; the colour stays the maker's.
    void RebuildGeometry() override;
    void Transform(const CTransform& t) override;
    // Moves the position only: a text has no measured value.
    void Scale(double factor, bool scaleValue) override;

protected:
    CBem* NewCopy() const override { return new CBemText(*this); }
};
