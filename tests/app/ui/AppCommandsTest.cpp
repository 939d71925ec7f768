#include "tests/support/TinyHttpServer.h"
#include "tests/support/WxTestApp.h"

#include "app/ui/CKestrovaApp.h"
#include "app/ui/CProjectFrame.h"

#include "app/shell/CDocManagerEx.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>

#include <fstream>
#include <sstream>

using namespace wxtest;

namespace {

std::string SettingsFileText()
{
    std::ifstream in(GetSettingsPath("settings"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AppCommands, ResetWorkspaceAsksAndClearsOnlyTheWorkspace)
{
    wxFileConfig& ws = App().GetWorkspace();
    ws.Write("/Workspace/Frame/X", 17);
    ws.Write("/ApplicationLook", 20607);
    CModalGuard::Instance().Expect(wxID_CANCEL);
    App().OnResetWorkspace();
    EXPECT_TRUE(ws.HasEntry("/Workspace/Frame/X"));
    CModalGuard::Instance().Expect(wxID_OK);
    App().OnResetWorkspace();
    EXPECT_FALSE(ws.HasGroup("/Workspace"));
    EXPECT_EQ(ws.ReadLong("/ApplicationLook", 0), 20607);
    EXPECT_EQ(CModalGuard::Instance().LastMessage(), "Are you sure ?");
}

TEST(AppCommands, SearchUpdatesSwitchesTheCheckOnAndShowsTheNotice)
{
    CTinyHttpServer server(200, "9.9");
    GlobalSettings& settings = GetGlobalSettings();
    settings.updateCheck = false;
    settings.updateServer = server.Address();
    CModalGuard& guard = CModalGuard::Instance();
    guard.TakeCount();
    guard.Expect(wxID_OK);
    App().OnSearchUpdates();
    EXPECT_TRUE(settings.updateCheck);
    EXPECT_NE(SettingsFileText().find("update_check = bool(true)"), std::string::npos);
    EXPECT_TRUE(PumpUntil([&guard] { return guard.AllAnswered(); }, std::chrono::seconds(20)));
    EXPECT_EQ(guard.LastTitle(), "Kestrova 1.10");
    EXPECT_TRUE(App().GetFrame()->GetOutputText().Contains(
        "A new version of Kestrova is available for download: 9.9."));
    EXPECT_EQ(server.Requests(), 1);
    App().GetUpdateCheck().Stop();
    settings.updateServer = kDefaultUpdateServer;
}

TEST(AppCommands, PlayIntroAndLanguageAreKeptForTheNextStart)
{
    GlobalSettings& settings = GetGlobalSettings();
    settings.playIntro = true;
    CModalGuard::Instance().Expect(wxID_NO);
    App().OnPlayIntro();
    EXPECT_FALSE(settings.playIntro);
    EXPECT_NE(SettingsFileText().find("play_intro = bool(false)"), std::string::npos);
    CModalGuard::Instance().Expect(wxID_CANCEL); // Cancel keeps the setting
    App().OnPlayIntro();
    EXPECT_FALSE(settings.playIntro);

    CModalGuard::Instance().Expect(wxID_OK);
    App().SetUILanguage(2);
    EXPECT_EQ(settings.uiLanguage, 2);
    EXPECT_NE(SettingsFileText().find("de-DE"), std::string::npos);
    App().SetUILanguage(2); // unchanged: no message
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

} // namespace
