/*
 * Turns doubles into edit text and back, words the message for a rejected entry and works out
 * where a spin step lands. Formatter and reader share one text table, so the words written for
 * -DBL_MAX and DBL_MAX read back as those same numbers. A failed read carries a state, which the
 * message function turns into text using the limits. The check for a permitted step runs the
 * snapping function itself, so both agree on the landing value.
 */
#include "Lumo_Dialog/api/FloatEditFormat.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Dialog/api/NumberRowRules.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>

#include <fmt/format.h>

namespace {

const SStringEntry kTexts[] = {
    {30600, "Input Error"},
    {30601, "Value must be higher than %d."},
    {30602, "Invalid number"},
    {30603, "Value must be smaller than %d."},
    {30605, "Max"},
    {30606, "Maximum"},
    {30607, "Min"},
    {30608, "Minimum"},
};

std::string Text(uint32_t id)
{
    return LoadResourceStringOr(id, kTexts);
}

bool SameWord(std::string_view a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

int WholeLimit(double limit)
{
    // Casting a double outside the int range is undefined, so limits are clamped first: 1e12 gives
    // INT_MAX, minus infinity INT_MIN. Others lose their fraction, 2.7 becoming 2.
    if (!std::isfinite(limit) || limit >= INT_MAX)
        return limit < 0 ? INT_MIN : INT_MAX;
    if (limit <= INT_MIN)
        return INT_MIN;
    return static_cast<int>(limit);
}

// Replaces the first "%d" of a string-table text.
std::string WithNumber(std::string text, int number)
{
    const size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, fmt::format("{}", number));
    return text;
}

} // namespace

std::string FormatFloatEditValue(double x, int precision)
{
    // These two tests come before the rounding, since DBL_MAX is itself whole and would otherwise
    // print as over 300 digits.
    if (x == -DBL_MAX)
        return Text(30608);
    if (x == DBL_MAX)
        return Text(30606);
    const double tolerance = precision > 0 ? std::pow(10.0, -precision) : 1e-6;
    const double n = std::round(x);
    // With precision 2, 4.995 lies within 0.01 of 5 and shows as 5, while 0.004 is kept out of
    // this branch and shows as 0.0.
    if (n != 0.0 && std::fabs(x - n) < tolerance)
        return fmt::format("{:.0f}", x);
    std::string text;
    if (precision == 0)
        text = fmt::format("{:.6f}", x);
    else if (precision < 0)
        // "%.12g" without the locale.
        text = fmt::format("{:.12g}", x);
    else {
        text = fmt::format("{:.{}f}", x, std::min(precision, 340));
        if (!text.empty() && text.back() == '0')
            text.pop_back();
    }
    return text.substr(0, 32);
}

SFloatEditRead ReadFloatEditText(std::string_view raw, const SFloatEditLimits& limits)
{
    SFloatEditRead read;
    const std::string_view text = Trim(raw.substr(0, 119));
    if (SameWord(text, Text(30608)) || SameWord(text, Text(30607)))
        read.value = -DBL_MAX;
    else if (SameWord(text, Text(30606)) || SameWord(text, Text(30605)))
        read.value = DBL_MAX;
    else {
        const std::optional<double> number = ReadNumberText(text);
        // Digits may not produce the two values reserved for the words; the returned value stays
        // 0.
        if (!number || std::fabs(*number) == DBL_MAX) {
            read.state = FLOATEDIT_NOT_A_NUMBER;
            return read;
        }
        read.value = *number;
    }
    // Both limits are inclusive, and the words are checked too: Max against a maximum of 100 is
    // FLOATEDIT_ABOVE_MAXIMUM.
    if (limits.rangeCheck) {
        if (read.value < limits.minimum)
            read.state = FLOATEDIT_BELOW_MINIMUM;
        else if (read.value > limits.maximum)
            read.state = FLOATEDIT_ABOVE_MAXIMUM;
    }
    return read;
}

std::string FloatEditErrorText(int state, const SFloatEditLimits& limits)
{
    switch (state) {
    case FLOATEDIT_NOT_A_NUMBER:
        return Text(30602);
    case FLOATEDIT_BELOW_MINIMUM:
        return WithNumber(Text(30601), WholeLimit(limits.minimum));
    case FLOATEDIT_ABOVE_MAXIMUM:
        return WithNumber(Text(30603), WholeLimit(limits.maximum));
    default:
        return {};
    }
}

std::string FloatEditErrorCaption()
{
    return Text(30600);
}

// The value is rounded to the nearest grid index before delta is added: 7.3 with step 0.5 and
// delta 1 gives index 15, then 16, so 8.
double SnapFloatEditStep(double value, double step, int delta)
{
    if (!(step > 0.0))
        return value;
    // One product: the snapped index times the step, so that 999.9 stepped up
    // by 0.1 is 1000 and not a hair above it.
    // Where the step is a whole fraction (0.1 = 1/10), divide: 9999 / 10 is
    // 999.9 itself, while 9999 * 0.1 is a hair above it.
    const double index = std::floor(value / step + 0.5) + delta;
    const double inverse = std::round(1.0 / step);
    // A step of 0.3 fails this test, as 3 * 0.3 is 0.9, and takes the product below.
    if (inverse > 1.0 && std::fabs(inverse * step - 1.0) < 1e-12)
        return index / inverse;
    return index * step;
}

bool CanStepFloatEdit(double value, double step, int delta, const SFloatEditLimits& limits)
{
    if (delta == 0)
        return true;
    const double x = SnapFloatEditStep(value, step, delta);
    // A billionth of a step as slack keeps rounding noise from blocking a step that lands on a
    // limit. The limits apply here whatever rangeCheck says.
    const double slack = std::fabs(step) * 1e-9;
    return limits.minimum - slack <= x && x <= limits.maximum + slack;
}
