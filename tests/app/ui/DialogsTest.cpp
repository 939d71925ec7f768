/*
 * Opens the application's dialogs inside a running wx program and checks their layout, texts and
 * answers. No user is there to end a modal dialog, so a test first tells the shared CModalGuard
 * which button to press, then runs the code that opens the dialog, and afterwards reads the count
 * and the last message. The guard and CFileTypeHistory are singletons that outlive a test, so the
 * tests using them clear them at both ends.
 */
#include "tests/support/WxTestApp.h"

#include "app/ui/CDlgAbout.h"
#include "app/ui/CDlgMessage.h"
#include "app/ui/CFileDialogExt.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"

#include "app/shell/CFileTypeHistory.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/host/MessageBox.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/stattext.h>

#include <thread>

using namespace wxtest;

namespace {

TEST(MessageDialog, ButtonsStandLeftRightAndCentreAndSendTheirCommands)
{
    wxFrame parent(nullptr, wxID_ANY, "parent");
    std::vector<int> received;
    // Commands arrive at the parent as menu events, so recording the ids here shows which ones a
    // button sent.
    parent.Bind(wxEVT_MENU, [&received](wxCommandEvent& e) { received.push_back(e.GetId()); });
    CDlgMessage dialog(&parent, "A new version <b>&amp;</b> is there.",
                       {{"Open Browser", 4242}, {"Remind me later", 0}, {"Dont show again", 4243}});
    dialog.Show();
    Pump();

    const wxSize client = dialog.GetClientSize();
    const wxRect first = dialog.GetButton(0)->GetRect();
    const wxRect second = dialog.GetButton(1)->GetRect();
    const wxRect third = dialog.GetButton(2)->GetRect();
    EXPECT_LT(first.GetRight(), third.GetLeft());
    // GetRight() is the last pixel inside the rectangle, hence the extra 1: in a client 300 wide,
    // a button at 200 with width 90 ends at 289 and leaves 10. The gaps to the right and bottom
    // edges must match.
    EXPECT_EQ(client.x - second.GetRight() - 1, client.y - second.GetBottom() - 1);
    EXPECT_NEAR(third.GetLeft() + third.width / 2.0, client.x / 2.0, 1.0);
    EXPECT_EQ(dialog.GetButton(0)->GetLabelText(), "Open Browser");
    EXPECT_EQ(dialog.GetTitle(), "Kestrova 1.10");

    // The text is shown as it stands: no markup, no mnemonics.
    bool found = false;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            found = found || label->GetLabelText() == "A new version <b>&amp;</b> is there.";
    EXPECT_TRUE(found);

    dialog.Press(1); // "Remind me later": command 0 only closes
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(dialog.GetReturnCode(), 0);
    dialog.Press(0);
    EXPECT_EQ(received, std::vector<int>{4242});
    EXPECT_EQ(dialog.GetReturnCode(), 4242);

    // Button 0 exists even with an empty list, merely hidden, so GetButton(0) can be dereferenced.
    CDlgMessage none(&parent, "no buttons", {});
    EXPECT_FALSE(none.GetButton(0)->IsShown());
}

TEST(AboutBox, ShowsTitleAndReleaseDate)
{
    CDlgAbout about(App().GetFrame());
    EXPECT_EQ(about.GetVersionText(), "Version Kestrova 1.10 - Released 2024/04/30");
    std::tm date{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 3 mean April 2024.
    date.tm_year = 124;
    date.tm_mon = 3;
    date.tm_mday = 30;
    EXPECT_EQ(CDlgAbout::FormatReleaseDate(date, "%d.%m.%Y"), "30.04.2024");
    EXPECT_EQ(CDlgAbout::FormatReleaseDate(date, ""), "2024/04/30");
}

TEST(FileDialog, ProposesTheTypeChosenLastAndIsAnsweredByTheGuard)
{
    CFileTypeHistory::Instance().Reset();
    CFileTypeHistory::Instance().NoteChosenFile("/p/part.igs", 1);
    CFileDialogExt dialog(App().GetFrame(), true, false, "STL files|*.stl|IGES files|*.igs||", "");
    EXPECT_EQ(dialog.GetDefaultExtension(), "igs");
    // Filter indexes start at 0, so the 1 noted above picks the IGES pair.
    EXPECT_EQ(dialog.GetDialog().GetFilterIndex(), 1);

    // Through the prompt hook: the guard cancels, nothing is chosen.
    CModalGuard::Instance().TakeCount();
    CModalGuard::Instance().Expect(wxID_CANCEL);
    SFilePromptRequest request;
    request.open = false;
    request.offerAscii = true;
    request.filter = "Projects|*.kpf||";
    SFilePromptResult result;
    EXPECT_FALSE(PromptFileName(request, result));
    EXPECT_EQ(CModalGuard::Instance().TakeCount(), 1);
    CFileTypeHistory::Instance().Reset();
}

TEST(ModalGuard, AnswersEveryBoxAndFailsOnAnUnexpectedOne)
{
    CModalGuard& guard = CModalGuard::Instance();
    guard.TakeCount();
    guard.Expect(wxID_NO);
    EXPECT_EQ(ShowMessageBox("Save changes?", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(guard.LastMessage(), "Save changes?");

    // A box asked by a worker answers its default at once; the UI thread
    // shows it later, where the guard answers it.
    int answer = 0;
    // join() returns before the UI thread pumps again, so a worker that waited for the box would
    // hang here. MB_DEFBUTTON2 makes Cancel the default.
    std::thread([&answer] { answer = ShowMessageBox("From a worker", MB_OKCANCEL | MB_DEFBUTTON2); }).join();
    EXPECT_EQ(answer, IDCANCEL);
    // OK differs from the Cancel already returned: this later answer no longer reaches the worker.
    guard.Expect(wxID_OK);
    EXPECT_TRUE(PumpUntil([&guard] { return guard.AllAnswered(); }));
    EXPECT_EQ(guard.LastMessage(), "From a worker");
    EXPECT_EQ(guard.TakeCount(), 2);

    EXPECT_NONFATAL_FAILURE(ShowMessageBox("Nobody expects me", MB_OK), "unexpected modal dialog");
    guard.TakeCount();
}

} // namespace
