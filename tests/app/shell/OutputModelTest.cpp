/*
 * Checks the lines behind the output tabs: which tab a line goes to, when it arrives, and what
 * copying, clearing and the listener make of it. WriteOutput hands a line to the callback, which
 * posts it as an event, and the model receives it when the test's main thread dispatches. Append
 * puts a line in directly, without the queue. Timing lines are shown in neither tab.
 */
#include "app/shell/COutputModel.h"

#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/events/PostOutputEvent.h"
#include "Lumo_Basic/log/Output.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using ETab = COutputModel::ETab;

// The program's output path: every line posted as an event, the model fed
// when the UI thread dispatches.
class OutputModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Events left in the shared queue are dispatched before the model is attached, so they
        // cannot add lines to it.
        CEventManager::GetInstance().DispatchPendingEvents();
        SetOutputCallback(PostOutputEvent);
        model.AttachToEvents();
    }
    void TearDown() override
    {
        // The order matters: first no new lines are posted, then the model stops listening, and
        // only then is the queue emptied, so leftovers neither reach this model nor wait for the
        // next test.
        SetOutputCallback(nullptr);
        model.Detach();
        CEventManager::GetInstance().DispatchPendingEvents();
    }

    COutputModel model;
};

TEST_F(OutputModelTest, LinesFromEightThreadsArriveInOrderPerThread)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 50;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // A text such as 3:17 carries its thread and its line number, so the order can be
                // checked from the text alone.
                const std::string line = std::to_string(t) + ":" + std::to_string(i);
                WriteOutput(t % 2 ? OUTPUT_PROJECT : OUTPUT_APPLICATION, line);
                WriteOutput(OUTPUT_TIMING, "timing " + line); // shown nowhere
            }
        });
    // With all writers joined, the single dispatch below has to deliver every line.
    for (std::thread& w : writers)
        w.join();
    EXPECT_EQ(model.GetLineCount(ETab::kApplicationTab), 0u) << "nothing before the UI thread dispatches";
    CEventManager::GetInstance().DispatchPendingEvents();

    // next[t] is the line number expected from thread t. Threads may mix freely within a tab, but
    // the numbers of each must rise from 0 without a gap. A thread writes to one shown tab only,
    // even ones to the application and odd ones to the project, so reading the tabs in turn does
    // not disturb the count.
    std::vector<int> next(kThreads, 0);
    size_t total = 0;
    for (ETab tab : {ETab::kApplicationTab, ETab::kProjectTab}) {
        total += model.GetLineCount(tab);
        for (size_t i = 0; i < model.GetLineCount(tab); ++i) {
            const std::string line = model.GetLine(tab, i);
            const size_t colon = line.find(':');
            ASSERT_NE(colon, std::string::npos) << line;
            const int t = std::stoi(line.substr(0, colon));
            EXPECT_EQ(tab, t % 2 ? ETab::kProjectTab : ETab::kApplicationTab) << line;
            EXPECT_EQ(std::stoi(line.substr(colon + 1)), next[t]++) << "out of order: " << line;
        }
    }
    // 8 * 50 = 400 lines; the 400 timing lines written beside them are not among these.
    EXPECT_EQ(total, size_t{kThreads * kLines});
}

TEST_F(OutputModelTest, CopyJoinsEveryLineWithItsLineEndAndKeepsItsBytes)
{
    EXPECT_EQ(model.GetCopyText(ETab::kProjectTab), "") << "an empty tab copies an empty text";
    // The literal is split before the e because a hex escape takes every hex digit that follows,
    // and e is one.
    const std::string umlauts = "Gr\xc3\xb6\xc3\x9f" "e \xe4\xb8\xad";
    model.Append(OUTPUT_PROJECT, umlauts);
    model.Append(OUTPUT_PROJECT, "");
    model.Append(OUTPUT_PROJECT, std::string(70000, 'x')); // longer than a 16-bit count
    model.Append(OUTPUT_APPLICATION, "other tab");
    // The empty line adds only its line end, hence two in a row after the first text. The last
    // line gets one too.
    EXPECT_EQ(model.GetCopyText(ETab::kProjectTab), umlauts + "\r\n\r\n" + std::string(70000, 'x') + "\r\n");

    model.Clear(ETab::kProjectTab);
    EXPECT_EQ(model.GetLineCount(ETab::kProjectTab), 0u);
    EXPECT_EQ(model.GetLineCount(ETab::kApplicationTab), 1u) << "clear takes one tab only";
}

TEST_F(OutputModelTest, TheListenerHearsEachShownLine)
{
    std::vector<ETab> heard;
    model.SetListener([&](ETab tab) { heard.push_back(tab); });
    // Append tells whether the line was shown, and the listener is called in just those cases.
    EXPECT_TRUE(model.Append(OUTPUT_APPLICATION, "a"));
    EXPECT_FALSE(model.Append(OUTPUT_TIMING, "t"));
    EXPECT_TRUE(model.Append(OUTPUT_PROJECT, "p"));
    EXPECT_EQ(heard, (std::vector<ETab>{ETab::kApplicationTab, ETab::kProjectTab}));
}

} // namespace
