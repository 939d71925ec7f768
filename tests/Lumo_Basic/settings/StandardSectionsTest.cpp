/*
 * Runs the standard section wiring once against an empty temporary folder: defaults, load, change,
 * save, fresh objects, load again. The settings objects are shared through getters, and the test
 * puts the environment, the message box callback and the sections back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Basic/settings/StandardSettingsSections.h"
#include "Lumo_Basic/util/ProductTitle.h"

namespace fs = std::filesystem;

TEST(StandardSettingsSections, DefaultsThenFilesInATemporaryFolder)
{
    // The value is copied, since a later setenv may overwrite what getenv returned; the pointer
    // itself then serves just to tell unset from set.
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    char tmpl[] = "/tmp/kestrova-std-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path tmp = tmpl;
    setenv("XDG_CONFIG_HOME", tmp.c_str(), 1);
    CUIThreadTaskQueue::GetInstance().MarkUIThread();
    int boxes = 0;
    SetMessageBoxCallback([&boxes](const std::string&, unsigned) {
        ++boxes;
        return static_cast<int>(IDOK);
    });

    RegisterStandardSettingsSections();
    InitDefaultSettings();
    LoadAllSettings();
    EXPECT_EQ(boxes, 0);
    ASSERT_EQ(lumo::GetColorSetups().GetCount(), 2u);
    EXPECT_EQ(lumo::GetColorSetups()[0].name, "Screen");
    EXPECT_EQ(lumo::GetColorSetups()[1].name, "Printer");
    EXPECT_EQ(GetMassDisProfiles().GetCount(), 7u);
    EXPECT_EQ(Get2DExportProfiles().GetCount(), 1u);
    EXPECT_EQ(Get3DExportProfiles().GetCount(), 1u);
    EXPECT_TRUE(GetViewSetups().IsEmpty());
    EXPECT_TRUE(GetToolDimProfiles().IsEmpty());

    // A change of each kind, saved and read back over fresh defaults.
    GetGlobalSettings().viewMode = 6;
    ASSERT_TRUE(SaveGlobalSettings());
    ASSERT_TRUE(GetMassDisProfiles().SetCurrent(3));
    ASSERT_TRUE(SaveMassDisProfiles());
    EXPECT_TRUE(fs::exists(tmp / "Kestrova" / "settings.dat"));
    EXPECT_TRUE(fs::exists(tmp / "Kestrova" / "massdis_settings.dat"));

    // Fresh objects drop the changes in memory. Index 3 was not current by default, as
    // SetCurrent(3) returned true, so it must come from the file. The profiles need their defaults
    // again because the file is merged over them, which keeps the count at 7.
    GetGlobalSettings() = GlobalSettings();
    GetMassDisProfiles() = CConfigStorage<lumo::SMassDisProfile>();
    InitDefaultMassDisProfiles(GetMassDisProfiles());
    LoadAllSettings();
    EXPECT_EQ(GetGlobalSettings().viewMode, 6);
    EXPECT_EQ(GetMassDisProfiles().GetCount(), 7u);
    EXPECT_EQ(GetMassDisProfiles().GetCurrentIndex(), 3);
    EXPECT_FALSE(GetMassDisProfiles().IsModified());

    ResetSettingsSections();
    // The callback refers to the local counter, so it has to be cleared before the test returns.
    SetMessageBoxCallback({});
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(tmp);
}

TEST(ProductTitle, NameAndVersion)
{
    EXPECT_EQ(GetProductTitle(), "Kestrova 1.10");
}
