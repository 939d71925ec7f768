/*
 * Carries out the start-up and shut-down steps that need no window, and sorts the command line.
 * The steps share process-wide objects (product identity, settings, feature switches, iso tables),
 * so their order matters: the identity is filled before the log opens, because the start line
 * quotes it. LoadSettings puts start values in place first and reads the stored settings over
 * them.
 */
#include "app/shell/CAppCore.h"

#include "app/shell/SFeatureSwitches.h"
#include "app/shell/ShellTexts.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/host/SProductIdentity.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Basic/settings/StandardSettingsSections.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/front/CADFormats.h"
#include "render/IsoColors.h"

namespace {

constexpr unsigned kTextLanguageFailed = 30491;

} // namespace

void CAppCore::FillProductIdentity()
{
    SProductIdentity& id = GetProductIdentity();
    id.productKind = 4;
    id.productSubKind = 1;
    id.productName = "Kestrova";
    id.identString = id.productName + "_110";
    id.versionText = "1.10";
    id.releaseDate = SProductIdentity::MakeReleaseDate(2024, 4, 30);
    // LoadSettings may later need a shell text for its language message, so they are registered in
    // this first step.
    RegisterShellTexts();
}

void CAppCore::RegisterExchangeFormats()
{
    RegisterCADFormats();
}

bool CAppCore::OpenLog()
{
    // The start line is written whatever the outcome; the caller learns of a failure from the
    // result.
    const bool open = OpenLogFile();
    const SProductIdentity& id = GetProductIdentity();
    WriteLog(LOG_VERBOSE, FormatText("%s started %s.", id.productName, id.versionText));
    return open;
}

bool CAppCore::LoadSettings()
{
    MergeIsoModeTables(GetIsoModeTable());
    // The start values of the iso colours (mode 7 and every mode's default
    // limits): a first start without a settings file keeps them, a settings
    // file read below replaces what it holds. Without them every iso mode
    // colours black and the settings file is written with zero limits.
    ResetIsoColorSettings(GetIsoColorSettings());
    WriteLog(LOG_VERBOSE, "Isoline Mode Parameter loaded.");

    GetFeatureSwitches().EnableAtStartUp();
    GetGlobalSettings().lightIntensity = 0.3;

    // The sections must be registered before the defaults are set and the stored values read.
    // Loading comes last of the three, so that defaults do not overwrite what was read.
    RegisterStandardSettingsSections();
    InitDefaultSettings();
    LoadAllSettings();

    // Runs after loading, so the settings are in place when the language is applied. A failure is
    // shown to the user and returned, but the remaining lines still run.
    const bool languageSet = ApplyUILanguage();
    if (!languageSet)
        ShowMessageBox(LoadResourceString(kTextLanguageFailed), MB_OK);
    WriteLog(LOG_VERBOSE, "Language loaded.");
    WriteLog(LOG_VERBOSE, "InitInstance: finished.");
    return languageSet;
}

void CAppCore::SaveSettingsAtExit()
{
    SaveGlobalSettingsAtExit();
}

std::string CAppCore::GetUpdateServer()
{
    return GetGlobalSettings().updateServer;
}

SCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    // The arguments "-h", "-x", "a", "--", "-b" set help, report "-x" as unknown and give the
    // files "a" and "-b". A lone "-" counts as a file, a second "--" does too, and empty arguments
    // are dropped.
    SCommandLine line;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--")
            options = false;
        else if (options && (arg == "-h" || arg == "--help"))
            line.help = true;
        else if (options && arg.size() > 1 && arg[0] == '-')
            line.unknown.push_back(arg);
        else if (!arg.empty())
            line.files.push_back(arg);
    }
    return line;
}
