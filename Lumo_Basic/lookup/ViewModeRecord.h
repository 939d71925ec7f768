#pragma once
// The description of one view mode, copied whole into a CAD view.

#include <cstdint>

struct ViewModeRecord {
    int32_t mode = 0;                           // the view-mode number
    uint32_t caps = 0;                          // capability bits of the mode
    const ViewModeRecord* alternate = nullptr;  // mode to switch to when the mode's command is chosen again
};
