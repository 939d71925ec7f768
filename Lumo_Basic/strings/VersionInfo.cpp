/*
 * Looks up version texts by a linear, case-sensitive search through a fixed table; an unknown key
 * gives an empty string. The platform check is a constant true, so code guarded by it always runs.
 */
#include "Lumo_Basic/strings/VersionInfo.h"

namespace {

struct SVersionEntry {
    const char* key;
    const char* value;
};

constexpr SVersionEntry kVersionTable[] = {
    {"CompanyName", "Kestrova"},
    {"FileDescription", "Kestrova"},
    {"FileVersion", "1.1.0.3"},
    {"InternalName", "Kestrova"},
    {"OriginalFilename", "kestrova"},
    {"ProductName", "Kestrova"},
    {"ProductVersion", "1.1.0.3"},
};

} // namespace

std::string GetVersionInfoString(std::string_view key)
{
    for (const SVersionEntry& e : kVersionTable)
        if (key == e.key)
            return e.value;
    return {};
}

bool IsWindows7OrGreater()
{
    return true;
}
