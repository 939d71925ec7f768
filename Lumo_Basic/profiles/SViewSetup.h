#pragma once
// How tool segments and products are shown in a view: reference marks, solid
// or wire display, flat tools, symmetry and a second contour. Kept in a named
// profile list (switched off in this build: the list gets no defaults and its
// section is not read).

#include "Lumo_Basic/settings/SConfigProfile.h"

#include <cstdint>

class CArchiveNode;

namespace kest {

// Default tool and product symmetries (masks of cross-section quarters).
extern int32_t g_DefaultToolSymmetry;    // 12, the bottom half
extern int32_t g_DefaultProductSymmetry; // 15, the whole

struct SViewSetupValues {
    double extraAngle = 0.0;
    double refDist = 50.0;        // reference distance
    bool showRef = true;
    uint8_t refNumber = 0;
    bool toolSolid = false;
    bool toolWire = false;
    bool toolFlat = false;
    int32_t toolSymmetry = 12;
    bool showProduct = true;
    bool productSolid = true;
    bool productWire = true;
    uint32_t productSymmetry = 15;
    bool showIc = true;           // the second contour
    bool icSamePos = false;
    uint8_t icExtraAngle = 0;

    bool operator==(const SViewSetupValues&) const = default;
};

struct SViewSetup : public SConfigProfile, public SViewSetupValues {
    static constexpr uint32_t kNewEntryNameId = 31857; // "View setup"

    enum Preset : int {
        kStandardView = 9,
        kClassicView = 10,
        kProductView = 11,
        kFlatView = 12,
    };

    // 9 to 12 when the name equals a preset's name in the UI language, else 1.
    int IdentifierFromName() const;
    // Kinds 9 to 12; any other kind changes nothing.
    void ApplyPreset(int kind);

    void ReadNode(const CArchiveNode& node);
    // The list has no writer of its own; kept so that the record is complete.
    void WriteNode(CArchiveNode& node) const;

    bool operator==(const SViewSetup& other) const;
};

} // namespace kest
