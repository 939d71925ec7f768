/*
 * Checks output lines, progress reports and named timers against callbacks that can be exchanged
 * at run time. An output line goes to the installed callback together with its channel, or to
 * standard output when there is none. With PostOutputEvent as the callback, lines become events
 * that wait for the next dispatch. Timer reports take the output path too and also appear on
 * standard output. The callbacks are shared state, so the tests that install one remove it again.
 */
#include "Lumo_Basic/log/NamedTimer.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/log/Progress.h"

#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/events/PostOutputEvent.h"
#include "Lumo_Basic/strings/StringTable.h"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Guards g_lines while workers report. The tests read the list without the lock, but only after
// joining their threads.
std::mutex g_linesLock;
std::vector<std::pair<int, std::string>> g_lines;

void Collect(OutputChannel channel, const std::string& text)
{
    std::lock_guard lock(g_linesLock);
    g_lines.emplace_back(channel, text);
}

// Installs the collecting output callback for one test.
class OutputFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is global and keeps the lines of the previous test, so it is emptied before the
        // callback can add to it.
        g_lines.clear();
        SetOutputCallback(&Collect);
    }
    void TearDown() override
    {
        SetOutputCallback(nullptr);
    }
};

using Output = OutputFixture;

TEST_F(Output, LinesGoToTheCallbackWithTheirChannel)
{
    WriteOutput(OUTPUT_PROJECT, "GenTrirepMT done: 12");
    WriteOutputFormatted("File %s does not contain a surface.", "part.stp");
    WriteOutputResource(0);
    // Formatted lines carry channel 12 and resource lines channel 13. Resource 0 still produces a
    // line, an empty one.
    EXPECT_EQ(g_lines, (std::vector<std::pair<int, std::string>>{
                           {13, "GenTrirepMT done: 12"},
                           {12, "File part.stp does not contain a surface."},
                           {13, ""}}));
}

TEST_F(Output, ResourceLinesComeFromTheStringTable)
{
    constexpr std::uint32_t id = 3'999'000'001u; // far from the program's ids
    WriteOutputResource(id);                     // missing: an empty line
    const SStringEntry text[] = {{id, "Analyzing file"}};
    // Registered after the first lookup failed: the same id must be found now, so a miss may not
    // be remembered.
    CStringTable::Instance().Register("en-US", text);
    WriteOutputResource(id);
    WriteOutputResource(0);
    EXPECT_EQ(g_lines, (std::vector<std::pair<int, std::string>>{{13, ""}, {13, "Analyzing file"}, {13, ""}}));
}

TEST_F(Output, AFormatThatDoesNotFitOneStringIsWrittenAsItStands)
{
    // None of these takes exactly one string: a number conversion, two conversions for one
    // argument, a lone percent sign, and %n, which in printf stores through its argument. The
    // format itself is the expected line.
    for (const char* format : {"%d lines", "%s and %s", "100%", "%n"}) {
        g_lines.clear();
        WriteOutputFormatted(format, "x");
        ASSERT_EQ(g_lines.size(), 1u) << format;
        EXPECT_EQ(g_lines[0], (std::pair<int, std::string>{12, format}));
    }
}

TEST(OutputWithoutCallback, LinesGoToStandardOutput)
{
    // Holds only if earlier tests removed their callback, otherwise nothing would arrive on
    // standard output.
    ASSERT_EQ(GetOutputCallback(), nullptr);
    testing::internal::CaptureStdout();
    WriteOutput(OUTPUT_APPLICATION, "first");
    WriteOutputResource(0);
    WriteOutputFormatted("Import of %s finished.", "wheel.igs");
    // The empty resource line adds just its line end, hence the two in a row after "first".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "first\n\nImport of wheel.igs finished.\n");
}

TEST(PostOutputEvent, LinesArriveAsOutputEventsAtTheNextDispatch)
{
    std::vector<std::pair<int, std::string>> shown;
    CEventManager& bus = CEventManager::GetInstance();
    // reg is declared after shown, so it is destroyed first and the handler never outlives the
    // vector it fills.
    SEventRegistration reg = bus.AddScopedHandler<COutputEvent>([&](COutputEvent* ev) {
        EXPECT_EQ(ev->GetEventKind(), 3);
        shown.emplace_back(ev->m_channel, ev->m_text);
    });
    SetOutputCallback(&PostOutputEvent);
    std::thread worker([] { WriteOutput(OUTPUT_PROJECT, "from a worker"); });
    // Joining before the next line fixes the order of the two events.
    worker.join();
    WriteOutput(OUTPUT_APPLICATION, "from the UI");
    // Removing the callback does not recall lines already posted; both still arrive at the
    // dispatch below.
    SetOutputCallback(nullptr);
    EXPECT_TRUE(shown.empty());
    bus.DispatchPendingEvents();
    EXPECT_EQ(shown, (std::vector<std::pair<int, std::string>>{{13, "from a worker"}, {12, "from the UI"}}));
}

