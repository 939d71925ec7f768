#pragma once
// The text rules of number rows: how a value shows, which characters an edit
// takes, what a typed text commits and where a spin step goes. Numbers are
// read and written without the user's locale: a decimal comma never turns
// into a number.

#include "Lumo_Dialog/api/RowDesc.h"

#include <optional>
#include <string>
#include <string_view>

// A decimal number text (sign, digits, one point, exponent E or D) read as a
// double; nullopt for anything else, a comma included, and for a value out of
// the double's range.
std::optional<double> ReadNumberText(std::string_view text);

// The shown text: the value with `precision` decimals (trailing zeros of
// values of 1 or more dropped, 0 as "0"), then a blank and the unit.
std::string FormatNumberRow(double value, int precision, const std::string& unit);
// The text an in-place edit starts with: the number without its unit.
std::string NumberRowEditText(double value, int precision);

// The characters an in-place edit accepts: digits, '+', 'e', 'E', the point
// unless whole numbers only, '-' only when the minimum is negative.
std::string NumberRowEditChars(bool integerOnly, double minimum);

// The value a typed text commits, nullopt when the text is no number or lies
// outside the limits: then the row keeps its value silently and nothing is
// committed.
std::optional<double> CommitNumberText(std::string_view text, const SNumberSettings& settings);

// One spin step down (direction < 0) or up: the new value, nullopt at a limit.
// A step that lands within a rounding error of a limit lands on it, so a held
// button stops exactly there.
std::optional<double> StepNumberRow(double value, int direction, const SNumberSettings& settings);
