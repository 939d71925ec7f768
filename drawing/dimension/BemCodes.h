#pragma once
// Codes shared by every dimension kind: what a dimension is (kind), the bits
// of its style flags, what a geometry item draws and the terminator codes.
// The values are fixed: the 2D IGES export writes items by these numbers.

#include <cstdint>

enum BemKind : std::uint8_t {
    BEM_KIND_WINKEL = 0,
    BEM_KIND_TEXT = 1,
    BEM_KIND_HORZ = 2,
    BEM_KIND_VERT = 3,
    BEM_KIND_RADIUS = 4,
    BEM_KIND_GUIDE_TEXT = 5,
    BEM_KIND_ANGULAR = 6,
    BEM_KIND_GDE = 7,
    BEM_KIND_RISING = 8,
    BEM_KIND_FLAG = 9,
    BEM_KIND_PARALLEL = 10,
};

enum BemFlags : std::uint32_t {
    BEM_SHORT_WITNESS = 0x4,
    BEM_NO_WITNESS1 = 0x8,
    BEM_NO_WITNESS2 = 0x10,
    BEM_TEXT_INSIDE = 0x40,
    BEM_OUTSIDE = 0x80,
    BEM_CENTER_MARK = 0x100,
    BEM_PARENTHESES = 0x200,
    BEM_PREFIX_RADIUS = 0x400,
    BEM_SUFFIX_DEGREE = 0x800,
    BEM_PREFIX_DIAMETER = 0x1000,
    BEM_ANGLE_DEGREES = 0x2000,
    BEM_NO_ARC = 0x4000,
    BEM_HALF = 0x8000,
    BEM_ARC = 0x10000,
};

// itemType of a geometry item's style.
enum BemItemType : std::int32_t {
    BEM_ITEM_TEXT = 1,
    BEM_ITEM_TERMINATED_LINE = 7,
    BEM_ITEM_CROSS = 8,
    BEM_ITEM_FLAG_MARK = 9,
    BEM_ITEM_ARC = 10,
    BEM_ITEM_LINE = 11,
    BEM_ITEM_DOT = 12,
};

enum BemTerminator : std::uint8_t {
    BEM_TERM_NONE = 0,
    BEM_TERM_ARROW = 1,
    BEM_TERM_DOT = 7,
};

// Text alignment words as the drawing stores them: horizontal and vertical
// bits combined, the classic text-align flag values.
enum BemTextAlign : std::uint32_t {
    BEM_TA_LEFT = 0,
    BEM_TA_RIGHT = 2,
    BEM_TA_CENTER = 6,
    BEM_TA_TOP = 0,
    BEM_TA_BOTTOM = 8,
    BEM_TA_BASELINE = 24,
    BEM_TA_HORZ_MASK = 6,
    BEM_TA_VERT_MASK = 24,
};

// Colour-setup entry 22: the colour word of dimension geometry.
inline constexpr std::uint32_t kBemDimensionColor = 0x01000016;
