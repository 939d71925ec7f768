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

// A font as the stored font records describe one: the face, the character
// height in pixels at 96 per inch (negative, as the records keep it), the
// weight (400 normal, 700 bold) and the effects.
struct SGridFont {
    std::string faceName;
    int32_t height = 0;
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const SGridFont&) const = default;
};

// Empty, flag, whole number, number, text, point, colour or font.
using RowValue =
    std::variant<std::monostate, bool, int32_t, double, std::string, SGridPoint, SGridColour, SGridFont>;

// The value read as a number: a flag as 0 or 1, a text by its number; 0 else.
double RowValueAsDouble(const RowValue& value);
// The value as a whole number (flags 0 or 1, numbers truncated).
int32_t RowValueAsInt(const RowValue& value);
// The text held, empty for any other kind.
std::string RowValueAsText(const RowValue& value);

// How a font row shows its font: "Face, 9 pt, bold, italic" (the size in
// points, the effects that are set).
std::string FontText(const SGridFont& font);
// The size in points of a height in pixels at 96 per inch (sign ignored),
// rounded to a tenth.
double FontPointSize(int32_t height);
// The stored height (negative pixels at 96 per inch) of a size in points.
int32_t FontHeightOfPoints(double points);
