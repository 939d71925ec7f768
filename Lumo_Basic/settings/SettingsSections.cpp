/*
 * Reads and saves the program's settings, one ".dat" file per section in a folder below the user's
 * configuration directory. The owner of a section registers hooks: a read loads the file into a
 * fresh node tree and passes it to the read hook, and a save lets the write hook fill a tree and
 * stores it as text. A damage mark kept per section links the two, so that a file that failed to
 * load is copied aside before a save replaces it. Hooks must be registered first, since a section
 * without them is skipped.
 */
#include "Lumo_Basic/settings/SettingsSections.h"

#include <array>
#include <cstdlib>
#include <system_error>

#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/host/SProductIdentity.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/strings/UILanguage.h"
#include "Lumo_Basic/util/FormatText.h"

namespace fs = std::filesystem;

namespace {

// String-table ids of the texts used here.
constexpr uint32_t kTextCannotCreateFolder = 30067;
constexpr uint32_t kTextReadError = 30049;
constexpr uint32_t kTextStoreColors = 30046;
constexpr uint32_t kTextStoreProjectSettings = 30050;
constexpr uint32_t kTextStoreMassDis = 39001;
constexpr uint32_t kTextStore2DExport = 39002;
constexpr uint32_t kTextStore3DExport = 39003;
constexpr uint32_t kTextStorePrintSettings = 39004;
constexpr uint32_t kTextNoSettingsFolder = 39005;
constexpr uint32_t kTextCannotKeepDamaged = 39006;

struct SSectionInfo {
    const char* name;
    const char* firstLine;   // logged when the section is read; null: none of its own
    const char* lastLine;    // logged after a file was read; null: none
};

// Rows are picked by the numeric value of ESettingsSection, so they must follow the order of that
// enum. The first column is also the file name on disk; after a change to it, files already stored
// under the old name are no longer found.
constexpr SSectionInfo kSections[kSettingsSectionCount] = {
    {"settings", "Reading settings.", nullptr},
    {"print_settings", nullptr, nullptr},
    {"colors", "Reading color setups.", "Reading color setups: done."},
    {"massdis_settings", "Reading mass distribution profiles.", "Reading mass distribution profiles: done."},
    {"drawing_export_settings", "Reading 2D export profiles.", "Reading 2D export profiles: done."},
    {"cad_export_settings", "Reading 3D export profiles.", "Reading 3D export profiles: done."},
    {"view_setups", "Reading view setups.", "Reading view setups: done."},
    {"tooldim_settings", "Reading Pardune Tool Dimension profiles.", "Reading Pardune Tool Dimension profiles: done."},
};

struct SSectionState {
    SSettingsSectionHooks hooks;
    // The file could not be read and is still in place: it is not replaced
    // before a copy of it is kept.
    bool damaged = false;
    fs::path damagedPath;
};

std::array<SSectionState, kSettingsSectionCount>& Sections()
{
    // A local static is built on the first call, so hooks can be registered even while other
    // static objects are still being constructed.
    static std::array<SSectionState, kSettingsSectionCount> sections;
    return sections;
}

SSectionState& State(ESettingsSection section)
{
    // The value is used as an index without a check and must be below kSettingsSectionCount.
    return Sections()[static_cast<size_t>(section)];
}

const SSectionInfo& Info(ESettingsSection section)
{
    return kSections[static_cast<size_t>(section)];
}

// Damage found by the readers of one LoadAllSettings run, reported together.
std::vector<std::string>* g_damageReport = nullptr;

bool IsEnabled(const SSectionState& state)
{
    // A section without an enabled hook counts as enabled.
    return !state.hooks.enabled || state.hooks.enabled();
}

// The common reader: log, find the file, load it into a fresh root, apply.
bool ReadSection(ESettingsSection section)
{
    SSectionState& state = State(section);
    const SSectionInfo& info = Info(section);
    if (!IsEnabled(state))
        return true;
    if (info.firstLine)
        WriteLog(LOG_VERBOSE, info.firstLine);
    if (!state.hooks.read)
        return true;
    const fs::path path = GetSettingsPath(info.name);
    std::error_code ec;
    // No file is the normal case on a first start and counts as success: the read hook is not
    // called and the values in force stay.
    if (path.empty() || !fs::exists(path, ec))
        return true;

    // If Load throws halfway, the partly filled root is dropped here and the read hook never sees
    // it.
    CArchiveNode root;
    try {
        CArchive2 archive(path);
        archive.Load(root);
    } catch (const CArchive2Exception& e) {
        // The defaults stay in force and the file stays as it is until a
        // change of these settings is saved.
        state.damaged = true;
        state.damagedPath = path;
        const std::string line = path.string() + ": " + e.GetMessage();
        WriteLog(LOG_WARNING, "Could not read settings file " + line);
        if (g_damageReport)
            g_damageReport->push_back(line);
        else
            ShowMessageBox(LoadResourceString(kTextReadError) + "\n" + line, MB_OK);
        return false;
    }
    state.hooks.read(root);
    if (info.lastLine)
        WriteLog(LOG_VERBOSE, info.lastLine);
    return true;
}

// A free name beside the file for keeping an unreadable copy of it.
fs::path FreeBadPath(const fs::path& path)
{
    std::error_code ec;
    fs::path candidate = path;
    candidate += ".bad";
    // For colors.dat the names tried are colors.dat.bad, colors.dat.bad1 and so on up to
    // colors.dat.bad1000. The loop can also end on a last name that is taken, so the return tests
    // once more and answers an empty path in that case.
    for (int n = 1; fs::exists(candidate, ec) && n <= 1000; ++n) {
        candidate = path;
        candidate += ".bad" + std::to_string(n);
    }
    return fs::exists(candidate, ec) ? fs::path() : candidate;
}

// Writes the root to the section's file; on failure the reason in `error`.
bool WriteSectionFile(ESettingsSection section, const CArchiveNode& root, std::string& error)
{
    // Without the folder nothing is written, and never anywhere else.
    const fs::path folder = GetSettingsPath("");
    std::error_code ec;
    // create_directories answers false for a folder that already exists, so is_directory has to be
    // asked first.
    if (folder.empty() || (!fs::is_directory(folder, ec) && !fs::create_directories(folder, ec))) {
        error = LoadResourceString(kTextNoSettingsFolder);
        return false;
    }
    SSectionState& state = State(section);
    const fs::path path = GetSettingsPath(Info(section).name);
    // Only the first save after a failed read needs the copy; if the file has gone in the meantime
    // there is nothing to keep.
    if (state.damaged && fs::exists(path, ec)) {
        const fs::path bad = FreeBadPath(path);
        // Without a copy the save is given up and the unreadable file stays. copy_file with no
        // options refuses to overwrite, so an earlier kept copy cannot be lost.
        if (bad.empty() || !fs::copy_file(path, bad, ec)) {
            error = FormatText(LoadResourceString(kTextCannotKeepDamaged), path.string());
            return false;
        }
        WriteLog(LOG_WARNING, "Kept the unreadable settings file as " + bad.string());
    }
    try {
        CArchive2 archive(path);
        archive.Save(root, CArchive2::modeText);
    } catch (const CArchive2Exception& e) {
        error = e.GetMessage();
        return false;
    }
    // Cleared only after the new file is written. When Save throws, the section stays marked and
    // the next attempt keeps a copy again.
    state.damaged = false;
    state.damagedPath.clear();
    return true;
}

// The common writer: build the root, write it, report a failure with the
// section's own text.
bool SaveSection(ESettingsSection section, uint32_t failureText)
{
    SSectionState& state = State(section);
    if (!state.hooks.write)
        return false;
    CArchiveNode root;
    // A write hook answers false when there is nothing to store, as CConfigStorage::WriteProfiles
    // does for an unmodified list. SaveSection therefore returns false both for "nothing to do"
    // and for a failure; only the failure is written to the output.
    if (!state.hooks.write(root))
        return false;
    std::string error;
    if (!WriteSectionFile(section, root, error)) {
        WriteOutput(OUTPUT_APPLICATION, FormatText(LoadResourceString(failureText), error));
        return false;
    }
    // Runs only once the file is written. WriteProfiles leaves its modified flag set, so this is
    // the point where an owner can clear it and still have the changes pending after a failed
    // save.
    if (state.hooks.written)
        state.hooks.written();
    return true;
}

// The system's settings base folder: $XDG_CONFIG_HOME when absolute, else
// $HOME/.config; empty when neither is known.
fs::path ConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (home && *home && fs::path(home).is_absolute())
        return fs::path(home) / ".config";
    return {};
}

} // namespace

