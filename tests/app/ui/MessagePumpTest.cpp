#include "tests/support/WxTestApp.h"

#include "app/ui/CKestrovaApp.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/MessagePump.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <atomic>
#include <thread>

using namespace wxtest;

namespace {

TEST(MessagePump, RunsTasksAndPostedEventsButHoldsTheUsersClick)
{
    wxFrame window(nullptr, wxID_ANY, "pump", wxPoint(50, 50), wxSize(300, 200));
    auto* button = new wxButton(&window, wxID_ANY, "Click", wxPoint(20, 20), wxSize(200, 80));
    window.Show();
    ASSERT_TRUE(PumpUntil([&window] { return window.IsShownOnScreen(); }));
    Pump();
    int clicks = 0;
    int posted = 0;
    button->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent&) { ++clicks; });
    window.Bind(wxEVT_THREAD, [&posted](wxThreadEvent&) { ++posted; });

    // The user clicks while a long operation pumps.
    wxUIActionSimulator user;
    user.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(100, 40));
    user.MouseClick();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the server delivers

    // A worker hands a task over and posts an event while the UI thread waits.
    std::atomic<bool> taskRan{false};
    std::thread([&taskRan, &window] {
        RunOnUIThread([&taskRan] { taskRan = true; });
        wxQueueEvent(&window, new wxThreadEvent());
    }).join();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(PumpWaitingMessages()); // nobody asked to close
    EXPECT_TRUE(taskRan);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(clicks, 0) << "the user's click reached a window during a long operation";

    // Outside the operation the click comes through.
    EXPECT_TRUE(PumpUntil([&clicks] { return clicks == 1; }));
}

} // namespace
