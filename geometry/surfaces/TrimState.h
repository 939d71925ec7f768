#pragma once
// Trim state of a surface or of a face record, as computed from its trim
// loops. The values are the stored codes and are tested as bits by callers.

#include <cstdint>

enum TrimState : std::int32_t {
    TRIM_NONE = 1,           // no trim loops
    TRIM_FULL_RECT = 2,      // outer loop = the parameter rectangle, no holes
    TRIM_FULL_RECT_HOLES = 4,  // outer loop = the parameter rectangle, with holes
    TRIM_TRIMMED = 8,
};

// Border flags of a parameter point: on the u start, u end, v start, v end.
enum UvBorderFlag : int {
    UV_BORDER_U0 = 1,
    UV_BORDER_U1 = 2,
    UV_BORDER_V0 = 16,
    UV_BORDER_V1 = 32,
    UV_BORDER_ALL = 51,
};
