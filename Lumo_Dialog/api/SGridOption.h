#pragma once
// One choice of a combo-box row or of a radio-button group, as pages fill it.

#include <cstdint>

struct SGridOption {
    int textId = 0;        // caption of the choice (string-table id)
    int imageIndex = -1;   // picture in the row's image list, -1 none
    int indent = 0;        // indentation in the drop-down list
    uint64_t data = 0;     // the model code the choice stands for
    int descriptionId = 0; // shown while a radio button is selected
};
