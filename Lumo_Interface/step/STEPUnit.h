#pragma once
// A unit as a STEP file declares it: kind, SI prefix, base unit and a factor.

#include <cstdint>

// Unit kinds.
enum STEPUnitKind : std::int32_t {
    STEPUnit_None = 0, // not usable
    STEPUnit_Length = 1,
    STEPUnit_PlaneAngle = 2,
    STEPUnit_SolidAngle = 3,
};

// Base unit names.
enum STEPUnitName : std::int32_t {
    STEPUnitName_None = 0,
    STEPUnitName_Metre = 1,
    STEPUnitName_Radian = 2,
    STEPUnitName_Steradian = 3,
};

// SI prefix codes: 0 and 1 mean no prefix, 2 EXA ... 17 ATTO.
enum STEPPrefix : std::int32_t {
    STEPPrefix_Unknown = 0,
    STEPPrefix_None = 1,
    STEPPrefix_Exa = 2,
    STEPPrefix_Peta,
    STEPPrefix_Tera,
    STEPPrefix_Giga,
    STEPPrefix_Mega,
    STEPPrefix_Kilo,
    STEPPrefix_Hecto,
    STEPPrefix_Deca,
    STEPPrefix_Deci,
    STEPPrefix_Centi,
    STEPPrefix_Milli,
    STEPPrefix_Micro,
    STEPPrefix_Nano,
    STEPPrefix_Pico,
    STEPPrefix_Femto,
    STEPPrefix_Atto = 17,
};

struct STEPUnit {
    std::int32_t kind = STEPUnit_None;
    std::int32_t prefix = STEPPrefix_None;
    std::int32_t name = STEPUnitName_None;
    double factor = 1.0; // applied before the prefix

    // Power of ten of a prefix code (0 for codes without a prefix or unknown).
    static int PrefixPower(std::int32_t prefix);
    // Prefix code of an SI_UNIT prefix enumeration text ("MILLI" -> 12); 0 for
    // any text that is not a prefix.
    static std::int32_t PrefixFromText(const char* text);

    // Size of one unit in the SI base unit: factor x 10^prefix power
    // (a millimetre gives 0.001).
    double ToSI() const;

    friend bool operator==(const STEPUnit&, const STEPUnit&) = default;
};
