/*
 * Checks the way of a log line from WriteLog() or WriteDebugOutput() to the registered sinks: the
 * filter by minimum level, captures that hold back one thread's lines, and the file sink with its
 * level letters. Sinks are registered by pointer in shared state, so scoped helpers take them out
 * again. Files are written to a private folder that is deleted with its test.
 */
#include "Lumo_Basic/log/Log.h"

#include "Lumo_Basic/log/CLogCapture.h"

#include "Lumo_Basic/host/SProductIdentity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps level and text as they arrive, so tests can compare whole sequences. The lock is needed
// because lines also come from other threads.
class CLogLinesSink : public CLogSink {
public:
    void Write(int level, const std::string& text) override
    {
        std::lock_guard lock(m);
        lines.emplace_back(level, text);
    }
    std::mutex m;
    std::vector<std::pair<int, std::string>> lines;
};

// Registers sinks for one test and always takes them out again.
struct ScopedSink {
    // Declare the sink before its ScopedSink: locals are destroyed in reverse order, so the
    // registration ends while the sink still exists.
    ScopedSink(int minLevel, CLogSink* sink) : sink(sink) { RegisterLogSink(minLevel, sink); }
    ~ScopedSink() { RemoveLogSink(sink); }
    CLogSink* sink;
};

// Reads in binary mode, so the "\r\n" line ends reach the comparison unconverted.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A private folder: the temporary folder is shared between users.
struct TempDir {
    TempDir()
    {
        // mkdtemp() replaces the X characters in place, hence a writable string. The returned
        // pointer refers to that buffer, and path makes its own copy.
        std::string pattern = (fs::temp_directory_path() / "kestrova-log-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

TEST(Log, CaptureHoldsBackThisThreadsLinesUntilReplayed)
{
    // Lines of a capture reach no sink until replayed, then in their order
    // with their levels; an inner capture takes the lines while it lasts;
    // another thread's lines go straight to the sinks.
    CLogLinesSink sink;
    ScopedSink scoped(LOG_DEBUG, &sink);
    std::vector<CLogCapture::SLine> outer, inner;
    {
        const CLogCapture capture(outer);
        WriteLog(LOG_WARNING, "one");
        {
            const CLogCapture nested(inner);
            WriteDebugOutput("two\n");
        }
        // The capture belongs to the thread that made it, so this line passes it by. Joining here
        // puts the line into the sink before anything is replayed.
        std::thread([] { WriteLog(LOG_INFO, "elsewhere"); }).join();
        WriteLog(LOG_SEVERE, "three");
    }
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, "elsewhere");
    ASSERT_EQ(outer.size(), 2u);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].level, LOG_DEBUG);
    EXPECT_EQ(inner[0].text, "two");
    // Both captures have ended, so the lines now reach the sink. Replaying outer first puts "two"
    // last, although it was written between "one" and "three".
    CLogCapture::Replay(outer);
    CLogCapture::Replay(inner);
    const std::vector<std::pair<int, std::string>> expected = {
        {LOG_INFO, "elsewhere"}, {LOG_WARNING, "one"}, {LOG_SEVERE, "three"}, {LOG_DEBUG, "two"}};
    EXPECT_EQ(sink.lines, expected);
}

TEST(Log, LevelLetters)
{
    const std::pair<int, const char*> cases[] = {
        {0, "D"}, {1, "V"}, {2, "I"}, {3, "W"}, {4, "S"}, {5, "?"}, {7, "?"}, {-1, "?"}};
    for (auto [level, letter] : cases)
        EXPECT_STREQ(LogLevelLetter(level), letter) << level;
}

TEST(Log, LinesReachTheSinksWhoseMinimumLevelTheyReach)
{
    CLogLinesSink all, warnings;
    // The minimum is inclusive: level 2 reaches the LOG_INFO sink, level 1 does not. Level 7 has
    // no name but passes as a higher number.
    ScopedSink a(LOG_DEBUG, &all), w(LOG_INFO, &warnings);
    WriteLog(LOG_VERBOSE, "Reading color setups.");
    WriteLog(LOG_INFO, "info");
    WriteLog(7, "odd level");
    EXPECT_EQ(all.lines, (std::vector<std::pair<int, std::string>>{
                             {1, "Reading color setups."}, {2, "info"}, {7, "odd level"}}));
    EXPECT_EQ(warnings.lines, (std::vector<std::pair<int, std::string>>{{2, "info"}, {7, "odd level"}}));

    // Debugger output is a D line without its trailing line end.
    WriteDebugOutput("Timer x took 1 milliseconds.\n");
    EXPECT_EQ(all.lines.back(), (std::pair<int, std::string>{0, "Timer x took 1 milliseconds."}));
    // Still two lines, because the debug line has level 0 and stays below LOG_INFO.
    EXPECT_EQ(warnings.lines.size(), 2u);
}

