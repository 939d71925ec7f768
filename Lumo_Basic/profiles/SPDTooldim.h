#pragma once
// Default dimensions of a roll tool segment (millimetres, the entry angle in
// radians). Kept in a named profile list (switched off in this build); the
// calibration plan holds one record of its own.

#include "Lumo_Basic/settings/SConfigProfile.h"

#include <array>
#include <cstdint>

class CArchiveNode;

namespace pard {

struct SPDTooldimValues {
    double toolWidth = 600.0;
    double toolHeight = 100.0;
    double toolLength = 1800.0;
    double toolChamfer = 3.0;
    double entryLength = 20.0;
    double entryAngle = 0.08726646259971647; // 5 degrees
    double toolReserve = 100.0;
    double toolCuttingLength = 0.0;
    double diameterOuter = 1000.0;
    double diameterInner = 800.0;
    double radiusCutter = 5.1;
    std::array<bool, 4> flags{false, true, true, true}; // not stored

    bool operator==(const SPDTooldimValues&) const = default;
};

struct SPDTooldim : public SConfigProfile, public SPDTooldimValues {
    static constexpr uint32_t kNewEntryNameId = 32158; // "Unnamed Tool dimension profile"

    void ReadNode(const CArchiveNode& node);
    // The list has no writer of its own; kept so that the record is complete.
    void WriteNode(CArchiveNode& node) const;

    bool operator==(const SPDTooldim& other) const;
};

} // namespace pard