const char* GetSettingsSectionName(ESettingsSection section)
{
    return Info(section).name;
}

void SetSettingsSectionHooks(ESettingsSection section, SSettingsSectionHooks hooks)
{
    // Replaces the whole set of hooks but leaves the section's damage mark as it is.
    State(section).hooks = std::move(hooks);
}

// With XDG_CONFIG_HOME unset, HOME=/home/u and the product name "Demo", the section "colors" gives
// /home/u/.config/Demo/colors.dat and an empty section gives the folder /home/u/.config/Demo.
fs::path GetSettingsPath(std::string_view section)
{
    fs::path folder = ConfigHome();
    // Appending to an empty folder would give a relative path and put the files below the working
    // directory.
    if (folder.empty())
        return {};
    const std::string& product = GetProductIdentity().productName;
    if (!product.empty())
        folder /= product;
    if (section.empty())
        return folder;
    return folder / (std::string(section) + ".dat");
}

void InitDefaultSettings()
{
    // The general and print settings are not covered here. ReadProfiles merges the entries of a
    // file by name into what a list already holds, so for such a list the defaults belong before
    // the load.
    for (ESettingsSection section : {ESettingsSection::Colors, ESettingsSection::MassDis, ESettingsSection::Export2D,
                                     ESettingsSection::Export3D, ESettingsSection::ViewSetups,
                                     ESettingsSection::ToolDim}) {
        SSectionState& state = State(section);
        if (state.hooks.initDefaults && IsEnabled(state))
            state.hooks.initDefaults();
    }
}

