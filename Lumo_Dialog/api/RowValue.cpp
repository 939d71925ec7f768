/*
 * Converts the row value variant to plain numbers and texts, and font sizes between pixels and
 * points. The whole-number reading builds on the double reading, so both treat flags and texts
 * alike.
 */
#include "Lumo_Dialog/api/RowValue.h"

#include "Lumo_Dialog/api/NumberRowRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

double RowValueAsDouble(const RowValue& value)
{
    if (const bool* b = std::get_if<bool>(&value))
        return *b ? 1.0 : 0.0;
    if (const int32_t* i = std::get_if<int32_t>(&value))
        return *i;
    if (const double* d = std::get_if<double>(&value))
        return *d;
    if (const std::string* s = std::get_if<std::string>(&value))
        return ReadNumberText(*s).value_or(0.0);
    // Empty values, points, colours and fonts end here.
    return 0.0;
}

int32_t RowValueAsInt(const RowValue& value)
{
    const double d = RowValueAsDouble(value);
    // A double holds every int32_t exactly, so the detour loses nothing. The checks must come
    // before the cast, which is undefined for values out of range: 3e9 gives the largest int32_t,
    // NaN and infinities give 0, and -2.9 gives -2.
    if (!std::isfinite(d))
        return 0;
    if (d >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (d <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

std::string RowValueAsText(const RowValue& value)
{
    if (const std::string* s = std::get_if<std::string>(&value))
        return *s;
    return {};
}

double FontPointSize(int32_t height)
{
    const double pixels = std::fabs(static_cast<double>(height));
    // A height of -12 gives 12 * 72 / 96 = 9 points.
    return std::round(pixels * 72.0 / 96.0 * 10.0) / 10.0;
}

int32_t FontHeightOfPoints(double points)
{
    if (!std::isfinite(points) || points <= 0.0)
        return 0;
    // 9 points give -12. The cap at 4096 points keeps the result small enough for int32_t.
    return -static_cast<int32_t>(std::lround(std::min(points, 4096.0) * 96.0 / 72.0));
}

std::string FontText(const SGridFont& font)
{
    std::string text = font.faceName;
    if (font.height != 0)
        text += fmt::format(", {} pt", FontPointSize(font.height));
    if (font.weight >= 600)
        text += ", bold";
    if (font.italic)
        text += ", italic";
    if (font.underline)
        text += ", underline";
    if (font.strikeOut)
        text += ", strike-through";
    return text;
}
