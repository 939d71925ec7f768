#pragma once
// The value of a grid row without the toolkit's variant type.

#include <cstdint>
#include <string>
#include <variant>

struct SGridPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const SGridPoint&) const = default;
};

// A colour word with red in the low byte.
struct SGridColour {
    uint32_t rgb = 0;
    bool operator==(const SGridColour&) const = default;
};

// Empty, flag, whole number, number, text, point or colour.
using RowValue = std::variant<std::monostate, bool, int32_t, double, std::string, SGridPoint, SGridColour>;

// The value read as a number: a flag as 0 or 1, a text by its number; 0 else.
double RowValueAsDouble(const RowValue& value);
// The value as a whole number (flags 0 or 1, numbers truncated).
int32_t RowValueAsInt(const RowValue& value);
// The text held, empty for any other kind.
std::string RowValueAsText(const RowValue& value);
