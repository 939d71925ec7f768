/*
 * Keeps one set of feature switches for all callers, built on first use.
 */
#include "app/shell/SFeatureSwitches.h"

void SFeatureSwitches::EnableAtStartUp()
{
    sketcherSettingsPage = true;
    sketcher = true;
}

SFeatureSwitches& GetFeatureSwitches()
{
    static SFeatureSwitches switches;
    return switches;
}
