/*
 * Maps SI prefix texts to codes and codes to powers of ten, and works out a unit's size in its SI
 * base unit. Both lookups search the one table, and ToSI gets its exponent through PrefixPower, so
 * a prefix without a row there has no text form and scales by 1.
 */
#include "Lumo_Interface/step/STEPUnit.h"

#include <cmath>
#include <cstring>

namespace {

struct SPrefixRow {
    const char* text;
    std::int32_t code;
    int power;
};

constexpr SPrefixRow kPrefixes[] = {
    {"EXA", STEPPrefix_Exa, 18},     {"PETA", STEPPrefix_Peta, 15},   {"TERA", STEPPrefix_Tera, 12},
    {"GIGA", STEPPrefix_Giga, 9},    {"MEGA", STEPPrefix_Mega, 6},    {"KILO", STEPPrefix_Kilo, 3},
    {"HECTO", STEPPrefix_Hecto, 2},  {"DECA", STEPPrefix_Deca, 1},    {"DECI", STEPPrefix_Deci, -1},
    {"CENTI", STEPPrefix_Centi, -2}, {"MILLI", STEPPrefix_Milli, -3}, {"MICRO", STEPPrefix_Micro, -6},
    {"NANO", STEPPrefix_Nano, -9},   {"PICO", STEPPrefix_Pico, -12},  {"FEMTO", STEPPrefix_Femto, -15},
    {"ATTO", STEPPrefix_Atto, -18},
};

} // namespace

int STEPUnit::PrefixPower(std::int32_t prefix)
{
    for (const SPrefixRow& row : kPrefixes)
        if (row.code == prefix)
            return row.power;
    return 0;
}

std::int32_t STEPUnit::PrefixFromText(const char* text)
{
    // strcmp must not be given null. The match is exact, so "milli" in lower case finds no row.
    if (!text)
        return STEPPrefix_Unknown;
    for (const SPrefixRow& row : kPrefixes)
        if (std::strcmp(row.text, text) == 0)
            return row.code;
    return STEPPrefix_Unknown;
}

double STEPUnit::ToSI() const
{
    const int power = PrefixPower(prefix);
    // Exact powers of ten from a literal: pow(10, -3) is not exactly 1e-3.
    static constexpr double kNegative[] = {1.0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9,
                                           1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18};
    // Both arrays end at index 18, the largest power in kPrefixes; a row beyond 18 either way
    // would index past them.
    static constexpr double kPositive[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                           1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    // MILLI has power -3 and picks kNegative[3], so a factor of 25.4 gives 0.0254.
    return power < 0 ? factor * kNegative[-power] : factor * kPositive[power];
}
