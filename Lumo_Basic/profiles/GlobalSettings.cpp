/*
 * Each accessor owns one function-local static, built with its defaults on first call and shared
 * afterwards.
 */
#include "Lumo_Basic/profiles/GlobalSettings.h"

GlobalSettings& GetGlobalSettings()
{
    static GlobalSettings settings;
    return settings;
}

PrintMargins& GetPrintMargins()
{
    static PrintMargins margins;
    return margins;
}

SketcherSettings& GetSketcherSettings()
{
    static SketcherSettings settings;
    return settings;
}
