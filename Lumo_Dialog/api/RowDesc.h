#pragma once
// Everything a grid needs to build one row: its kind, texts, value and the
// settings of its kind. Pages fill it through the row factories.

#include "Lumo_Dialog/api/RowValue.h"

#include <cfloat>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class RowKind {
    Group,          // a caption with sub-rows
    Value,          // a plain row showing its value
    Colour,         // a colour with its chooser
    NumberWithUnit, // a number with limits, step, spin buttons and unit
    Checkbox,       // a box that toggles 0 and 1
    Header,         // a bold caption without a value
    ComboBoxEx,     // a choice among texts with pictures and data
    CrossSection,   // the combo box of cross-section shapes
    IconList,       // a choice among pictures, the value is the index
    RadioGroup,     // the row holding a group of radio buttons
    RadioButton,    // one choice of a radio group
    Vertex,         // a point x, y, z
    FullButton,     // a button over the whole value
    SingleButton,   // a value with one button beside it
    MultiButton,    // several buttons side by side
    Slider,         // a whole number 0 to 100 on a slider
    DoublePair,     // two numbers with command buttons
    Font,           // a font, chosen in the font dialog
    File,           // a file name, typed or chosen in the file prompt
};

// One choice with its texts resolved.
struct SRowChoice {
    std::string text;
    int imageIndex = -1;
    int indent = 0;
    uint64_t data = 0;
    std::string description;
};

// The settings of a number row (pages change them after the factory).
struct SNumberSettings {
    double minimum = -DBL_MAX;
    double maximum = DBL_MAX;
    double step = 0.1;
    int precision = 1;
    bool integerOnly = false;
    // 0 no check box, 1 ticked (the number counts), 2 cleared (grey, not editable)
    int checkState = 0;
    std::string unit;
};

class IGridRow;

struct RowDesc {
    RowKind kind = RowKind::Value;
    std::string caption;
    std::string description;
    RowValue value;
    uint64_t dataId = 0;
    bool editable = true;

    SNumberSettings number;                // NumberWithUnit, DoublePair sub-rows
    std::string label;                     // Checkbox, RadioButton: text beside the box
    std::vector<SRowChoice> choices;       // ComboBoxEx, CrossSection, IconList
    uint32_t pictureId = 0;                // picture strip of ComboBoxEx and IconList
    std::vector<std::string> buttonTexts;  // button rows
    // Button rows and DoublePair: the index of the button pressed (0 for a
    // single button).
    std::function<void(int)> onClick;
    // DoublePair: limits of the first and the second number.
    double pairLimits[4] = {-DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX};
    // RadioButton: a radio button of the group to join, none for a new group.
    IGridRow* radioPrevious = nullptr;
    // File: the file prompt's filter ("description|pattern|...||") and the
    // extension a chosen name without one gets.
    std::string fileFilter;
    std::string fileExtension;
};
