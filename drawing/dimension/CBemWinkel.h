#pragma once
// Angle annotation of kind 0: a creatable kind with the base members only;
// it builds no geometry and is never cloned.

#include "drawing/dimension/CBem.h"

class CBemWinkel : public CBem {
    KS_DECLARE_DYNCREATE(CBemWinkel)
};
