#pragma once
// What a template drawing shows; the kind also picks the drawing scale of the
// layout that the sheet applies when it places the template.

#include <cstdint>

enum TemplateKind : std::int32_t {
    TEMPLATE_NONE = 0,
    TEMPLATE_FRAME = 1,
    TEMPLATE_PAGE_BORDER = 2,
    TEMPLATE_CUT_AND_BEND = 3,
    TEMPLATE_TITLEBLOCK = 4,
    TEMPLATE_STAPLE_MARKER = 5,
    TEMPLATE_PRODUCT_CROSSSECTION = 6,
    TEMPLATE_PRODUCT_SIDE_VIEW = 7,
    TEMPLATE_GROOVE = 8,
    TEMPLATE_TOOL_CIRCULAR_LOWER = 9,
    TEMPLATE_TOOL_CIRCULAR_UPPER = 10,
    TEMPLATE_TOOL_DEVELOPED_LOWER = 11,
    TEMPLATE_TOOL_DEVELOPED_UPPER = 12,
    TEMPLATE_FRONTVIEW_LOWER = 13,
    TEMPLATE_FRONTVIEW_UPPER = 14,
};
