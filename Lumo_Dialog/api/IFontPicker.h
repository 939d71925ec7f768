#pragma once
// Asks the user for a font. Font rows open it when clicked; the toolkit's
// grid shows the font dialog through it, and tests answer it themselves.

#include "Lumo_Dialog/api/RowValue.h"

#include <optional>
#include <string>

class IFontPicker {
public:
    virtual ~IFontPicker() = default;
    // The chosen font, starting from `current`; nothing when the user cancels.
    virtual std::optional<SGridFont> PickFont(const SGridFont& current, const std::string& caption) = 0;
};
