#pragma once
// Iso-colour display settings and the table of iso modes.
//
// Both are process-wide. The renderer fills the mode table at start-up,
// before the "settings" section is read, because the section stores the
// per-mode values under the modes' names.

#include <map>
#include <string>
#include <vector>

// Limits and ramp direction of one iso mode.
struct SIsoModeEntry {
    double minValue = 0.0; // lower colour limit
    double maxValue = 0.0; // upper colour limit
    bool topDown = false;  // reversed colour ramp
    bool operator==(const SIsoModeEntry&) const = default;
};

struct IsoColorSettings {
    // Highest mode number a restored current mode may have.
    static constexpr int kMaxIsoMode = 34;

    int isoMode = 0;      // current iso mode, 0 = no iso colouring ("line_mode")
    int colorLimit = 2;   // colour for values above the limit
    int gradient = 0;     // continuous or stepwise graduation
    int colorMap = 0;
    int signFilter = 2;   // which radii are shown: concave, convex or both ("show_convex")
    int placement = 3;    // edge of the legend
    int colorLevels = 10; // number of colour steps
    std::map<int, SIsoModeEntry> perMode;

    // Mode 0 means the current mode. 0.0 / false when the mode resolves to 0 or has no entry.
    double GetMinValue(int mode = 0) const;
    double GetMaxValue(int mode = 0) const;
    bool GetTopDown(int mode = 0) const;
    // The entry of a mode, created with zero values when absent.
    SIsoModeEntry& GetEntry(int mode);

    // The value coloured for one raw sample (a, b) of the current mode:
    // radii from curvatures (1/k within +-1000, 1000 for flat or filtered
    // samples) with the concave and convex filters, angles in degrees,
    // ratios in percent. Runs in parallel loops: reads isoMode only.
    double ToDisplayValue(const double sample[2]) const;
    // Six labels from the lower to the upper limit of the current mode, each
    // a number with one decimal and the mode's unit ("3 mm", "0.1°").
    std::vector<std::string> BuildLegend() const;

private:
    const SIsoModeEntry* Find(int mode) const;
};

struct SIsoMode {
    std::string name;  // narrow; the key of the mode's values in the settings file
    int command = 0;   // the view command that chooses the mode
    int nameId = 0;    // string id of the mode's name
    int unitId = 0;    // string id of its unit (0: none)
    bool inverted = false;
    double defaultMin = 0.0;
    double defaultMax = 0.0;
};

// Iso modes by mode number, in mode order.
using IsoModeTable = std::map<int, SIsoMode>;

// The two static tables of iso modes: the surface quantities (modes 1-13)
// and the rolling quantities (modes 14-30); Merge enters both into a table.
const IsoModeTable& SurfaceIsoModes();
const IsoModeTable& RollingIsoModes();
void MergeIsoModeTables(IsoModeTable& table);

// The mode's name in the UI language (its English name when no table of
// the language has it).
std::string LoadIsoModeName(const SIsoMode& mode);

IsoColorSettings& GetIsoColorSettings();
IsoModeTable& GetIsoModeTable();

// What follows a value of the iso mode: its unit after a blank, "°" right
// after the number, "NN" for a mode outside the table, nothing for a mode
// without unit.
std::string IsoUnitSuffix(int mode);
