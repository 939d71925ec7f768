/*
 * Checks what start-up leaves in the program's shared state: registered CAD readers and writers,
 * the product identity, the shell's texts, the feature switches and the iso colour settings. The
 * settings test goes furthest: it redirects the settings folder to an empty one, loads, saves, and
 * reads the written file back into separate objects. The product identity is filled before the
 * settings are loaded or saved, as start-up does it.
 */
#include "app/shell/CAppCore.h"
#include "app/shell/SFeatureSwitches.h"

#include "Lumo_Basic/host/SProductIdentity.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/GlobalSettingsIO.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/front/CADReaderRegistry.h"
#include "Lumo_Interface/front/CADWriterRegistry.h"

#include "render/IsoColors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

TEST(AppCore, StartUpRegistersEveryFormatAndTheShellTexts)
{
    CAppCore::FillProductIdentity();
    CAppCore::RegisterExchangeFormats();
    for (CADFileType type : {CADFileType_EDX, CADFileType_IGES, CADFileType_VDAFS, CADFileType_STL, CADFileType_STP,
                             CADFileType_STEP}) {
        // The expectations below share their lines for all six types, so the trace tells which one
        // failed.
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_TRUE(FindCADReader(type));
        EXPECT_TRUE(FindCADWriter(type));
    }
    EXPECT_EQ(GetProductIdentity().identString, "Kestrova_110");
    std::string text;
    ASSERT_TRUE(CStringTable::Instance().Find("de-DE", 32012, text));
    EXPECT_EQ(text, "Willkommen bei %s.");
    EXPECT_EQ(LoadResourceString(30455), "You are using the latest Version of %s.");
}

TEST(AppCore, FeatureSwitchesAfterStartUp)
{
    SFeatureSwitches switches;
    EXPECT_FALSE(switches.sketcherSettingsPage);
    switches.EnableAtStartUp();
    EXPECT_TRUE(switches.sketcherSettingsPage);
    EXPECT_TRUE(switches.sketcher);
    EXPECT_FALSE(switches.viewSetups);
    EXPECT_FALSE(switches.toolDimensions);
}

// The settings folder of the test: an empty one, as on a first start.
class FirstStartFolder {
public:
    // The process id keeps test processes that run at the same time apart. The folder is removed
    // before it is made, because a settings file left by an earlier run with the same id would
    // make this no first start.
    FirstStartFolder()
        : m_dir(std::filesystem::temp_directory_path() / ("kestrova_first_start_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // The value is copied before setenv runs, since the pointer from getenv may not outlive a
        // change of the variable.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_old = old;
        ::setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    }
    ~FirstStartFolder()
    {
        // An empty m_old means there is nothing to put back. A variable that was set but empty
        // ends up unset too, which the XDG rules treat alike.
        if (m_old.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        std::filesystem::remove_all(m_dir);
    }

private:
    std::filesystem::path m_dir;
    std::string m_old;
};

TEST(AppCore, AFirstStartColoursWithTheIsoDefaultsAndWritesThemBack)
{
    // Declared first, so the redirection holds for the load, the save and the path lookup below
    // and is undone only when the test ends.
    FirstStartFolder folder;
    CAppCore::FillProductIdentity();
    // A reference to the shared record: the resets below are what LoadSettings starts from, and
    // its results show through the same name.
    IsoColorSettings& iso = GetIsoColorSettings();
    iso = IsoColorSettings{};
    iso.isoMode = 0;
    iso.perMode.clear(); // as the record stands before start-up

    CAppCore::LoadSettings();
    EXPECT_EQ(iso.isoMode, 7);
    EXPECT_EQ(iso.colorLimit, 2);
    EXPECT_EQ(iso.placement, 3);
    EXPECT_EQ(iso.colorLevels, 10);
    EXPECT_EQ(iso.perMode.size(), 30u);
    EXPECT_DOUBLE_EQ(iso.GetMinValue(7), 3.0);
    EXPECT_DOUBLE_EQ(iso.GetMaxValue(7), 100.0);
    EXPECT_DOUBLE_EQ(iso.GetMaxValue(28), 30000.0);
    // The legend of mode 7 runs from its minimum to its maximum, so the limits 3.0 and 100.0
    // appear as its first and last text.
    EXPECT_EQ(iso.BuildLegend().front(), "3 mm");
    EXPECT_EQ(iso.BuildLegend().back(), "100 mm");

    // The settings file written at exit holds those limits, not zeros.
    CAppCore::SaveSettingsAtExit();
    CArchiveNode root;
    CArchive2(GetSettingsPath("settings")).Load(root);
    // Fresh objects take the file's content; the live record would show the right limits even if
    // the file held none.
    GlobalSettings general;
    IsoColorSettings back;
    ReadGlobalSettingsNode(root, general, back, GetIsoModeTable());
    EXPECT_EQ(back.isoMode, 0) << "a start with a settings file begins without iso colouring";
    EXPECT_DOUBLE_EQ(back.GetMinValue(7), 3.0);
    EXPECT_DOUBLE_EQ(back.GetMaxValue(7), 100.0);
    EXPECT_DOUBLE_EQ(back.GetMaxValue(13), 90.0);
}

} // namespace
