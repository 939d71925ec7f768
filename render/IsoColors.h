#pragma once
// What the renderer and the iso pages do with the process's iso-colour
// settings record: its start values, the limits per mode, the sign variant
// of the radius modes and the limits the shader gets.

#include <array>
#include <string>
#include <vector>

struct IsoColorSettings;

// The values at program start: mode 7, colour limit 2, continuous rainbow,
// both radius signs, legend on top, 10 levels, and the default limits of
// every mode of the mode table (registered first when empty).
void ResetIsoColorSettings(IsoColorSettings& settings);

// Sets the limits of a mode (0: the current mode; nothing when that is 0 as
// well); a new entry keeps its ramp direction unreversed.
void SetIsoLimits(IsoColorSettings& settings, double minValue, double maxValue, int mode = 0);

// For a current radius mode (4-12), the variant of its family that the sign
// filter asks for; true when the mode changed.
bool ApplyCurvatureSign(IsoColorSettings& settings);

// The limits for the shader: the upper one at least 1e-6 above the lower one
// (the shader divides by the difference).
std::array<float, 2> IsoColorLimits(const IsoColorSettings& settings);
