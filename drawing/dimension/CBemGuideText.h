#pragma once
// Guide text: a creatable kind with the base members only. Nothing builds
// geometry for it; clones copy the base members.

#include "drawing/dimension/CBem.h"

class CBemGuideText : public CBem {
    KS_DECLARE_DYNCREATE(CBemGuideText)

public:
    CBemGuideText() { kind = BEM_KIND_GUIDE_TEXT; }
    CBemGuideText(const CBemGuideText&) = default;

protected:
    CBem* NewCopy() const override { return new CBemGuideText(*this); }
};
