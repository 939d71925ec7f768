#pragma once
// Ascending order of doubles with NaN after every number. Plain < is no
// strict weak order once a NaN appears (values read from files, degenerate
// geometry), and a sort with such a comparison may run outside its range.

#include <cmath>

inline bool AscendingNaNLast(double a, double b)
{
    return std::isnan(b) ? !std::isnan(a) : a < b;
}
