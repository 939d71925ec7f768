#pragma once
// Parameters with which mass-distribution curves are derived from CAD
// geometry and from scanned project files, and the default radii of a
// finished part created from a curve. Kept in a named profile list.

#include "Lumo_Basic/settings/SConfigProfile.h"

#include <cstdint>

class CArchiveNode;

namespace lumo {

// The profile's fields after the header, with the values of a new profile.
struct SMassDisValues {
    double cornerRadius = 100.0;   // default corner radius of new spine-line points (mm)
    double firstRadius = 3.0;      // fillet radius at cross-section two of a created finished part
    double otherRadius = 30.0;     // fillet radius between the sections of that part
    int symmetry = 15;             // mask of the defined quarters, 15 = no symmetry
    int mainDirection = 1;         // 1 X, 2 Y, 3 Z; sections are perpendicular to it
    int forgeDirection = 3;
    bool autoDirection = true;     // find both directions automatically
    int scheme = 1;                // 1 no spine line, 2 perpendicular, 3 shortest flow line, 4 rotational
    uint8_t csType = 1;            // raw-material shape code of a created finished part
    bool filter2 = false;
    bool filter4 = false;
    bool shiftZero = false;        // new CAD-based curves start at x = 0
    bool autoColor = false;
    int scanFiles = 100;           // stop scanning after this many files
    bool scanSubfolders = true;
    bool scanShiftZero = true;
    bool scanLabel = true;         // append the warm/cold condition to the curve name
    bool scanFullPath = false;
    uint8_t scanConvert = 0;       // warm, cold or no conversion after import
    double scanMin = 0.0;          // skip raw material below (mm)
    double scanMax = 1000.0;       // skip raw material above (mm)

    bool operator==(const SMassDisValues&) const = default;
};

struct SMassDisProfile : public SConfigProfile, public SMassDisValues {
    static constexpr uint32_t kNewEntryNameId = 32155; // "Unnamed mass distribution profile"

    // Identifiers of the built-in presets (the header's identifier).
    enum Preset : int {
        kLongPartAuto = 2,
        kSpinelinePerpendicular = 3,
        kSpinelineShortestFlowLine = 4,
        kScanProjectsBelow50 = 5,
        kScanProjectsAbove50 = 6,
        kFemSimulation = 7,
        kRotationalSymmetric = 8,
    };

    // Header of a new entry, named "Unnamed mass distribution profile", identifier 1.
    SMassDisProfile();

    // Resets every field after the header to the new-profile values; for kinds
    // 2 to 8 then sets the identifier, the preset's name and its values.
    void ApplyPreset(int kind);
    // The name of a new entry and every field after the header to its new
    // value; id, current flag and identifier stay.
    void Reset() { ApplyPreset(0); }

    void ReadNode(const CArchiveNode& node);
    void WriteNode(CArchiveNode& node) const;

    // Names and identifiers equal, then every field after the header.
    bool operator==(const SMassDisProfile& other) const;
    bool Compare(const SMassDisProfile& other) const { return *this == other; }
};

} // namespace lumo
