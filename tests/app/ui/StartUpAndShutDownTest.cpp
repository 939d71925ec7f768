/*
 * Checks the application around the life of its main window: what start-up left behind, how a
 * close behaves during a long operation, and which size a newly created window takes. The tests
 * share one application object with its document manager, frame and workspace, so the state one
 * test leaves is what the next one finds. The start-up tests therefore need the window and project
 * as start-up made them. The shutdown tests destroy the frame, and each ends by creating another
 * and reopening the command line's project.
 */
#include "tests/support/WxTestApp.h"

#include "app/ui/CCADApp.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"

#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>

#include "app/shell/CDocManagerEx.h"
#include "app/document/CDocumentBase.h"

#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/host/MessagePump.h"
#include "Lumo_Basic/log/Log.h"
#include "render/CCoordSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace wxtest;

namespace {

TEST(StartUp, TheProjectNamedOnTheCommandLineIsOpenAndShown)
{
    std::vector<std::string> paths;
    for (CDocumentBase* doc : App().GetDocManager().GetDocuments())
        paths.push_back(doc->GetPathName());
    // Comparing whole lists also fails on a second open document, not just on a missing one.
    EXPECT_EQ(paths, std::vector<std::string>{CommandLineProject()});
    ASSERT_NE(App().GetFrame(), nullptr);
    EXPECT_EQ(App().GetFrame()->GetDocumentHeading().utf8_string(), CommandLineProject());
    const wxArrayString lines = App().GetFrame()->GetDocumentLines();
    // Has to stop the test on a mismatch, since the checks below index up to lines[3].
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "Next save: binary form");
    EXPECT_EQ(lines[0], "CAD geometry: 0 entities");
    EXPECT_TRUE(lines[2].StartsWith("Calibration plan: ")) << lines[2];
    EXPECT_NE(lines[2], "Calibration plan: none");
    const std::vector<std::string>& recent = App().GetDocManager().GetRecentFiles();
    EXPECT_NE(std::find(recent.begin(), recent.end(), CommandLineProject()), recent.end());
    // The frame's file history must mirror the manager's list in length and order; the loop uses
    // one index for both.
    ASSERT_EQ(App().GetFileHistory().GetCount(), recent.size());
    for (std::size_t i = 0; i < recent.size(); ++i)
        EXPECT_EQ(App().GetFileHistory().GetHistoryFile(i).utf8_string(), recent[i]);
}

TEST(StartUp, StepsRanInTheirOrderAndTheWelcomeReachedTheOutput)
{
    ASSERT_TRUE(PumpUntil([] { return App().GetFrame()->GetOutputText().Contains("Welcome to Kestrova 1.10."); }));
    EXPECT_TRUE(App().GetFrame()->GetOutputText().Contains("start.kpf")) << "the project's own lines at start-up";

    std::ifstream log(GetLogFilePath());
    std::stringstream text;
    text << log.rdbuf();
    const std::string all = text.str();
    // Each search starts where the previous line was found, which is what checks the order: after
    // a hit at 120, a line that stands only at 80 counts as missing. A miss leaves the position
    // alone, so the lines after it are still checked.
    std::size_t at = 0;
    for (const char* line : {"V> Kestrova started 1.10.", "V> CAD-Application InitInstance finished.",
                             "V> Language loaded.", "V> Document template initialized.", "V> MainFrame: created.",
                             "V> MainFrame: initialized sucessfully.", "V> Check for new Version: disabled."}) {
        const std::size_t found = all.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " missing or out of order";
        if (found != std::string::npos)
            at = found;
    }
    // The hooks of the lower layers reach the windows.
    EXPECT_TRUE(HasMessagePumpCallback());
    EXPECT_NE(GetFilePrompt(), nullptr);
    EXPECT_EQ(CModalGuard::Instance().TakeCount(), 0);
    EXPECT_NE(CCoordSymbol::Get(), nullptr) << "the views' axis triad is made at start-up";
}

// Runs after the start-up checks: it closes the window they look at.
TEST(ShutDown, ClosingDuringALongOperationWaitsForItsEnd)
{
    ASSERT_NE(App().GetFrame(), nullptr);
    // Projects changed by earlier tests ask to be saved: not now.
    for (CDocumentBase* doc : App().GetDocManager().GetDocuments())
        if (doc->IsModified())
            CModalGuard::Instance().Expect(wxID_NO);
    {
        // Lives until the end of this block, so the close request and the pumping below both
        // happen while the operation runs.
        CLongOperation busy;
        App().GetFrame()->Close();
        Pump();
        EXPECT_NE(App().GetFrame(), nullptr) << "closed under a running operation";
        EXPECT_TRUE(App().PumpWaitingMessages()); // the operation is told to stop waiting
    }
    // No second Close is sent: the request made inside the block has to take effect once the
    // operation has ended.
    EXPECT_TRUE(PumpUntil([] { return App().GetFrame() == nullptr; }));
    EXPECT_TRUE(App().GetDocManager().GetDocuments().empty());

    // A fresh window for whatever runs after.
    ASSERT_TRUE(App().CreateMainFrame());
    App().OpenFile(CommandLineProject());
    EXPECT_EQ(App().GetDocManager().GetDocuments().size(), 1u);
}

// Closes the main window as a user ends the program (a changed project is
// not saved) and waits until it is gone.
void CloseMainFrame()
{
    // One answer is queued for each modified document, before Close, because the save prompts come
    // up while closing.
    for (CDocumentBase* doc : App().GetDocManager().GetDocuments())
        if (doc->IsModified())
            CModalGuard::Instance().Expect(wxID_NO);
    App().GetFrame()->Close();
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(PumpUntil([] { return App().GetFrame() == nullptr; }));
}

TEST(ShutDown, TheWindowUsesTheScreenAtFirstStartAndLaterTheSizeItWasLeftAt)
{
    ASSERT_NE(App().GetFrame(), nullptr);
    CloseMainFrame();
    // Deleted after the close, so that nothing stored while closing is left for the next window.
    App().GetWorkspace().DeleteGroup("/Workspace/Frame"); // as on a first start

    ASSERT_TRUE(App().CreateMainFrame());
    const wxRect screen = wxDisplay(App().GetFrame()).GetClientArea();
    EXPECT_TRUE(PumpUntil([&] { return App().GetFrame()->GetSize() == screen.GetSize(); }))
        << App().GetFrame()->GetSize().x << " x " << App().GetFrame()->GetSize().y;

    // The user makes it smaller; the next start brings that back.
    App().GetFrame()->Maximize(false);
    App().GetFrame()->SetSize(40, 30, 900, 700);
    // The new size must be in force before the close, as it is the one expected back.
    ASSERT_TRUE(PumpUntil([] { return App().GetFrame()->GetSize() == wxSize(900, 700); }));
    CloseMainFrame();
    ASSERT_TRUE(App().CreateMainFrame());
    EXPECT_TRUE(PumpUntil([] { return App().GetFrame()->GetSize() == wxSize(900, 700); }))
        << App().GetFrame()->GetSize().x << " x " << App().GetFrame()->GetSize().y;
    EXPECT_FALSE(App().GetFrame()->IsMaximized());

    // The tests after this one get the window of a first start again.
    CloseMainFrame();
    App().GetWorkspace().DeleteGroup("/Workspace/Frame");
    ASSERT_TRUE(App().CreateMainFrame());
    App().OpenFile(CommandLineProject());
    EXPECT_EQ(App().GetDocManager().GetDocuments().size(), 1u);
}

} // namespace
