#pragma once
// Identity and type codes of geometry entities.

#include <cstdint>

// Process-wide identity of a live entity; never 0 for a constructed one and
// never reused within a run. No file stores it.
using UID = std::uint64_t;

// Role of an entity in a project (template, pass or product part), assigned
// by the pass design and the drawings; roles also carry body flags and
// quadrant bits, hence a plain 32-bit value. 0 is no role.
using GeoIdent = std::int32_t;
inline constexpr GeoIdent kGeoIdentNone = 0;

// Type code each entity reports (GetType). GT_SPLINE_FAMILY and
// GT_SURFACE_FAMILY are family codes: no entity reports them, but IsType
// answers true for them on the members of the family. Codes 2 and 4 are
// reported by no class.
enum GeoType : std::int32_t {
    GT_GEO = 0,
    GT_VERTEX = 1,
    GT_RESERVED_2 = 2,
    GT_EDGE = 3,
    GT_RESERVED_4 = 4,
    GT_PLANE = 5,
    GT_CIRCLE = 6,
    GT_CONIC = 7,
    GT_SPLINE_FAMILY = 8,
    GT_CSEG = 9,
    GT_CPOLY = 10,
    GT_CNURB = 11,
    GT_CNURB_RATIONAL = 12,
    GT_COMPOSITE = 13,
    GT_SURFACE_FAMILY = 14,
    GT_BEZSURF = 15,
    GT_NURBSSURF = 16,
    GT_NURBSSURF_RATIONAL = 17,
    GT_PLANESURF = 18,
    GT_TRIREP = 19,
    GT_GROUP = 20,
    GT_PROXY = 21,
    GT_MULTIINSTANCE = 22,
};

// Colour words of an entity: bit 24 clear, a colour value with red in the
// lowest byte; exactly kColorNone, no colour of its own (the default drawing
// colour applies); bit 24 and other bits set, the low 16 bits name an entry
// of the current colour setup.
inline constexpr std::uint32_t kColorNone = 0x01000000u;
inline constexpr std::uint32_t kColorSetupBit = 0x01000000u;

constexpr bool IsColorValue(std::uint32_t word) { return (word & kColorSetupBit) == 0; }
constexpr bool IsColorSetupEntry(std::uint32_t word) { return word != kColorNone && (word & kColorSetupBit) != 0; }
constexpr int ColorSetupEntry(std::uint32_t word) { return static_cast<int>(word & 0xFFFFu); }
constexpr std::uint32_t MakeColorSetupWord(int entry) { return kColorSetupBit | (static_cast<std::uint32_t>(entry) & 0xFFFFu); }
