#pragma once
// What the calibration-plan arrangement needs to know of the plan: how many
// passes it has and how many roll positions its finished product has.

#include <cstdint>

class CCPOwner;

struct SPlanCounts {
    uint32_t passCount = 0;            // L: the plan's bands are 0..L (raw material first)
    uint32_t lastProductPositions = 0; // Q: cross-sections of every band after the first

    // Read under the plan lock, which is released again before anything is
    // placed; zero without an owner or a plan.
    static SPlanCounts Read(CCPOwner* owner);
};
