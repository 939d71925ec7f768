/*
 * Checks the state behind the progress dialog. Value reports create it, show it, hide it and end
 * it, while texts are taken only as long as it is shown. The tests send codes through OnValue and
 * OnText, then read the result from a snapshot, which holds window state, texts, range and
 * position together. The generation rises with accepted changes, and the last test uses it to
 * count reports from eight threads.
 */
#include "app/shell/CProgressModel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using EWindow = CProgressModel::EWindow;

CProgressModel MakeModel()
{
    return CProgressModel([](unsigned id) { return "text " + std::to_string(id); });
}

TEST(ProgressModel, NothingExistsUntilTheFirstValueReport)
{
    CProgressModel model = MakeModel();
    EXPECT_FALSE(model.OnText(PROGRESS_CAPTION, "early"));
    EXPECT_TRUE(model.OnValue(PROGRESS_END, 0)); // ends what never began
    EXPECT_EQ(model.GetSnapshot().window, EWindow::None);
    // The END report above counts as handled but changes nothing, so the generation has not moved.
    EXPECT_EQ(model.GetGeneration(), 0u);

    // A position report creates the dialog without showing it, filled with the default texts and
    // the range 0 to 100.
    EXPECT_TRUE(model.OnValue(PROGRESS_POS, 7));
    const auto s = model.GetSnapshot();
    EXPECT_EQ(s.window, EWindow::Hidden);
    EXPECT_EQ(s.caption, "Main");
    EXPECT_EQ(s.label1, "Desc");
    EXPECT_EQ(s.rangeLow, 0);
    EXPECT_EQ(s.rangeHigh, 100);
    EXPECT_EQ(s.position, 7);
    // Hidden: texts are refused until the dialog shows.
    EXPECT_FALSE(model.OnText(PROGRESS_CAPTION, "hidden"));
}

TEST(ProgressModel, CodesDriveTheDialogsLife)
{
    struct Step {
        ProgressMsg code;
        int value;
        bool handled;
        EWindow window;
        int high;
        int position;
    };
    // The rows build on each other, so their order matters. FULL lifts the position from 12 to the
    // high end, 40. After END the old values can still be read; the next SHOW resets them to 100
    // and 0.
    const Step steps[] = {
        {PROGRESS_SHOW, 0, true, EWindow::Shown, 100, 0},
        {PROGRESS_RANGE, 40, true, EWindow::Shown, 40, 0},
        {PROGRESS_POS, 12, true, EWindow::Shown, 40, 12},
        {PROGRESS_FULL, 0, true, EWindow::Shown, 40, 40},
        {static_cast<ProgressMsg>(11), 5, false, EWindow::Shown, 40, 40},
        {PROGRESS_HIDE, 0, true, EWindow::Hidden, 40, 40},
        {PROGRESS_END, 0, true, EWindow::None, 40, 40},
        // Made anew by the next report, with fresh values.
        {PROGRESS_SHOW, 0, true, EWindow::Shown, 100, 0},
    };
    CProgressModel model = MakeModel();
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.code));
        EXPECT_EQ(model.OnValue(step.code, step.value), step.handled);
        const auto s = model.GetSnapshot();
        EXPECT_EQ(s.window, step.window);
        EXPECT_EQ(s.rangeHigh, step.high);
        EXPECT_EQ(s.position, step.position);
    }
}

TEST(ProgressModel, NamedPhasesShowTheirTextsAndSetTheBar)
{
    struct Case {
        ProgressMsg phase;
        int value;
        std::string caption;
        std::string label1;
        int high;
        int position;
    };
    // A value above 0 becomes the high end, 0 keeps 100 and sets the position back to 0, and -1
    // leaves both alone. The position is not clamped: with the value 3 it stays at 30, above the
    // new high end.
    const Case cases[] = {
        {PROGRESS_PHASE_MASSDIS, 0, "text 31023", "text 31022", 100, 0},
        {PROGRESS_PHASE_LOADCAD, 250, "text 31021", "text 31020", 250, 30},
        {PROGRESS_PHASE_TRIANGULATION2, -1, "text 31025", "text 31024", 100, 30},
        {PROGRESS_PHASE_WIREFRAME, 3, "text 31027", "text 31026", 3, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        CProgressModel model = MakeModel();
        // Starting from 30 tells a position that was reset from one that was left alone.
        model.OnValue(PROGRESS_POS, 30);
        EXPECT_TRUE(model.OnValue(c.phase, c.value));
        const auto s = model.GetSnapshot();
        EXPECT_EQ(s.window, EWindow::Shown);
        EXPECT_EQ(s.caption, c.caption);
        EXPECT_EQ(s.label1, c.label1);
        EXPECT_EQ(s.rangeLow, 0);
        EXPECT_EQ(s.rangeHigh, c.high);
        EXPECT_EQ(s.position, c.value == 0 ? 0 : c.position);
    }
}

TEST(ProgressModel, TextsReachTheirLinesOnlyWhileShown)
{
    CProgressModel model = MakeModel();
    model.OnValue(PROGRESS_SHOW, 0);
    EXPECT_TRUE(model.OnText(PROGRESS_CAPTION, "Caption"));
    EXPECT_TRUE(model.OnText(PROGRESS_DESCRIPTION, "Line 1"));
    EXPECT_TRUE(model.OnText(PROGRESS_TEXT3, "Line 2"));
    EXPECT_FALSE(model.OnText(PROGRESS_POS, "no text code"));
    const auto s = model.GetSnapshot();
    EXPECT_EQ(s.caption, "Caption");
    EXPECT_EQ(s.label1, "Line 1");
    EXPECT_EQ(s.label2, "Line 2");
}

TEST(ProgressModel, ReportsFromManyThreadsAllArrive)
{
    CProgressModel model = MakeModel();
    model.OnValue(PROGRESS_SHOW, 0);
    // The highest position sent below is 7 * 1000 + 999 = 7999, so all of them fit the range.
    model.OnValue(PROGRESS_RANGE, 8000);
    // Taken after the two set-up reports, so the difference counts only what the threads send.
    const auto before = model.GetGeneration();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&model, t] {
            for (int i = 0; i < 1000; ++i) {
                model.OnValue(PROGRESS_POS, t * 1000 + i);
                model.OnText(PROGRESS_TEXT3, "thread " + std::to_string(t));
            }
        });
    for (std::thread& t : threads)
        t.join();
    const auto s = model.GetSnapshot();
    // 8 threads * 1000 rounds * 2 reports = 16000, so each report must raise the generation by
    // exactly one.
    EXPECT_EQ(s.generation - before, 16000u);
    // Whichever thread sets the position last does so in its final round, where i is 999; thread 3
    // would leave 3999.
    EXPECT_EQ(s.position % 1000, 999);
    EXPECT_EQ(s.label2, "thread " + std::to_string(s.position / 1000));
}

} // namespace
