/*
 * Drives the progress dialog through the report functions and checks the window from the UI
 * thread. A phase code opens it, position and text codes update a model that worker threads may
 * also write to, and the window catches up while events are pumped, so checks that depend on this
 * wait in PumpUntil. Both tests share the one CWorkingProgress instance, so each ends with
 * PROGRESS_END and waits for the window to go.
 */
#include "tests/support/WxTestApp.h"

#include "app/ui/CDlgWorking.h"
#include "app/ui/CWorkingProgress.h"

#include "Lumo_Basic/log/CProgressCancelScope.h"
#include "Lumo_Basic/log/Progress.h"

#include <wx/button.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace wxtest;

namespace {

TEST(WorkingDialog, FollowsProgressPostedFromEightThreads)
{
    CWorkingProgress& progress = CWorkingProgress::Instance();
    ASSERT_TRUE(ReportProgress(PROGRESS_PHASE_LOADCAD, 8000));
    ASSERT_NE(progress.GetWindow(), nullptr);
    EXPECT_TRUE(progress.GetWindow()->IsShown());
    EXPECT_EQ(progress.GetWindow()->GetTitle(), "Loading CAD geometry ...");
    EXPECT_EQ(progress.GetWindow()->GetLabel1(), "Analyzing file");

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 1000; ++i) {
                // Thread 3, for example, posts 3000 to 3999, so the highest position, 7999, stays
                // within the range of 8000.
                ReportProgress(PROGRESS_POS, t * 1000 + i);
                ReportProgressText(PROGRESS_TEXT3, "worker " + std::to_string(t));
            }
        });
    for (std::thread& t : threads)
        t.join();

    // The window shows the model's last state once the UI thread caught up.
    const auto inStep = [&progress] {
        const auto s = progress.GetModel().GetSnapshot();
        CDlgWorking* w = progress.GetWindow();
        // The window is fetched on each poll and tested for null before its bar and label are
        // read.
        return w && w->GetBarRange() == 8000 && w->GetBarValue() == s.position &&
               w->GetLabel2().utf8_string() == s.label2;
    };
    EXPECT_TRUE(PumpUntil(inStep));
    // Each thread posts in ascending order, so whichever report lands last is some thread's final
    // one: 999, 1999, up to 7999.
    EXPECT_EQ(progress.GetModel().GetSnapshot().position % 1000, 999);

    // The end code from a worker takes the window away.
    std::thread([] { ReportProgress(PROGRESS_END, 0); }).join();
    EXPECT_TRUE(PumpUntil([&progress] { return progress.GetWindow() == nullptr; }));
    EXPECT_FALSE(ReportProgressText(PROGRESS_CAPTION, "gone"));
}

TEST(WorkingDialog, CancelIsLiveWhileTheOperationCanStopAndAsksItToStop)
{
    CWorkingProgress& progress = CWorkingProgress::Instance();
    const auto cancelButton = [&progress] {
        return progress.GetWindow() ? dynamic_cast<wxButton*>(progress.GetWindow()->FindWindow(wxID_CANCEL)) : nullptr;
    };
    ASSERT_TRUE(ReportProgress(PROGRESS_PHASE_TRIANGULATION, 100));
    ASSERT_NE(cancelButton(), nullptr);
    EXPECT_FALSE(cancelButton()->IsEnabled()) << "nothing that can be stopped runs";
    {
        // The scope's lifetime stands for the stoppable operation; leaving the block ends it and
        // clears the stop request.
        CProgressCancelScope import;
        ASSERT_TRUE(ReportProgress(PROGRESS_POS, 10));
        ASSERT_TRUE(PumpUntil([&] { return cancelButton()->IsEnabled(); }));
        // The user's click.
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancelButton());
        // ProcessEvent runs the handler before it returns, so the checks below need no pumping.
        cancelButton()->GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(CProgressCancelScope::StopRequested());
        EXPECT_FALSE(cancelButton()->IsEnabled()) << "asked once";
        EXPECT_TRUE(progress.GetWindow()->IsShown()) << "the dialog stays until the operation has stopped";
        // Progress reported after the request must not enable the button again.
        ReportProgress(PROGRESS_POS, 20);
        EXPECT_FALSE(cancelButton()->IsEnabled());
    }
    EXPECT_FALSE(CProgressCancelScope::StopRequested()) << "the next operation starts afresh";
    ReportProgress(PROGRESS_END, 0);
    EXPECT_TRUE(PumpUntil([&progress] { return progress.GetWindow() == nullptr; }));
}

} // namespace
