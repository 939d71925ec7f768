/*
 * Applies directory attributes to an entity's geometry: its transformation, colour and name.
 * Transformations and colour definitions are themselves entries, found by index in the same
 * records and read through their item objects. An entry without geometry is left unchanged by both
 * steps. The file also decides which entity types are supported, a test that CIgesItem uses before
 * it follows a reference.
 */
#include "Lumo_Interface/iges/IgesDirEntry.h"

#include "Lumo_Interface/iges/CIgesItem.h"
#include "Lumo_Interface/iges/IgesStructureItems.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/CTransform.h"
#include "geometry/curves/CCseg.h"
#include "geometry/core/CConic.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

SIgesDirEntry::SIgesDirEntry() = default;
SIgesDirEntry::SIgesDirEntry(SIgesDirEntry&&) noexcept = default;
SIgesDirEntry& SIgesDirEntry::operator=(SIgesDirEntry&&) noexcept = default;
SIgesDirEntry::~SIgesDirEntry() = default;

bool IsSupportedIgesType(int type)
{
    // Must stay in ascending order for the binary search, and the array size must match the list:
    // surplus elements would be zeros at the end and break the order.
    static constexpr std::array<int, 39> kTypes{100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 120, 122, 123,
                                                124, 126, 128, 140, 141, 142, 143, 144, 186, 190, 192, 194, 196,
                                                198, 212, 308, 314, 402, 406, 408, 410, 502, 504, 508, 510, 514};
    return std::binary_search(kTypes.begin(), kTypes.end(), type);
}

// Red is in the lowest byte, so number 2 gives 0x0000FF. Numbers outside 0 to 8 give black;
// negative ones refer to colour definitions and are resolved in ApplyColor.
std::uint32_t IgesColorNumberToRgb(int number)
{
    static constexpr std::array<std::uint32_t, 9> kColors{
        0x000000,   // 0: none given
        0x000000,   // 1 black
        0x0000FF,   // 2 red
        0x00FF00,   // 3 green
        0xFF0000,   // 4 blue
        0x00FFFF,   // 5 yellow
        0x7F00FF,   // 6 magenta as the format's writers give it: (255, 0, 127)
        0xFFFF00,   // 7 cyan
        0xFFFFFF,   // 8 white
    };
    return number >= 0 && number <= 8 ? kColors[static_cast<std::size_t>(number)] : 0x000000;
}

CTransform SIgesDirEntry::GetTransformMatrix() const
{
    if (type == 124 && item)
        if (const auto* matrix = dynamic_cast<const CIgesT124*>(item.get()))
            return matrix->matrix;
    return CTransform();
}

namespace {

bool IsIdentityWithin(const CTransform& t, double tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(t(r, c) - (r == c ? 1.0 : 0.0)) > tolerance)
                return false;
    return true;
}

// A move within the xy plane keeps circles and conics in their own kind.
bool IsPlanarMove(const CTransform& t)
{
    // The height is compared exactly, while the rotation part has a tolerance. Only a pure shift
    // passes: a turn about the z axis fails the matrix test too, and the curve then continues as
    // Bezier.
    if (t(2, 3) != 0.0)
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::abs(t(r, c) - (r == c ? 1.0 : 0.0)) > 1e-10)
                return false;
    return true;
}

} // namespace

void SIgesDirEntry::ApplyTransform(std::vector<SIgesDirEntry>& records, double translationFactor)
{
    // An entry without geometry keeps its transform index, so a later call can still apply it.
    if (transform == -1 || !item || !item->geometry)
        return;
    const int matrixIndex = transform;
    // Cleared before the work starts, so a second call cannot move the geometry twice; an index
    // outside the records is used up as well.
    transform = -1;
    if (matrixIndex < 0 || matrixIndex >= static_cast<int>(records.size()))
        return;
    CTransform t = records[static_cast<std::size_t>(matrixIndex)].GetTransformMatrix();
    // Only the translation column holds lengths: with a factor of 25.4, a shift of 2 becomes 50.8,
    // while the rotation stays as it is.
    for (int r = 0; r < 3; ++r)
        t(r, 3) *= translationFactor;
    if (IsIdentityWithin(t, 1e-10))
        return;

    CGeo* geometry = item->geometry.get();
    if ((geometry->IsCircle() || geometry->IsConic()) && !IsPlanarMove(t)) {
        // Circles and conics live in the xy plane; anything else moves them
        // out of it, so they continue as their Bezier form.
        CGeo* bezier = geometry->IsConic() ? CCseg::FromConic(*static_cast<const CConic*>(geometry))
                                           : geometry->ToBezier(0.01);
        // The reset deletes the original curve, so the local pointer must move to the Bezier form
        // before the transform. If the conversion yields nothing, the entity is left without
        // geometry.
        item->geometry.reset(bezier);
        if (!bezier)
            return;
        geometry = bezier;
    }
    geometry->Transform(t);
}

// The geometry's own name wins, otherwise type, label and subscript stand in: type 110, label
// "LINE1", subscript 3 and number 7 give "T110:LINE1_3:7". A blank label and subscript 0 give
// "T110::7". The cut to 80 bytes comes before the number is added, so the number is kept.
std::string SIgesDirEntry::GetEntityName() const
{
    std::string name;
    if (item && item->geometry)
        name = item->geometry->GetName();
    if (!name.empty()) {
        if (name.size() > 80)
            name.resize(80);
    } else {
        name = fmt::format("T{}:", type);
        const auto first = label.find_first_not_of(' ');
        if (first != std::string::npos) {
            const auto last = label.find_last_not_of(' ');
            name += label.substr(first, last - first + 1);
            name += '_';
        }
        if (subscript != 0)
            name += fmt::format("{}", subscript);
    }
    return name + fmt::format(":{}", number);
}

void SIgesDirEntry::ApplyColor(const std::vector<SIgesDirEntry>& records)
{
    if ((type == 308 || type == 408) && hierarchy == 1)
        return;   // deferred: members keep their own colours
    std::uint32_t rgb = 0;
    if (color < 0) {
        // A negative colour is the negated directory line of a definition, and each entry has two
        // lines: -5 / -2 = 2, the third entry. White remains when the index does not lead to a
        // colour definition.
        const int index = color / -2;
        rgb = 0xFFFFFF;
        if (index >= 0 && index < static_cast<int>(records.size())) {
            const SIgesDirEntry& definition = records[static_cast<std::size_t>(index)];
            if (definition.type == 314 && definition.item)
                if (const auto* c = dynamic_cast<const CIgesT314*>(definition.item.get()))
                    rgb = c->rgb;
        }
    } else {
        rgb = IgesColorNumberToRgb(color);
    }
    if (item && item->geometry)
        item->geometry->SetColor(rgb);
}

// Frees the object with its geometry but keeps the entry, so the indices of other records stay
// valid and Ref then returns null for this one.
void SIgesDirEntry::DeleteItem()
{
    item.reset();
}
