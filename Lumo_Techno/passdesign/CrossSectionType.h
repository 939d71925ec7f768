#pragma once
// The cross-section type word: the shape in its low four bits, variants above.
// The tables that name, colour and validate type words.

#include <array>
#include <cstdint>
#include <span>
#include <string>

// Shape codes (type & 0xf).
inline constexpr uint32_t CS_CIRCLE = 1;
inline constexpr uint32_t CS_SQUARE = 2;
inline constexpr uint32_t CS_LENS = 3;
inline constexpr uint32_t CS_SQUARE_FLAT = 4;
inline constexpr uint32_t CS_RECTANGLE = 5;
inline constexpr uint32_t CS_RHOMB = 6;
inline constexpr uint32_t CS_OVAL = 8;

// Bits of the type word.
inline constexpr uint32_t CS_SHAPE_MASK = 0xf;
inline constexpr uint32_t CS_ROUND_EDGES = 0x10;    // corners are arcs after the shape formulas
inline constexpr uint32_t CS_DRAFT_ANGLE = 0x20;    // draft angle on the product flanks
inline constexpr uint32_t CS_LEADING_GROOVE = 0x40; // leading groove of depth grooveDepth
inline constexpr uint32_t CS_ASYMMETRIC_TOP = 0x80;
inline constexpr uint32_t CS_ASYMMETRIC_BOTTOM = 0x100;
inline constexpr uint32_t CS_ASYMMETRIC = CS_ASYMMETRIC_TOP | CS_ASYMMETRIC_BOTTOM;

struct SCrossSectionShapeInfo {
    uint32_t code;
    const char* className;
    uint32_t longNameId;
    uint32_t shortNameId;
    uint32_t displayColor;
};

// The seven shapes in the order of the shape lists of the user interface.
inline constexpr int kCrossSectionShapeCount = 7;
extern const std::array<SCrossSectionShapeInfo, kCrossSectionShapeCount> kCrossSectionShapes;

// Index of the shape (type & 0xf) in kCrossSectionShapes; -1 for no shape.
int CrossSectionShapeIndex(uint32_t type);

// The shapes that accept round edges (bit 0x10): square, square flat, rectangle, rhomb.
bool IsRoundEdgeShape(uint32_t type);
// Which radii a type has, by type & 0x1f.
bool HasRadiusTop(uint32_t type);
bool HasRadiusDiagonal(uint32_t type);
bool HasRadiusSide(uint32_t type);

// The 48 valid type words, in their historical order.
std::span<const uint32_t> ValidCrossSectionTypes();
bool IsValidCrossSectionType(uint32_t type);

// Display colour (0x00BBGGRR) of a type, by type & 0x1f; white for no shape.
uint32_t CrossSectionDisplayColor(uint32_t type);

// Loads the short codes and long names of the seven shapes from the string
// table of the current language, once per process.
void LoadCrossSectionTypeNames();
// The long names and short codes in table order (loaded on first use).
const std::array<std::string, kCrossSectionShapeCount>& CrossSectionLongNames();
const std::array<std::string, kCrossSectionShapeCount>& CrossSectionShortNames();
// The long name of the shape of a type word; empty for no shape.
std::string GetCrossSectionTypeName(uint32_t type);
