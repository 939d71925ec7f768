#pragma once
// Number texts for labels, edit fields and diagram axes.

#include <cstdint>
#include <string>

// The number with "%d".
std::string IntToString(int value);

// Fixed-point text of a value with the given number of decimals, rounded.
// A value of magnitude 1 or more loses trailing zeros of its fraction (and the
// point when nothing follows it): 2.000 with 3 decimals is "2". A magnitude
// below 1 keeps all its decimals: 0.5 with 3 decimals is "0.500". A value that
// rounds to zero is "0" without sign. Negative decimals count as 0.
std::string DoubleToString(double value, int decimals);

// Whether the text is a decimal number: optional sign, digits with at most one
// point, optional exponent (D, d, E or e) with optional sign and digits. Blanks
// at both ends are removed from the text in place first; an empty text is no
// number.
bool IsNumberText(std::string& text);

// Ticks of a diagram axis: at origin + i x step for i from first to last.
struct SAxisTicks {
    double step = 0.0;
    int32_t last = 0;
    int32_t first = 0;
};

// A round step for an axis from a to b (either order) that gives about twelve
// intervals, with the tick indices around the range.
SAxisTicks ComputeAxisTicks(double a, double b, double origin);
