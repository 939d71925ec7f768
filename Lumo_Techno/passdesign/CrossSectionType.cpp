/*
 * Answers questions about a type word from constant tables and from names loaded once. The shape's
 * index in kCrossSectionShapes ties the parts together: colours and names are looked up by it. The
 * radius tests and the colour choice mask the word first, so draft, groove and asymmetry bits do
 * not affect them, while validation compares the whole word. The name functions trigger the
 * loading themselves, so callers need no set-up call.
 */
#include "Lumo_Techno/passdesign/CrossSectionType.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Techno/passdesign/PassDesignTexts.h"

#include <algorithm>
#include <mutex>

// The row order is also the index order of both name arrays, so a moved row moves its names in
// every list filled from them.
const std::array<SCrossSectionShapeInfo, kCrossSectionShapeCount> kCrossSectionShapes = {{
    {CS_CIRCLE, "CKreis", 30679, 31058, 0x00FF00},
    {CS_OVAL, "COval", 30976, 31060, 0xC0C0C0},
    {CS_LENS, "CLinse", 30759, 31059, 0x00FFFF},
    {CS_SQUARE, "CQuadrat", 31043, 31061, 0xFF0000},
    {CS_SQUARE_FLAT, "CFlach", 30520, 31057, 0xFF0000},
    {CS_RHOMB, "CRaute", 31044, 31062, 0x808000},
    {CS_RECTANGLE, "CRechteck", 31045, 31063, 0x800080},
}};

namespace {

// Whole words are listed because not every combination of bits is allowed: 0x21 is a circle with
// draft angle, but 0x11, a circle with round edges, is absent.
constexpr uint32_t kValidTypes[] = {
    0x01, 0x21, 0x41, 0x61,                                  // circle
    0x08, 0x28, 0x48, 0x68,                                  // oval
    0x03, 0x23, 0x43, 0x63,                                  // lens
    0x02, 0x22, 0x82, 0xA2, 0x102, 0x122, 0x182, 0x1A2,      // square
    0x12, 0x32, 0x92, 0xB2, 0x112, 0x132, 0x192, 0x1B2,
    0x04, 0x24, 0x44, 0x64, 0x14, 0x34, 0x54, 0x74,          // square flat
    0x05, 0x25, 0x45, 0x65, 0x15, 0x35, 0x55, 0x75,          // rectangle
    0x06, 0x26, 0x16, 0x36,                                  // rhomb
};
static_assert(std::size(kValidTypes) == 48);

bool LowBitsIn(uint32_t type, uint32_t mask, std::initializer_list<uint32_t> values)
{
    return std::find(values.begin(), values.end(), type & mask) != values.end();
}

struct TypeNames {
    std::array<std::string, kCrossSectionShapeCount> longNames;
    std::array<std::string, kCrossSectionShapeCount> shortNames;
};

// A function-local static is constructed on first use, so the names are usable even during the
// start-up of other static objects.
TypeNames& Names()
{
    static TypeNames names;
    return names;
}

std::once_flag g_namesLoaded;

} // namespace

int CrossSectionShapeIndex(uint32_t type)
{
    // Codes 0 and 7 and those above 8 match no row and end at -1, which callers must test before
    // indexing.
    for (int i = 0; i < kCrossSectionShapeCount; ++i)
        if (kCrossSectionShapes[i].code == (type & CS_SHAPE_MASK))
            return i;
    return -1;
}

bool IsRoundEdgeShape(uint32_t type)
{
    return LowBitsIn(type, 0xf, {2, 4, 5, 6});
}

bool HasRadiusTop(uint32_t type)
{
    // Values from 18 up are shapes with round edges: 0x32 & 0x1f = 0x12 = 18, a rounded square
    // whose draft bit has been masked off.
    return LowBitsIn(type, 0x1f, {2, 3, 6, 8, 18, 20, 21, 22});
}

bool HasRadiusDiagonal(uint32_t type)
{
    // Plain square flats and rectangles (4, 5) have this radius alone; with round edges (20, 21)
    // they have all three.
    return LowBitsIn(type, 0x1f, {4, 5, 18, 20, 21, 22});
}

bool HasRadiusSide(uint32_t type)
{
    return LowBitsIn(type, 0x1f, {2, 6, 8, 18, 20, 21, 22});
}

std::span<const uint32_t> ValidCrossSectionTypes()
{
    return kValidTypes;
}

bool IsValidCrossSectionType(uint32_t type)
{
    return std::find(std::begin(kValidTypes), std::end(kValidTypes), type) != std::end(kValidTypes);
}

uint32_t CrossSectionDisplayColor(uint32_t type)
{
    // Rounded shapes take their colours here, since the table holds only those of the plain
    // shapes; a rounded word without a case, such as 0x11, falls through to white.
    switch (type & 0x1f) {
    case 18:
    case 20:
        return 0xFFFF00;
    case 21:
        return 0xFF00FF;
    case 22:
        return 0x008000;
    default:
        break;
    }
    if ((type & CS_ROUND_EDGES) == 0) {
        const int index = CrossSectionShapeIndex(type);
        if (index >= 0)
            return kCrossSectionShapes[index].displayColor;
    }
    return 0xFFFFFF;
}

void LoadCrossSectionTypeNames()
{
    // Loaded once: a later change of the UI language keeps the first names,
    // as every list that shows them was filled from them.
    std::call_once(g_namesLoaded, [] {
        // Must precede the lookups below, which read the texts it registers.
        RegisterPassDesignTexts();
        TypeNames& names = Names();
        for (int i = 0; i < kCrossSectionShapeCount; ++i) {
            names.shortNames[i] = LoadResourceString(kCrossSectionShapes[i].shortNameId);
            names.longNames[i] = LoadResourceString(kCrossSectionShapes[i].longNameId);
        }
    });
}

const std::array<std::string, kCrossSectionShapeCount>& CrossSectionLongNames()
{
    LoadCrossSectionTypeNames();
    return Names().longNames;
}

const std::array<std::string, kCrossSectionShapeCount>& CrossSectionShortNames()
{
    LoadCrossSectionTypeNames();
    return Names().shortNames;
}

std::string GetCrossSectionTypeName(uint32_t type)
{
    const int index = CrossSectionShapeIndex(type);
    if (index < 0)
        return {};
    return CrossSectionLongNames()[index];
}
