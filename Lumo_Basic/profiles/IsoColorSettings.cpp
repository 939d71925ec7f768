#include "Lumo_Basic/profiles/IsoColorSettings.h"

const SIsoModeEntry* IsoColorSettings::Find(int mode) const
{
    if (mode == 0)
        mode = isoMode;
    if (mode == 0)
        return nullptr;
    auto it = perMode.find(mode);
    return it == perMode.end() ? nullptr : &it->second;
}

double IsoColorSettings::GetMinValue(int mode) const
{
    const SIsoModeEntry* e = Find(mode);
    return e ? e->minValue : 0.0;
}

double IsoColorSettings::GetMaxValue(int mode) const
{
    const SIsoModeEntry* e = Find(mode);
    return e ? e->maxValue : 0.0;
}

bool IsoColorSettings::GetTopDown(int mode) const
{
    const SIsoModeEntry* e = Find(mode);
    return e ? e->topDown : false;
}

SIsoModeEntry& IsoColorSettings::GetEntry(int mode)
{
    return perMode[mode];
}

IsoColorSettings& GetIsoColorSettings()
{
    static IsoColorSettings settings;
    return settings;
}

IsoModeTable& GetIsoModeTable()
{
    static IsoModeTable table;
    return table;
}
