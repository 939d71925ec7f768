#pragma once
// The toolkit-free half of the application object: the steps of start-up and
// shut-down that need no window, in the order the program runs them, and the
// process-wide state the rest of the shell reads (feature switches, UI scale,
// the application look).
//
// The UI application (CCADApp) interleaves these steps with its own.

#include "app/shell/SUIScale.h"

#include <string>
#include <vector>

class CAppCore {
public:
    // The look the frame starts with until the workspace names another.
    static constexpr int kDefaultApplicationLook = 20606;

    // Step 1: the product identity of this build, and the shell's texts.
    static void FillProductIdentity();
    // Registers every CAD reader and writer with the import and export front
    // end and makes the EDX writer the writer of the STEP geometry dumps.
    static void RegisterExchangeFormats();

    // Opens the log in the temporary folder and writes the start line.
    static bool OpenLog();

    // Builds the iso-mode table, switches on the start-up features, creates
    // the default settings and reads every settings section, then applies the
    // UI language. False when the language could not be set (the caller
    // tells the user; start-up goes on).
    static bool LoadSettings();

    // The settings written back at exit.
    static void SaveSettingsAtExit();

    // The one update-server address the program asks, from the settings.
    static std::string GetUpdateServer();

    int m_applicationLook = kDefaultApplicationLook;
    SUIScale m_uiScale;
};

// What the command line asks for: project files to open (in order) and
// arguments the program does not know (reported, never guessed at).
struct SCommandLine {
    std::vector<std::string> files;
    std::vector<std::string> unknown;
    bool help = false;
};

// Everything after the program name. A bare name is a file to open; "--"
// ends the options, so a file may start with "-".
SCommandLine ParseCommandLine(const std::vector<std::string>& args);
