/*
 * Supplies the allowed reduction range and the rating for a step from one pass shape to the next.
 * The constructor copies a fixed 7 x 7 table into a map keyed by the pair of shapes, and Find
 * builds the same key from two type words, so flag bits outside the shape mask do not affect the
 * lookup.
 */
#include "Lumo_Techno/passdesign/CGrenzabnahme.h"

#include "Lumo_Techno/passdesign/CrossSectionType.h"

KS_IMPLEMENT_DYNCREATE(CGrenzabnahme, CObject)

namespace {

struct SLimitCell {
    double minReduction, maxReduction;
    int32_t rating;
};

// Columns and rows in this order of shapes.
constexpr uint32_t kShapes[7] = {CS_CIRCLE, CS_OVAL, CS_LENS, CS_SQUARE, CS_SQUARE_FLAT, CS_RHOMB, CS_RECTANGLE};

// The row is the previous shape and the column the next one, so order matters: circle to oval
// allows 0 to 0.45, oval to circle 0 to 0.4.
constexpr SLimitCell kLimits[7][7] = {
    // from circle
    {{0, 0.05, 1}, {0, 0.45, 2}, {0, 0.42, 3}, {0.06, 0.15, 4}, {0.001, 0.002, 10}, {0.12, 0.45, 4}, {0.03, 0.4, 4}},
    // from oval
    {{0, 0.4, 2}, {0, 0.45, 3}, {0.001, 0.45, 4}, {0.1, 0.4, 2}, {0.1, 0.3, 4}, {0.12, 0.4, 4}, {0.1, 0.3, 4}},
    // from lens
    {{0, 0.4, 3}, {0, 0.45, 4}, {0, 0.45, 3}, {0.12, 0.4, 2}, {0.12, 0.3, 4}, {0.15, 0.4, 4}, {0.15, 0.3, 4}},
    // from square
    {{0.001, 0.002, 10}, {0.12, 0.45, 2}, {0.12, 0.45, 2}, {0, 0.03, 1}, {0.001, 0.002, 10}, {0, 0.25, 2}, {0.15, 0.4, 5}},
    // from square flat
    {{0.1, 0.25, 3}, {0.12, 0.41, 2}, {0.12, 0.41, 3}, {0.1, 0.3, 3}, {0, 0.05, 1}, {0.12, 0.4, 3}, {0, 0.45, 2}},
    // from rhomb
    {{0.12, 0.3, 4}, {0.12, 0.4, 4}, {0.12, 0.4, 3}, {0, 0.25, 2}, {0.12, 0.2, 4}, {0, 0.4, 2}, {0.15, 0.3, 5}},
    // from rectangle
    {{0.12, 0.3, 3}, {0.12, 0.41, 3}, {0.12, 0.45, 3}, {0.12, 0.3, 4}, {0, 0.3, 2}, {0.12, 0.4, 3}, {0, 0.4, 3}},
};

uint16_t PairKey(uint32_t previousType, uint32_t type)
{
    // Shape values 3 and 5 give 3 * 16 + 5 = 53; the factor 16 keeps pairs distinct while shape
    // values stay below 16.
    return static_cast<uint16_t>((previousType & CS_SHAPE_MASK) * 16 + (type & CS_SHAPE_MASK));
}

} // namespace

CGrenzabnahme::CGrenzabnahme()
{
    for (int from = 0; from < 7; ++from) {
        for (int to = 0; to < 7; ++to) {
            const uint16_t key = PairKey(kShapes[from], kShapes[to]);
            const SLimitCell& cell = kLimits[from][to];
            m_limits[key] = {static_cast<uint8_t>(key), cell.minReduction, cell.maxReduction, cell.rating};
        }
    }
}

const SReductionLimit* CGrenzabnahme::Find(uint32_t previousType, uint32_t type) const
{
    // The pointer refers into the map, so it must not be used after the table is gone.
    const auto it = m_limits.find(PairKey(previousType, type));
    return it == m_limits.end() ? nullptr : &it->second;
}
