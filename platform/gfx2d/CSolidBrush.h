#pragma once
// A brush that fills with one colour.

#include "platform/gfx2d/Gfx2DTypes.h"

struct CSolidBrush {
    ARGB color = 0xFF000000;
    bool operator==(const CSolidBrush&) const = default;
};
