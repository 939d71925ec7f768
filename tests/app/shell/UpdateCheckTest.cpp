/*
 * Tests the update check from the bottom up: the text comparison of versions, the addresses and
 * display text, then whole checks by CUpdateCheck against a local HTTP server. Run is called
 * directly where outcome, version and message are compared, while Start works in the background
 * and is followed through its callback, the application output and a posted message event. The
 * output callback and the event manager are shared by the whole process, so the test that uses
 * them empties its collector first and removes its callback afterwards.
 */
#include "app/shell/CUpdateCheck.h"
#include "app/shell/ShellTexts.h"
#include "tests/support/TinyHttpServer.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/strings/VersionInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using EOutcome = CUpdateCheck::EOutcome;

TEST(UpdateCheck, VersionsCompareAsWholeStrings)
{
    struct Case {
        const char* current;
        const char* latest;
        bool newer;
    };
    const Case cases[] = {
        {"1.10", "1.10", false},
        {"1.10", "1.11", true},
        {"1.10", "1.10\n", true},          // the whole text, line break included
        {"1.1.0.9", "1.1.0.10", false},    // byte order, not number order
        {"1.10", "1.1", false},
        {"1.10", "", false},
        {"1.10", "1.10a", true},
        {"1.10", "1.10 ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latest);
        EXPECT_EQ(IsNewerVersion(c.current, c.latest), c.newer);
    }
}

TEST(UpdateCheck, TheProgramsOwnVersionIsTheFourPartOneTheServerPublishes)
{
    // The maker publishes "major.minor.release.build"; the program's
    // version must be written the same way for the text comparison to mean
    // anything.
    const std::string own = GetVersionInfoString("ProductVersion");
    EXPECT_EQ(std::count(own.begin(), own.end(), '.'), 3) << own;
    const struct {
        const char* latest;
        bool newer;
    } cases[] = {{"1.1.0.4", true}, {"1.1.1.0", true}, {"1.2.0.0", true},
                 {"1.1.0.3", false}, {"1.1.0.2", false}, {"1.0.9.9", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(own, c.latest), c.newer) << c.latest;
}

// Trailing slashes of the server address are dropped before the path is added, and languages 2 and
// 4 lead to the de and en pages. In the display text each replaced byte gives one question mark:
// line break and escape make the first pair, the two UTF-8 bytes of a single letter the last.
TEST(UpdateCheck, AddressAndShownText)
{
    EXPECT_EQ(BuildUpdateUrl("https://h.example", "Kestrova"), "https://h.example/version/Kestrova_Version.txt");
    EXPECT_EQ(BuildUpdateUrl("https://h.example/sub//", "Kestrova"),
              "https://h.example/sub/version/Kestrova_Version.txt");
    EXPECT_EQ(BuildDownloadUrl("https://h.example/", 2), "https://h.example/de/download/");
    EXPECT_EQ(BuildDownloadUrl("https://h.example", 4), "https://h.example/en/download/");
    // Markup and control characters stay inert text.
    EXPECT_EQ(MakeVersionDisplayText("1.2<b>\n\x1b[31m\xc3\xa4"), "1.2<b>??[31m??");
}

class UpdateCheckServer : public ::testing::Test {
protected:
    // Runs once before the suite's first test, because the expected messages are compared word for
    // word.
    static void SetUpTestSuite() { RegisterShellTexts(); }
};

TEST_F(UpdateCheckServer, AnswersOfTheServer)
{
    // Begins with 9, so it still sorts after "1.10" once cut to 255 characters; the cut text must
    // appear in both the version and the message.
    const std::string oversized(1000, '9');
    struct Case {
        const char* name;
        int status;
        std::string body;
        EOutcome outcome;
        std::string latest;
        std::string message;
    };
    // The body 1.99 of the 404 case would count as newer, so the empty version there shows that
    // the body of a failed request is not used.
    const Case cases[] = {
        {"newer", 200, "1.11", EOutcome::Newer, "1.11",
         "A new version of Kestrova is available for download: 1.11."},
        {"equal", 200, "1.10", EOutcome::Latest, "1.10", "You are using the latest Version of Kestrova."},
        {"older", 200, "1.09", EOutcome::Latest, "1.09", "You are using the latest Version of Kestrova."},
        {"oversized", 200, oversized, EOutcome::Newer, oversized.substr(0, 255),
         "A new version of Kestrova is available for download: " + oversized.substr(0, 255) + "."},
        {"missing file", 404, "1.99", EOutcome::NoConnection, "",
         "Cannot check for Updates: No Internet connection."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTinyHttpServer server(c.status, c.body);
        const auto r = CUpdateCheck::Run(server.Address(), "Kestrova", "1.10");
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.latest, c.latest);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(server.LastRequestLine(), "GET /version/Kestrova_Version.txt HTTP/1.1");
    }
}

TEST_F(UpdateCheckServer, NoServerMeansNoConnection)
{
    const std::string address = "http://127.0.0.1:" + std::to_string(UnusedLocalPort());
    const auto r = CUpdateCheck::Run(address, "Kestrova", "1.10");
    EXPECT_EQ(r.outcome, EOutcome::NoConnection);
    EXPECT_EQ(r.message, "Cannot check for Updates: No Internet connection.");
    // Only the web: another scheme in the settings is refused, not opened.
    EXPECT_EQ(CUpdateCheck::Run("file:///etc", "passwd", "1.10").outcome, EOutcome::NoConnection);
}

// CollectOutput is a plain function without captures, so its texts land in this global. The test
// reads it only after stopping the check.
std::vector<std::string> g_output;
void CollectOutput(OutputChannel channel, const std::string& text)
{
    if (channel == OUTPUT_APPLICATION)
        g_output.push_back(text);
}

TEST_F(UpdateCheckServer, OnItsThreadANewerVersionWritesOutputAndPostsTheNotice)
{
    CTinyHttpServer server(200, "2.0");
    g_output.clear();
    SetOutputCallback(CollectOutput);
    std::vector<std::string> notices;
    CEventManager& events = CEventManager::GetInstance();
    const SEventRegistration registration = events.AddScopedHandler<CMessageEvent>(
        [&notices](CMessageEvent* e) { notices.push_back(std::to_string(e->GetObjectKind()) + " " + e->m_text); });

    CUpdateCheck check;
    // Set by the check's callback and polled here, hence atomic. It is destroyed before check, so
    // the check has to be stopped before the test ends.
    std::atomic<bool> done{false};
    ASSERT_TRUE(check.Start(server.Address(), "Kestrova", "1.10", [&done](const auto&) { done = true; }));
    // The 20 seconds only bound a failing run; the loop ends as soon as the callback has run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    check.Stop();
    SetOutputCallback(nullptr);
    // The notice was posted to the queue, and its handler runs in this call, so notices is filled
    // only from here on.
    events.DispatchPendingEvents();

    ASSERT_TRUE(done);
    const std::string message = "A new version of Kestrova is available for download: 2.0.";
    EXPECT_EQ(g_output, std::vector<std::string>{message});
    EXPECT_EQ(notices, std::vector<std::string>{"11 " + message});
}

TEST_F(UpdateCheckServer, StoppingCancelsAHangingCheckAtOnce)
{
    // A server that accepts but never answers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one, which getsockname reads back for the
    // address below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 1);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);

    CUpdateCheck check;
    // The system completes connections to a listening socket without an accept, so the client gets
    // through and then waits for an answer that does not come.
    ASSERT_TRUE(check.Start("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), "Kestrova", "1.10"));
    EXPECT_FALSE(check.Start("http://127.0.0.1:1", "Kestrova", "1.10")); // one check at a time
    // Gives the check time to connect, so that Stop meets a request under way and not one that has
    // yet to begin.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    check.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(check.IsRunning());
    ::close(fd);
}

} // namespace
