#pragma once
// A pen: colour, width in world units, dash style, caps and joins. Lines
// never get thinner than one device pixel, so hairline widths stay visible
// on screen and on paper.

#include "platform/gfx2d/Gfx2DTypes.h"

#include <vector>

struct CPen2D {
    ARGB color = 0xFF000000;
    float width = 1.0f;
    EDashStyle dash = EDashStyle::Solid;
    // Dash and gap lengths in multiples of the width; when set it replaces the dash style.
    std::vector<float> customDash;
    ELineCap startCap = ELineCap::Flat;
    ELineCap endCap = ELineCap::Flat;
    ELineJoin join = ELineJoin::Miter;

    bool operator==(const CPen2D&) const = default;
};