TEST(Progress, ReportsReachTheInstalledCallbacksOnly)
{
    EXPECT_FALSE(ReportProgress(PROGRESS_POS, 5));
    EXPECT_FALSE(ReportProgressText(PROGRESS_DESCRIPTION, "Analyzing file"));

    std::vector<std::pair<int, int>> values;
    std::vector<std::pair<int, std::string>> texts;
    // The result depends on the code, so the expectations show that ReportProgress() returns the
    // callback's own answer: true for 4 (range), false for 11.
    ProgressValueCallback previous = SetProgressValueCallback([&](ProgressMsg code, int value) {
        values.emplace_back(code, value);
        return code >= 1 && code <= 6;
    });
    EXPECT_FALSE(previous);
    SetProgressTextCallback([&](ProgressMsg code, const std::string& text) {
        texts.emplace_back(code, text);
        return true;
    });
    EXPECT_TRUE(ReportProgress(PROGRESS_RANGE, 100));
    EXPECT_FALSE(ReportProgress(static_cast<ProgressMsg>(11), 0));
    EXPECT_TRUE(ReportProgressText(PROGRESS_TEXT3, "face 3 of 9"));

    // Exchanging hands back the installed callback, which can be put back.
    ProgressValueCallback mine = SetProgressValueCallback({});
    // With no callback installed this report is lost, so values holds a single {1, 0}, from the
    // repeat after the callback is back.
    EXPECT_FALSE(ReportProgress(PROGRESS_END, 0));
    SetProgressValueCallback(std::move(mine));
    EXPECT_TRUE(ReportProgress(PROGRESS_END, 0));
    // The callbacks refer to the local vectors and must be gone before the test returns.
    SetProgressValueCallback({});
    SetProgressTextCallback({});
    EXPECT_FALSE(HasProgressValueCallback());

    EXPECT_EQ(values, (std::vector<std::pair<int, int>>{{4, 100}, {11, 0}, {1, 0}}));
    EXPECT_EQ(texts, (std::vector<std::pair<int, std::string>>{{9, "face 3 of 9"}}));
}

TEST(Progress, PhaseStrings)
{
    // Both triangulation codes share one pair of strings. Codes that are no phase must return
    // false.
    const struct {
        ProgressMsg code;
        bool phase;
        unsigned caption, description;
    } cases[] = {
        {PROGRESS_PHASE_MASSDIS, true, 31023, 31022},
        {PROGRESS_PHASE_BRINMAR, true, 31029, 31028},
        {PROGRESS_PHASE_LOADCAD, true, 31021, 31020},
        {PROGRESS_PHASE_TRIANGULATION, true, 31025, 31024},
        {PROGRESS_PHASE_WIREFRAME, true, 31027, 31026},
        {PROGRESS_PHASE_TRIANGULATION2, true, 31025, 31024},
        {PROGRESS_POS, false, 0, 0},
        {static_cast<ProgressMsg>(11), false, 0, 0},
    };
    for (const auto& c : cases) {
        // Reset for each row, so the ids of a phase cannot carry over into the rows that expect 0.
        unsigned caption = 0, description = 0;
        EXPECT_EQ(GetProgressPhaseStrings(c.code, caption, description), c.phase) << c.code;
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(description, c.description);
    }
}

TEST(NamedTimer, ReportFormat)
{
    // The duration is given in nanoseconds: 1'500'000 / 1'000'000 = 1.5 milliseconds. Whole values
    // print without decimals, and a "%s" in the name stays plain text.
    EXPECT_EQ(FormatTimerReport("GenTrirepMT", 1'500'000), "Timer GenTrirepMT took 1.5 milliseconds.\n");
    EXPECT_EQ(FormatTimerReport("x", 0), "Timer x took 0 milliseconds.\n");
    EXPECT_EQ(FormatTimerReport("Import %s", 2'000'000'000), "Timer Import %s took 2000 milliseconds.\n");
}

TEST_F(Output, TimersReportIndependentlyOnTheTimingChannel)
{
    int a = StartNamedTimer("first");
    int b = StartNamedTimer("second");
    EXPECT_NE(a, b);
    testing::internal::CaptureStdout();
    // Stopped in the opposite order of starting: reports follow the stops, and each id must lead
    // to its own name.
    StopNamedTimer(b);
    StopNamedTimer(a);
    StopNamedTimer(a);      // stopped already: nothing
    StopNamedTimer(-12345); // never started: nothing
    std::string out = testing::internal::GetCapturedStdout();

    // The time differs from run to run, so only its form is checked; very small or large values
    // may be printed with an exponent.
    const std::regex line(R"(Timer (first|second) took [0-9.e+-]+ milliseconds\.)");
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].first, OUTPUT_TIMING);
    EXPECT_TRUE(std::regex_match(g_lines[0].second, line)) << g_lines[0].second;
    EXPECT_EQ(g_lines[0].second.substr(0, 12), "Timer second");
    EXPECT_EQ(g_lines[1].second.substr(0, 11), "Timer first");
    // Standard output gets the same reports with a line end, which the callback's text lacks.
    EXPECT_EQ(out, g_lines[0].second + "\n" + g_lines[1].second + "\n");
}

TEST_F(Output, TimersOfManyThreadsGetDistinctIds)
{
    // Expects 6 * 50 = 300 reports. If two running timers shared an id, the second stop would find
    // nothing and a line would be missing.
    constexpr int threads = 6, perThread = 50;
    std::vector<std::thread> workers;
    // Capturing starts before the threads do, which keeps their 300 reports out of the test
    // output.
    testing::internal::CaptureStdout();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([] {
            for (int i = 0; i < perThread; ++i)
                StopNamedTimer(StartNamedTimer("t"));
        });
    for (auto& w : workers)
        w.join();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_lines.size(), static_cast<std::size_t>(threads * perThread));
}

} // namespace
