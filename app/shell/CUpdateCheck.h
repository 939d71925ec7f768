#pragma once
// The update check: reads the version text the update server publishes for
// this product and compares it with the program's own version.
//
// The check runs on a thread of its own, so a slow or missing network never
// holds up the user interface; the program owns that thread and cancels and
// joins it at exit. The server's text is data: it is compared byte for byte
// and shown only as plain, printable text, never interpreted.

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// The address of the version file: the server address (scheme and host,
// optionally a path), "/version/", the product name and "_Version.txt".
std::string BuildUpdateUrl(std::string_view server, std::string_view productName);

// The download page the update notice opens: the server's German page for
// UI language 2 (German), its English page otherwise.
std::string BuildDownloadUrl(std::string_view server, int uiLanguage);

// Whether `latest` is a newer version than `current`: the two compared as
// whole strings, byte by byte (so "1.1.0.10" is not newer than "1.1.0.9",
// and a trailing line break makes a text newer).
bool IsNewerVersion(std::string_view current, std::string_view latest);

// The server's text made safe to show: printable ASCII kept, every other
// byte (line breaks, control characters, non-ASCII) shown as '?', at most
// the bytes read. Version texts are plain ASCII.
std::string MakeVersionDisplayText(std::string_view latest);

// Reads at most `maxBytes` of the resource at `url` (http or https only).
// False when nothing could be read: no connection, a server error, a
// missing file, or `cancel` became true.
bool FetchVersionText(const std::string& url, std::size_t maxBytes, std::string& text,
                      const std::atomic<bool>* cancel = nullptr);

class CUpdateCheck {
public:
    static constexpr std::size_t kMaxVersionBytes = 255;
    // The object kind of the message event that announces a newer version.
    static constexpr int kNoticeKind = 11;

    enum class EOutcome { NoConnection, Latest, Newer };
    struct SResult {
        EOutcome outcome = EOutcome::NoConnection;
        std::string latest;  // the text read, as read
        std::string message; // the line for the application output
    };

    // The check itself, on the calling thread: fetch, compare, phrase.
    static SResult Run(const std::string& server, const std::string& productName, const std::string& currentVersion,
                       const std::atomic<bool>* cancel = nullptr);

    // Writes the result where the program reports it: the log, the debug
    // output, the application output channel, and a message event when a
    // newer version exists. Any thread.
    static void Report(const SResult& result, const std::string& currentVersion);

    CUpdateCheck() = default;
    ~CUpdateCheck();
    CUpdateCheck(const CUpdateCheck&) = delete;
    CUpdateCheck& operator=(const CUpdateCheck&) = delete;

    // Starts a check on its own thread, which reports when done (and then
    // calls `done`, when given, on that thread). A check still running is
    // left to finish and no second one starts; returns whether one started.
    bool Start(std::string server, std::string productName, std::string currentVersion,
               std::function<void(const SResult&)> done = {});
    bool IsRunning() const { return m_running.load(); }
    // Cancels a running check and waits for its thread.
    void Stop();

private:
    std::mutex m_lock; // the thread object
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancel{false};
};
