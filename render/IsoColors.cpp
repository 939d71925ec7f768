/*
 * Fills the iso-colour record with start values, keeps the limits per mode, and derives the sign
 * variant and shader limits from it.
 */
#include "render/IsoColors.h"

#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "render/CIsoTextureMap.h"

#include <cmath>

void ResetIsoColorSettings(IsoColorSettings& s)
{
    // The loop below reads the mode table, so the modes must be registered first.
    RegisterIsoModes();
    s.isoMode = 7;
    s.colorLimit = 2;
    s.gradient = 0;
    s.colorMap = 0;
    s.signFilter = 2;
    s.placement = 3;
    s.colorLevels = 10;
    s.perMode.clear();
    for (const auto& [mode, entry] : GetIsoModeTable())
        SetIsoLimits(s, entry.defaultMin, entry.defaultMax, mode);
}

void SetIsoLimits(IsoColorSettings& s, double minValue, double maxValue, int mode)
{
    if (mode == 0)
        mode = s.isoMode;
    if (mode == 0)
        return;
    SIsoModeEntry& entry = s.GetEntry(mode);
    entry.minValue = minValue;
    entry.maxValue = maxValue;
}

bool ApplyCurvatureSign(IsoColorSettings& s)
{
    const int mode = s.isoMode;
    if (mode < 4 || mode > 12)
        return false;
    // Integer division drops the place within the family: mode 9 gives 4 + 5 / 3 * 3 = 7. Sign
    // filter 0 then selects 8, filter 1 selects 9, and other values keep 7.
    const int family = 4 + (mode - 4) / 3 * 3; // 4, 7 or 10
    const int offset = s.signFilter == 0 ? 1 : s.signFilter == 1 ? 2 : 0;
    s.isoMode = family + offset;
    return s.isoMode != mode;
}

std::array<float, 2> IsoColorLimits(const IsoColorSettings& s)
{
    const double lower = s.GetMinValue();
    double upper = s.GetMaxValue();
    if (std::fabs(upper - lower) < 1e-6)
        upper = lower + 1e-6;
    return {static_cast<float>(lower), static_cast<float>(upper)};
}
