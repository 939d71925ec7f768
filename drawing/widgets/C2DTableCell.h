#pragma once
// One cell of a table: the widget it holds (owned) and how the widget is
// aligned in the cell's column width and row height.

#include "drawing/widgets/C2DWidget.h"

#include <cstdint>
#include <memory>

class C2DTable;

struct C2DTableCell {
    enum : int32_t { ALIGN_NEAR = 0, ALIGN_CENTER = 1, ALIGN_FAR = 2 }; // left/top, centred, right/bottom

    std::unique_ptr<C2DWidget> widget;
    C2DTable* table = nullptr;
    int32_t horizontalAlignment = ALIGN_NEAR;
    int32_t verticalAlignment = ALIGN_NEAR;
};
