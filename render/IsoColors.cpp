#include "render/IsoColors.h"

#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/NumberText.h"
#include "render/CIsoTextureMap.h"

#include <cmath>

namespace {

constexpr uint32_t kDegreeId = 31834;
constexpr uint32_t kUnknownUnitId = 30581;
const SStringEntry kUnitTexts[] = {
    {kDegreeId, "\xC2\xB0"}, {31839, "mm"}, {31840, "mm\xC2\xB2"}, {31842, "%"}, {8619, " "}, {kUnknownUnitId, "NN"},
};

} // namespace

void ResetIsoColorSettings(IsoColorSettings& s)
{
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
    const int family = 4 + (mode - 4) / 3 * 3; // 4, 7 or 10
    const int offset = s.signFilter == 0 ? 1 : s.signFilter == 1 ? 2 : 0;
    s.isoMode = family + offset;
    return s.isoMode != mode;
}

std::vector<std::string> BuildIsoLegend(const IsoColorSettings& s)
{
    const double lo = s.GetMinValue();
    const double hi = s.GetMaxValue();
    const std::string suffix = IsoUnitSuffix(s.isoMode);
    std::vector<std::string> labels;
    for (int i = 0; i < 6; ++i)
        labels.push_back(DoubleToString(lo + i * (hi - lo) / 5, 1) + suffix);
    return labels;
}

std::string IsoUnitSuffix(int mode)
{
    uint32_t unitId = kUnknownUnitId;
    if (mode != 0) {
        auto it = GetIsoModeTable().find(mode);
        if (it != GetIsoModeTable().end())
            unitId = static_cast<uint32_t>(it->second.unitId);
    }
    const std::string unit = unitId == 0 ? std::string() : LoadResourceStringOr(unitId, kUnitTexts);
    return unit.empty() ? std::string() : (unitId == kDegreeId ? unit : " " + unit);
}

std::array<float, 2> IsoColorLimits(const IsoColorSettings& s)
{
    const double lower = s.GetMinValue();
    double upper = s.GetMaxValue();
    if (std::fabs(upper - lower) < 1e-6)
        upper = lower + 1e-6;
    return {static_cast<float>(lower), static_cast<float>(upper)};
}
