/*
 * Turns typed text into numbers, numbers into shown text, and spin clicks into new values. The
 * functions keep no state and signal refusal with nullopt, so a caller can leave its row as it
 * was. A commit first reads the text and then tests the limits, which are themselves allowed
 * values.
 */
#include "Lumo_Dialog/api/NumberRowRules.h"

#include "Lumo_Basic/util/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

std::optional<double> ReadNumberText(std::string_view text)
{
    std::string s(text);
    if (!IsNumberText(s))
        return std::nullopt;
    for (char& c : s)
        if (c == 'D' || c == 'd')
            c = 'e';
    // from_chars takes no leading '+': the sign is applied here.
    bool negative = false;
    size_t start = 0;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        start = 1;
    }
    double value = 0.0;
    const char* first = s.data() + start;
    const char* last = s.data() + s.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars stops at the first character it cannot use, so the whole text must have been
    // consumed. With the sign put back, "-1.5D3" gives -1500.
    if (ec != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::string NumberRowEditText(double value, int precision)
{
    return DoubleToString(value, precision);
}

std::string FormatNumberRow(double value, int precision, const std::string& unit)
{
    std::string text = DoubleToString(value, precision);
    if (!unit.empty())
        text += " " + unit;
    return text;
}

std::string NumberRowEditChars(bool integerOnly, double minimum)
{
    std::string chars = "0123456789+eE";
    if (!integerOnly)
        chars += '.';
    if (minimum < 0.0)
        chars += '-';
    return chars;
}

std::optional<double> CommitNumberText(std::string_view text, const SNumberSettings& settings)
{
    const std::optional<double> value = ReadNumberText(text);
    if (!value || *value < settings.minimum || *value > settings.maximum)
        return std::nullopt;
    if (settings.integerOnly && *value != std::floor(*value))
        return std::nullopt;
    return value;
}

std::optional<double> StepNumberRow(double value, int direction, const SNumberSettings& settings)
{
    // Written as a negation so that a NaN step is refused too.
    if (direction == 0 || !(settings.step > 0.0))
        return std::nullopt;
    double x = direction < 0 ? value - settings.step : value + settings.step;
    // With 0.2, a step of 0.1 and a maximum of 0.3, the sum is slightly above 0.3; without the
    // slack the step would be refused.
    const double slack = settings.step * 1e-9;
    if (std::fabs(x - settings.maximum) <= slack)
        x = settings.maximum;
    if (std::fabs(x - settings.minimum) <= slack)
        x = settings.minimum;
    // x equals value when the step is too small to change a very large number.
    if (x < settings.minimum || x > settings.maximum || x == value)
        return std::nullopt;
    return x;
}