TEST(Log, FileSinkWritesLevelLetterAndTextAndTruncatesAtOpen)
{
    TempDir dir;
    fs::path file = dir.path / "Kestrova.log";
    // The temporary stream is destroyed at the end of the statement, so the old content is on disk
    // before the sink opens the file.
    std::ofstream(file) << "last run\n";

    CFileSink sink;
    ASSERT_TRUE(sink.Open(file));
    sink.Write(1, "Kestrova started 2024.");
    sink.Write(4, "Could not create toolbars and menu.");
    sink.Write(9, "Grüße"); // UTF-8 passes untouched
    // Read while the sink is still open: each Write() must have handed its line to the file, not
    // kept it in a buffer.
    EXPECT_EQ(ReadFile(file), "V> Kestrova started 2024.\r\n"
                              "S> Could not create toolbars and menu.\r\n"
                              "?> Grüße\r\n");

    // A new log is the user's own: the temporary folder is shared.
    fs::path fresh = dir.path / "fresh.log";
    CFileSink other;
    ASSERT_TRUE(other.Open(fresh));
    EXPECT_EQ(fs::status(fresh).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(Log, FileSinkRefusesWhatItMustNotTruncate)
{
    TempDir dir;
    fs::path victim = dir.path / "precious.txt";
    std::ofstream(victim) << "keep me";
    fs::path link = dir.path / "Kestrova.log";
    fs::create_symlink(victim, link);

    CFileSink sink;
    // Following the link would truncate precious.txt. After the refusal the sink stays closed, so
    // the next Write() has no file to reach.
    EXPECT_FALSE(sink.Open(link));
    sink.Write(1, "dropped silently");
    EXPECT_EQ(ReadFile(victim), "keep me");

    EXPECT_FALSE(sink.Open(dir.path / "no-such-folder" / "x.log"));
    EXPECT_FALSE(sink.Open(dir.path)); // a folder
    EXPECT_FALSE(sink.IsOpen());
}

TEST(Log, LinesOfManyThreadsReachTheFileWhole)
{
    TempDir dir;
    fs::path file = dir.path / "threads.log";
    CFileSink sink;
    ASSERT_TRUE(sink.Open(file));
    // Six writers with 300 lines each give 1800 lines. The 200 character body makes a line torn by
    // another thread easy to notice.
    constexpr int threads = 6, perThread = 300;
    const std::string body(200, 'x');
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                sink.Write(t % 5, std::to_string(t) + ":" + body);
        });
    for (auto& w : writers)
        w.join();
    sink.Close();

    std::istringstream in(ReadFile(file));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        ASSERT_EQ(line.back(), '\r');
        ASSERT_EQ(line.substr(1, 2), "> ");
        // Cuts three characters in front ("V> ") and the '\r' at the end, four in all. A line of
        // 206 characters leaves 202: "1:" and the body. std::stoi then stops at the colon and
        // yields the writer's number.
        std::string text = line.substr(3, line.size() - 4);
        int t = std::stoi(text);
        ASSERT_EQ(line.substr(0, 1), LogLevelLetter(t % 5));
        ASSERT_EQ(text, std::to_string(t) + ":" + body);
    }
    EXPECT_EQ(count, threads * perThread);
}

TEST(Log, TheLogFileIsNamedAfterTheProduct)
{
    EXPECT_EQ(GetLogFilePath(), fs::temp_directory_path() / "Kestrova.log");
    SProductIdentity& id = GetProductIdentity();
    EXPECT_EQ(id.productKind, 4);
    EXPECT_EQ(id.versionText, "1.10");
    EXPECT_EQ(id.identString, "Kestrova_110");
    // tm_year counts from 1900 and tm_mon from zero, so 124 means 2024 and 3 means April.
    EXPECT_EQ(id.releaseDate.tm_year, 124);
    EXPECT_EQ(id.releaseDate.tm_mon, 3);
    EXPECT_EQ(id.releaseDate.tm_mday, 30);
}

} // namespace
