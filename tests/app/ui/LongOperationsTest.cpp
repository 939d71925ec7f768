#include "tests/app/ui/WindowTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WxTestApp.h"

#include "app/shell/AppCommands.h"
#include "app/shell/CDocManagerEx.h"
#include "app/ui/CDlgWorking.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CWorkingProgress.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"

#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <thread>

using namespace wxtest;
namespace fs = std::filesystem;

namespace {

TEST(LongOperation, ClosingTheWindowDuringAnImportWaitsForItsEnd)
{
    ASSERT_NE(App().GetFrame(), nullptr);
    for (CDocumentBase* doc : App().GetDocManager().GetDocuments())
        if (doc->IsModified())
            CModalGuard::Instance().Expect(wxID_NO);
    CScriptedPrompt prompt;
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    // The close arrives while the import keeps the window alive; once the
    // import is done the project holds a part and the close asks about it.
    CModalGuard::Instance().Expect(wxID_NO);
    prompt.Answer((fs::path(KESTROVA_TESTDATA) / "step/screw.step").string());
    App().GetFrame()->CallAfter([] { App().GetFrame()->Close(); });
    ASSERT_TRUE(Send(CommandId(33414)));
    EXPECT_TRUE(PumpUntil([] { return App().GetFrame() == nullptr; })) << "the close waited and then took place";
    EXPECT_TRUE(App().GetDocManager().GetDocuments().empty());

    ASSERT_TRUE(App().CreateMainFrame());
    App().OpenFile(CommandLineProject());
}

// A click as the user makes it: from outside the program, through the X
// server (the toolkit's own simulator handles its events at once, which a
// user's click never does). The X libraries are in the process already.
void ClickFromOutside(wxPoint at)
{
    using OpenDisplay = void* (*)(const char*);
    using Motion = int (*)(void*, int, int, int, unsigned long);
    using Button = int (*)(void*, unsigned, int, unsigned long);
    using Display = int (*)(void*);
    auto* open = reinterpret_cast<OpenDisplay>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    auto* motion = reinterpret_cast<Motion>(dlsym(RTLD_DEFAULT, "XTestFakeMotionEvent"));
    auto* button = reinterpret_cast<Button>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    auto* flush = reinterpret_cast<Display>(dlsym(RTLD_DEFAULT, "XFlush"));
    auto* close = reinterpret_cast<Display>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
    ASSERT_TRUE(open && motion && button && flush && close);
    void* display = open(nullptr);
    ASSERT_NE(display, nullptr);
    motion(display, -1, at.x, at.y, 0);
    flush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    button(display, 1, 1, 0);
    flush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    button(display, 1, 0, 0);
    flush(display);
    close(display);
}

// The user presses the working dialog's Cancel while a large part is read
// and meshed: the click reaches the button (the rest of the window takes
// none meanwhile) and the project keeps nothing of the file.
TEST(LongOperation, CancelPressedDuringAnImportStopsItAndKeepsNothing)
{
    CScriptedPrompt prompt;
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    prompt.Answer((fs::path(KESTROVA_TESTDATA) / "step/linkrods.step").string());

    std::thread user;
    std::atomic<std::chrono::steady_clock::rep> clickSent{0};
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CDlgWorking* working = CWorkingProgress::Instance().GetWindow();
        auto* cancel = working ? dynamic_cast<wxButton*>(working->FindWindow(wxID_CANCEL)) : nullptr;
        if (user.joinable() || !cancel || !cancel->IsShownOnScreen() || !cancel->IsEnabled())
            return;
        const wxRect r = cancel->GetScreenRect();
        user = std::thread([&clickSent, at = r.GetPosition() + r.GetSize() / 2] {
            ClickFromOutside(at);
            clickSent = std::chrono::steady_clock::now().time_since_epoch().count();
        });
    });
    watch.Start(20);
    ASSERT_TRUE(Send(CommandId(33414)));
    watch.Stop();
    const auto importEnded = std::chrono::steady_clock::now();
    ASSERT_TRUE(user.joinable()) << "the working dialog offered Cancel";
    user.join();
    // A machine fast enough to end the import within moments of the click
    // cannot tell a held click from a late one; a held click waits for the
    // whole import, seconds on the machines the tests run on.
    const auto sent = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(clickSent.load()));
    if (doc->GetGeometry() != nullptr && importEnded - sent < std::chrono::milliseconds(300)) {
        CModalGuard::Instance().Expect(wxID_NO);
        Send(ID_FILE_CLOSE);
        CModalGuard::Instance().ForgetAnswers();
        GTEST_SKIP() << "the import ended before the click could reach it";
    }
    EXPECT_EQ(doc->GetGeometry(), nullptr) << "the import went on after Cancel was pressed";
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(Frame().IsEnabled()) << "the window takes input again";

    ASSERT_TRUE(Send(ID_FILE_CLOSE));
}

// Deriving runs on the UI thread without keeping the window alive: the
// working dialog must still show its progress while it works, not only
// appear and vanish at the end.
TEST(LongOperation, TheWorkingDialogIsPaintedWhileTheMassDistributionIsDerived)
{
    CScriptedPrompt prompt;
    ASSERT_TRUE(Send(ID_FILE_NEW));
    CKestrovaDoc* doc = ActiveProject();
    ASSERT_NE(doc, nullptr);
    prompt.Answer((fs::path(KESTROVA_TESTDATA) / "step/xr1-tu-rod.stp").string());
    ASSERT_TRUE(Send(CommandId(33414)));
    ASSERT_NE(doc->GetGeometry(), nullptr);
    Pump();
    // Along the part's own axis: the way needs no spine line.
    lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    const lumo::SMassDisProfile profileBefore = profile;
    profile.scheme = 1;
    profile.autoDirection = true;

    struct CDialogPaints : wxEventFilter {
        int count = 0;
        int FilterEvent(wxEvent& event) override
        {
            auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
            if (event.GetEventType() == wxEVT_PAINT && window &&
                dynamic_cast<CDlgWorking*>(wxGetTopLevelParent(window)))
                ++count;
            return Event_Skip;
        }
    } paints;
    wxEvtHandler::AddFilter(&paints);
    const bool sent = Send(CommandId(20665));
    wxEvtHandler::RemoveFilter(&paints);
    profile = profileBefore;
    ASSERT_TRUE(sent);
    EXPECT_GT(paints.count, 0) << "the working dialog was never painted during the derivation";

    CModalGuard::Instance().Expect(wxID_NO);
    ASSERT_TRUE(Send(ID_FILE_CLOSE));
    CModalGuard::Instance().ForgetAnswers();
}

} // namespace
