#pragma once
// Roles of the geometry inside a template drawing (the GeoIdent of a member
// of its group) and the bits of the part-visibility mask.
//
// The contour roles are the contour-part flags of the cross section they were
// cut from (upper 8, lower 4, left 0x40, right 0x80).

#include "geometry/core/GeoType.h"

enum TemplateRole : GeoIdent {
    ROLE_LOWER_PROFILE = 5,
    ROLE_UPPER_PROFILE = 9,
    ROLE_PRODUCT = 22,
    ROLE_PREVIOUS = 23,
    // The impression's contour line of a front view that its width is
    // measured from.
    ROLE_FRONTVIEW_IMPRESSION = 25,
    // The halves of a sketched product outline.
    ROLE_OUTLINE_UPPER = 32,
    ROLE_OUTLINE_LOWER = 33,
    ROLE_STATION = 43,
    ROLE_BOTTOM_LEFT = 68,
    ROLE_TOP_LEFT = 72,
    ROLE_BOTTOM_RIGHT = 132,
    ROLE_TOP_RIGHT = 136,
};

enum TemplatePartMask : int {
    PART_FLAGS = 1,
    PART_ANNOTATIONS = 2,
    PART_PRODUCT = 4,
    PART_PREVIOUS = 8,
};
