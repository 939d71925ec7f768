/*
 * Runs the commands of the real application object and main frame and checks what reaches the
 * settings file, workspace, recent files and output. CModalGuard answers the message boxes: a test
 * queues a button with Expect before the box can appear, and AllAnswered tells whether the queued
 * answers were used. The tests share one application and one set of global settings, so what one
 * leaves behind the next can see; several therefore set their starting values first.
 */
#include "tests/support/TinyHttpServer.h"
#include "tests/support/WxTestApp.h"

#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"

#include "app/shell/AppCommands.h"
#include "app/shell/CDocManagerEx.h"
#include "app/document/CDocumentBase.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/host/FilePrompt.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/filehistory.h>

#include <fstream>
#include <sstream>

using namespace wxtest;

namespace {

// Reads the file from disk on each call, so a match shows that a setting was saved and not just
// changed in memory.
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
    // Lies outside the /Workspace group and has to survive the reset.
    ws.Write("/ApplicationLook", 20607);
    // Cancel comes first: the entry must still be there, so its later absence is the work of the
    // confirmed reset.
    CModalGuard::Instance().Expect(wxID_CANCEL);
    App().OnResetWorkspace();
    EXPECT_TRUE(ws.HasEntry("/Workspace/Frame/X"));
    CModalGuard::Instance().Expect(wxID_OK);
    App().OnResetWorkspace();
    EXPECT_FALSE(ws.HasGroup("/Workspace"));
    // The default 0 would come back if the entry were gone.
    EXPECT_EQ(ws.ReadLong("/ApplicationLook", 0), 20607);
    EXPECT_EQ(CModalGuard::Instance().LastMessage(), "Are you sure ?");
}

TEST(AppCommands, SearchUpdatesSwitchesTheCheckOnAndShowsTheNotice)
{
    CTinyHttpServer server(200, "9.9");
    GlobalSettings& settings = GetGlobalSettings();
    // Off beforehand, so the true checked below must come from the command.
    settings.updateCheck = false;
    settings.updateServer = server.Address();
    CModalGuard& guard = CModalGuard::Instance();
    guard.TakeCount();
    guard.Expect(wxID_OK);
    App().OnSearchUpdates();
    EXPECT_TRUE(settings.updateCheck);
    EXPECT_NE(SettingsFileText().find("update_check = bool(true)"), std::string::npos);
    // The notice arrives some time after the command has returned, so events must be pumped until
    // the guard has answered it.
    EXPECT_TRUE(PumpUntil([&guard] { return guard.AllAnswered(); }, std::chrono::seconds(20)));
    EXPECT_EQ(guard.LastTitle(), "Kestrova 1.10");
    EXPECT_EQ(guard.LastButtons(), (std::vector<std::string>{"Open Browser", "Remind me later", "Dont show again"}));
    EXPECT_TRUE(App().GetFrame()->GetOutputText().Contains(
        "A new version of Kestrova is available for download: 9.9."));
    EXPECT_EQ(server.Requests(), 1);
    // The check is stopped while the server still exists, and the default address goes back so
    // that later tests do not ask a server that is gone.
    App().GetUpdateCheck().Stop();
    settings.updateServer = kDefaultUpdateServer;
}

TEST(AppCommands, OtherMessagesHaveNoButtonsDontShowAgainSwitchesTheCheckOff)
{
    CModalGuard& guard = CModalGuard::Instance();
    guard.Expect(wxID_CANCEL);
    CEventManager::GetInstance().PostEvent(std::make_unique<CMessageEvent>(3, 0, "Something to say"));
    EXPECT_TRUE(PumpUntil([&guard] { return guard.AllAnswered(); }));
    EXPECT_TRUE(guard.LastButtons().empty());

    GetGlobalSettings().updateCheck = true;
    // Sent straight to the frame with no notice open: the command id alone must switch the check
    // off and save the setting.
    wxCommandEvent dontShow(wxEVT_MENU, ID_DONT_CHECK_UPDATES);
    App().GetFrame()->GetEventHandler()->ProcessEvent(dontShow);
    EXPECT_FALSE(GetGlobalSettings().updateCheck);
    EXPECT_NE(SettingsFileText().find("update_check = bool(false)"), std::string::npos);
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
    // The setting is held as the number 2, but the file is searched for the language tag de-DE.
    App().SetUILanguage(2);
    EXPECT_EQ(settings.uiLanguage, 2);
    EXPECT_NE(SettingsFileText().find("de-DE"), std::string::npos);
    App().SetUILanguage(2); // unchanged: no message
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

} // namespace

namespace {

// Answers the file prompts with a fixed path.
class CPathPrompt : public IFilePrompt {
public:
    explicit CPathPrompt(std::string path) : m_path(std::move(path)) {}
    bool PromptFileName(const SFilePromptRequest& request, SFilePromptResult& result) override
    {
        asked = request;
        result.paths = {m_path};
        // Chooses the text form; the project test sees the effect in the first bytes of the saved
        // file.
        result.ascii = true;
        return true;
    }
    bool PromptFolder(const std::string&, std::string& folder) override
    {
        folder = m_path;
        return true;
    }
    // Keeps the request so that a test can look at what was offered after the prompt has returned.
    SFilePromptRequest asked;

private:
    std::string m_path;
};

TEST(AppCommands, NewProjectSavedAsTextJoinsTheRecentFiles)
{
    const std::string path = RunFolder() + "/saved.kpf";
    CPathPrompt prompt(path);
    // The replacement is a local object, so the earlier prompt is kept and put back once the save
    // is done.
    IFilePrompt* real = GetFilePrompt();
    SetFilePrompt(&prompt);
    App().OnFileNew();
    CDocumentBase* doc = App().GetFrame()->GetSelectedDocument();
    ASSERT_NE(doc, nullptr);
    // Until the first save the heading shows the document's title, afterwards the full path.
    EXPECT_EQ(doc->GetTitle(), App().GetFrame()->GetDocumentHeading().utf8_string());
    App().OnFileSave(false); // no path yet: asks like Save As
    SetFilePrompt(real);

    EXPECT_TRUE(prompt.asked.offerAscii);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(App().GetFrame()->GetDocumentHeading().utf8_string(), path);
    EXPECT_EQ(App().GetFileHistory().GetHistoryFile(0).utf8_string(), path);
    std::ifstream file(path, std::ios::binary);
    // Seven bytes, the length of "# TALMO"; a shorter file would leave zeros and fail the
    // comparison.
    std::string start(7, '\0');
    file.read(start.data(), 7);
    EXPECT_EQ(start, "# TALMO"); // the Ascii box was ticked: text form

    App().OnFileClose();
    // After closing, the pointer serves only as a value to look up and must not be followed.
    EXPECT_FALSE(App().GetDocManager().IsOpen(doc));
}

TEST(AppCommands, TheFolderPromptIsAnsweredByTheGuard)
{
    // A cancelled prompt must leave the caller's folder as it was, hence a starting value that can
    // be recognised.
    std::string folder = "/kept";
    CModalGuard::Instance().Expect(wxID_CANCEL);
    EXPECT_FALSE(BrowseForFolderPath("Choose a folder", folder));
    EXPECT_EQ(folder, "/kept");
    EXPECT_TRUE(CModalGuard::Instance().AllAnswered());
}

} // namespace