void LoadAllSettings()
{
    const fs::path folder = GetSettingsPath("");
    std::error_code ec;
    // Without the folder no section is read, and the values in force stay.
    if (folder.empty() || (!fs::is_directory(folder, ec) && !fs::create_directories(folder, ec))) {
        ShowMessageBox(LoadResourceString(kTextCannotCreateFolder), MB_OK | MB_ICONWARNING);
        return;
    }
    // Every section is read even when one before it is damaged; the damaged
    // files are named in one message at the end.
    std::vector<std::string> damage;
    // While this is set, ReadSection adds its failures to the list instead of showing a box for
    // each, which is why the results of the calls below can be ignored.
    g_damageReport = &damage;
    // Reads the print settings as well, so they need no call of their own here.
    ReadGlobalSettings();
    ReadColorSetups();
    ReadMassDisProfiles();
    Read2DExportProfiles();
    Read3DExportProfiles();
    ReadViewSetups();
    ReadToolDimProfiles();
    // The pointer refers to a local variable and must be reset before this function returns; later
    // single reads then show their own message again.
    g_damageReport = nullptr;
    WriteLog(LOG_VERBOSE, "Reading archive data: done.");
    if (!damage.empty()) {
        std::string text = LoadResourceString(kTextReadError);
        for (const std::string& line : damage)
            text += "\n" + line;
        ShowMessageBox(text, MB_OK);
    }
}

bool ReadGlobalSettings()
{
    bool ok = ReadSection(ESettingsSection::Settings);
    WriteLog(LOG_VERBOSE, "Reading printer settings.");
    // The call stands before "&& ok" so that the print settings are read even when the general
    // settings failed.
    ok = ReadPrintSettings() && ok;
    WriteLog(LOG_VERBOSE, "Reading configuration: done.");
    return ok;
}

bool ReadPrintSettings()
{
    return ReadSection(ESettingsSection::PrintSettings);
}

bool ReadColorSetups()
{
    return ReadSection(ESettingsSection::Colors);
}

bool ReadMassDisProfiles()
{
    return ReadSection(ESettingsSection::MassDis);
}

bool Read2DExportProfiles()
{
    return ReadSection(ESettingsSection::Export2D);
}

bool Read3DExportProfiles()
{
    return ReadSection(ESettingsSection::Export3D);
}

bool ReadViewSetups()
{
    return ReadSection(ESettingsSection::ViewSetups);
}

bool ReadToolDimProfiles()
{
    return ReadSection(ESettingsSection::ToolDim);
}

bool SaveGlobalSettings()
{
    return SaveSection(ESettingsSection::Settings, kTextStoreProjectSettings);
}

bool SavePrintSettings()
{
    return SaveSection(ESettingsSection::PrintSettings, kTextStorePrintSettings);
}

bool SaveColorSetups()
{
    return SaveSection(ESettingsSection::Colors, kTextStoreColors);
}

bool SaveMassDisProfiles()
{
    return SaveSection(ESettingsSection::MassDis, kTextStoreMassDis);
}

bool Save2DExportProfiles()
{
    return SaveSection(ESettingsSection::Export2D, kTextStore2DExport);
}

bool Save3DExportProfiles()
{
    return SaveSection(ESettingsSection::Export3D, kTextStore3DExport);
}

bool SaveGlobalSettingsAtExit()
{
    // An ordinary save would copy the unreadable file aside and replace it. At exit the file is
    // left in place instead, even if settings have changed.
    if (State(ESettingsSection::Settings).damaged) {
        WriteLog(LOG_WARNING, "Settings unchanged; the unreadable settings file is kept.");
        return false;
    }
    return SaveGlobalSettings();
}

std::vector<fs::path> GetDamagedSettingsFiles()
{
    std::vector<fs::path> files;
    // A section drops out of this list once a save has replaced its file.
    for (const SSectionState& state : Sections())
        if (state.damaged)
            files.push_back(state.damagedPath);
    return files;
}

bool ApplyUILanguage(int index)
{
    // Index 0 makes no call at all and leaves the preferred languages as they are.
    if (index == 0)
        return true;
    std::vector<std::string> languages{GetUILanguageName(index)};
    // Index 3, for example, gives its own language, then en-US, then the system default; index 1
    // gives only its own language and the system default.
    if (index != 1)
        languages.emplace_back("en-US");
    languages.emplace_back(kSystemDefaultLocale);
    return SetPreferredUILanguages(BuildLanguageList(languages));
}

bool ApplyUILanguage()
{
    // The index is read at the time of the call, so a later change of the setting needs another
    // call to take effect.
    return ApplyUILanguage(GetGlobalSettings().uiLanguage);
}

void ResetSettingsSections()
{
    // Drops the hooks together with the damage marks, so sections are neither read nor saved until
    // hooks are registered again. Files on disk are not touched.
    for (SSectionState& state : Sections())
        state = SSectionState();
}
