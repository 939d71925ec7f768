#pragma once
// Limit reductions: for every pair of consecutive pass shapes the smallest and
// largest area reduction of the next pass and a rating of the pair.

#include "platform/RuntimeClass.h"

#include <cstdint>
#include <map>

struct SReductionLimit {
    uint8_t key = 0;           // previous shape * 16 + next shape
    double minReduction = 0.0; // fractions
    double maxReduction = 0.0;
    int32_t rating = 0;        // 1 best, larger worse; 10: do not use
};

class CGrenzabnahme : public CObject {
    KS_DECLARE_DYNCREATE(CGrenzabnahme)

public:
    // Holds the record of every ordered pair of the seven shapes.
    CGrenzabnahme();

    // The record of the pair of shapes (type & 0xf of each type word), or null.
    const SReductionLimit* Find(uint32_t previousType, uint32_t type) const;
    std::size_t GetCount() const { return m_limits.size(); }

    // What callers use where a pair has no record.
    static constexpr double kMissingMinReduction = 0.0;
    static constexpr double kMissingMaxReduction = 0.001;
    static constexpr int32_t kMissingRating = 0;

private:
    std::map<uint16_t, SReductionLimit> m_limits;
};
