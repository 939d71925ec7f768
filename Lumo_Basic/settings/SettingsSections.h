#pragma once
// The per-user settings sections: one tree-archive file per section in the
// user's settings folder ($XDG_CONFIG_HOME/Kestrova, by default
// ~/.config/Kestrova), written in the text form, read in either form.
//
// This file holds the sections' fixed order, file names, log lines and
// messages, and the common way of reading and writing a section. What a
// section contains is plugged in as hooks (SetSettingsSectionHooks) by the
// code that owns the settings: the global settings, the colour setups and the
// profile lists. A section without hooks is skipped.
//
// Everything here runs on the UI thread; nothing is locked.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Lumo_Basic/settings/CConfigStorage.h"

class CArchiveNode;

// In the order LoadAllSettings reads them.
enum class ESettingsSection : int {
    Settings,        // "settings": global settings
    PrintSettings,   // "print_settings": print margins
    Colors,          // "colors": colour setups
    MassDis,         // "massdis_settings": mass-distribution profiles
    Export2D,        // "drawing_export_settings": 2D export profiles
    Export3D,        // "cad_export_settings": 3D export profiles
    ViewSetups,      // "view_setups": view setups
    ToolDim,         // "tooldim_settings": tool-dimension profiles
};
inline constexpr int kSettingsSectionCount = 8;

// The section's file stem.
const char* GetSettingsSectionName(ESettingsSection section);

struct SSettingsSectionHooks {
    // The list's feature switch; empty for a section without one. A section
    // whose switch is off gets no defaults and is not read.
    std::function<bool()> enabled;
    // Appends the built-in entries (InitDefaultSettings); may be empty.
    std::function<void()> initDefaults;
    // Applies a loaded root node to the settings; never fails.
    std::function<void(const CArchiveNode&)> read;
    // Fills an empty root node from the settings; false when there is nothing
    // to write (an unchanged list). Empty for a section that is never written.
    std::function<bool(CArchiveNode&)> write;
    // Called after the section was written (clears a list's modified flag).
    std::function<void()> written;
};

void SetSettingsSectionHooks(ESettingsSection section, SSettingsSectionHooks hooks);

// Hooks of a profile list: its block reader and writer, the modified flag
// cleared after a write.
template <class T>
SSettingsSectionHooks MakeProfileListHooks(CConfigStorage<T>& list, std::function<bool()> enabled = {},
                                           std::function<void()> initDefaults = {})
{
    SSettingsSectionHooks hooks;
    hooks.enabled = std::move(enabled);
    hooks.initDefaults = std::move(initDefaults);
    hooks.read = [&list](const CArchiveNode& root) { list.ReadProfiles(root); };
    hooks.write = [&list](CArchiveNode& root) { return list.WriteProfiles(root); };
    hooks.written = [&list] { list.SetModified(false); };
    return hooks;
}

// The settings folder for an empty section name, else the section's file in it
// (section + ".dat"). Empty when there is no folder: neither XDG_CONFIG_HOME
// (absolute) nor HOME is set. Nothing is created here.
std::filesystem::path GetSettingsPath(std::string_view section);

// Fills the lists with their built-in entries: colour setups, mass-
// distribution profiles, 2D and 3D export profiles, view setups, tool-
// dimension profiles, in this order, each when its switch is on.
void InitDefaultSettings();

// Creates the settings folder when needed and reads every section in order,
// over the defaults. A folder that cannot be created is reported once
// (warning) and nothing is read. A file that cannot be read leaves its
// section's defaults in force and does not stop the sections after it; all
// such files are reported in one message box that names them.
void LoadAllSettings();

// The section readers. Each returns false when the section's file exists but
// could not be read; the file is then kept as it is (GetDamagedSettingsFiles).
// ReadGlobalSettings reads "print_settings" after "settings".
bool ReadGlobalSettings();
bool ReadPrintSettings();
bool ReadColorSetups();
bool ReadMassDisProfiles();
bool Read2DExportProfiles();
bool Read3DExportProfiles();
bool ReadViewSetups();
bool ReadToolDimProfiles();

// The section writers: build the section from the settings and write it in
// text form through the archive's safe save. A list writes only when it was
// changed. A file that could not be read is first moved aside (its name +
// ".bad"). A failure is reported on the application output channel with the
// section's own text; the list then stays marked as changed. Each returns
// whether the file was written.
bool SaveGlobalSettings();
bool SavePrintSettings();
bool SaveColorSetups();
bool SaveMassDisProfiles();
bool Save2DExportProfiles();
bool Save3DExportProfiles();

// The save at exit: writes "settings" unless its file could not be read at
// start-up and no global setting was saved since; the damaged file stays.
bool SaveGlobalSettingsAtExit();

// Files that could not be read since start-up and are still in place.
std::vector<std::filesystem::path> GetDamagedSettingsFiles();

// Hands the UI language of the global settings to the process (the string
// table): index 0 follows the system and sets nothing; otherwise the
// language, then "en-US" (unless it is English), then the system's language.
bool ApplyUILanguage();
// The same for a given index.
bool ApplyUILanguage(int index);

// Forgets hooks, damaged files and the folder state (tests).
void ResetSettingsSections();
