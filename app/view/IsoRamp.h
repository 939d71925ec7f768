#pragma once
// The colour ramp of the iso display: hues from green towards red (or round
// the whole circle), continuous or in steps, with the two out-of-range
// entries at its ends that say what values beyond the limits show.

#include <array>
#include <vector>

struct IsoColorSettings;

struct HsvColor {
    float hue = 0.0f; // degrees
    float saturation = 0.0f;
    float value = 0.0f;
    float alpha = 1.0f;
};

using RgbaColor = std::array<float, 4>;

// The standard conversion; a hue below -60 or from 420 degrees gives black.
RgbaColor HsvToRgb(const HsvColor& color);

// Entries 1 .. size - skip - 1 from hue a to hue b inclusive.
void FillHueRamp(std::vector<RgbaColor>& table, float hueStart, float hueEnd, float saturation, float value,
                 float alpha, int skip);

struct SIsoRamp {
    // Entry 0: below the lower limit (always clear: the geometry's own
    // colour); the last: above the upper limit.
    std::vector<RgbaColor> colors;
    bool linear = true; // continuous graduation
};

// The ramp of the settings' current mode.
SIsoRamp BuildIsoColorTable(const IsoColorSettings& settings);
