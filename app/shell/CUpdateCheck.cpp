/*
 * Fetches a short version text with libcurl, compares it with the program's own version string and
 * reports the outcome. Start runs Run, then Report, then the caller's callback on a worker thread,
 * while Run can also be called directly on the calling thread. The worker and its owner share two
 * atomic flags: m_cancel travels down to curl's progress callback, so Stop can end a transfer from
 * outside, and m_running stays true until the worker's last statement. The mutex serialises Start
 * and Stop around the thread object.
 */
#include "app/shell/CUpdateCheck.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FormatText.h"

#include <curl/curl.h>

#include <memory>

namespace {

// Shared by both curl callbacks. It lives on FetchVersionText's stack, which is enough because
// curl_easy_perform returns before it goes away.
struct SFetch {
    std::string* text;
    std::size_t maxBytes;
    const std::atomic<bool>* cancel;
};

std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* fetch = static_cast<SFetch*>(user);
    const std::size_t bytes = size * count;
    // Cannot wrap below zero: the text starts empty and no append exceeds the room. With a limit
    // of 255 and 200 bytes held, a block of 100 adds 55 and answers 0, which curl reports as
    // CURLE_WRITE_ERROR.
    const std::size_t room = fetch->maxBytes - fetch->text->size();
    fetch->text->append(data, std::min(room, bytes));
    // Answering less than was offered ends the transfer: nothing beyond the
    // limit is ever read.
    return bytes <= room ? bytes : 0;
}

// A non-zero answer makes curl abort the transfer, so a cancel reaches FetchVersionText as an
// ordinary failed transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* fetch = static_cast<SFetch*>(user);
    return fetch->cancel && fetch->cancel->load() ? 1 : 0;
}

void InitCurlOnce()
{
    // A function-local static is initialised once, even when several threads arrive together.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// Texts of the check; the string table has them in every language.
constexpr unsigned kTextCurrentVersion = 30452;
constexpr unsigned kTextLatestVersion = 30454;
constexpr unsigned kTextUpToDate = 30455;
constexpr unsigned kTextNewVersion = 30457;
constexpr unsigned kTextNoConnection = 30458;

} // namespace

std::string BuildUpdateUrl(std::string_view server, std::string_view productName)
{
    std::string url(server);
    // Trailing slashes go first, so "srv/" and "srv" with product "Abc" both give
    // "srv/version/Abc_Version.txt".
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    url += "/version/";
    url += productName;
    url += "_Version.txt";
    return url;
}

std::string BuildDownloadUrl(std::string_view server, int uiLanguage)
{
    std::string url(server);
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + (uiLanguage == 2 ? "/de/download/" : "/en/download/");
}

bool IsNewerVersion(std::string_view current, std::string_view latest)
{
    return current.compare(latest) < 0;
}

std::string MakeVersionDisplayText(std::string_view latest)
{
    std::string shown;
    shown.reserve(latest.size());
    // One character out for each byte in: "1.2" followed by a line feed shows as "1.2?".
    for (unsigned char c : latest)
        shown += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return shown;
}

bool FetchVersionText(const std::string& url, std::size_t maxBytes, std::string& text, const std::atomic<bool>* cancel)
{
    // Repeated here because Run may be called without Start.
    InitCurlOnce();
    // OnData works out its room from the text's size, so leftovers would shorten the read.
    text.clear();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return false;
    SFetch fetch{&text, maxBytes, cancel};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // The address comes from the settings: whatever it says, only the web.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have a protocol list of their own; without this line the one above would not cover
    // them.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L); // a missing file is no version
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);    // timeouts without signals: we are a thread
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &fetch);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &fetch);
    // Curl calls the progress function only with this option at 0; otherwise a cancel would go
    // unnoticed.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK)
        return true;
    // Our own stop after the limit: what was read is the version text.
    if (rc == CURLE_WRITE_ERROR && text.size() == maxBytes)
        return true;
    WriteLog(LOG_WARNING, FormatText("Update check: %s", curl_easy_strerror(rc)));
    // Drops a partly received text, so a failed call leaves nothing to compare.
    text.clear();
    return false;
}

CUpdateCheck::SResult CUpdateCheck::Run(const std::string& server, const std::string& productName,
                                        const std::string& currentVersion, const std::atomic<bool>* cancel)
{
    SResult result;
    if (!FetchVersionText(BuildUpdateUrl(server, productName), kMaxVersionBytes, result.latest, cancel)) {
        // A cancelled fetch ends here too; Start's thread checks m_cancel before it reports.
        result.outcome = EOutcome::NoConnection;
        result.message = LoadResourceString(kTextNoConnection);
        return result;
    }
    if (IsNewerVersion(currentVersion, result.latest)) {
        result.outcome = EOutcome::Newer;
        result.message =
            FormatText(LoadResourceString(kTextNewVersion), productName, MakeVersionDisplayText(result.latest));
    } else {
        // Also the outcome when the server's text sorts before the current version.
        result.outcome = EOutcome::Latest;
        result.message = FormatText(LoadResourceString(kTextUpToDate), productName);
    }
    return result;
}

void CUpdateCheck::Report(const SResult& result, const std::string& currentVersion)
{
    if (result.outcome == EOutcome::NoConnection) {
        WriteLog(LOG_VERBOSE, "Cannot check for Updates: No Internet connection.");
    } else {
        WriteLog(LOG_VERBOSE, "Connection to internet sucessful.");
        WriteDebugOutput(FormatText(LoadResourceString(kTextLatestVersion), MakeVersionDisplayText(result.latest)));
        WriteDebugOutput(FormatText(LoadResourceString(kTextCurrentVersion), currentVersion));
    }
    WriteOutput(OUTPUT_APPLICATION, result.message);
    if (result.outcome == EOutcome::Newer)
        CEventManager::GetInstance().PostEvent(std::make_unique<CMessageEvent>(kNoticeKind, 0, result.message));
}

CUpdateCheck::~CUpdateCheck()
{
    // Destroying a joinable std::thread would terminate the program.
    Stop();
}

bool CUpdateCheck::Start(std::string server, std::string productName, std::string currentVersion,
                         std::function<void(const SResult&)> done)
{
    std::lock_guard guard(m_lock);
    if (m_running.load())
        return false;
    // A finished thread stays joinable, and assigning over it would terminate the program.
    if (m_thread.joinable())
        m_thread.join(); // the last check, finished
    InitCurlOnce();      // before the thread: the global set-up is not thread-safe everywhere
    // An earlier Stop leaves this true, which would abort the new transfer at once.
    m_cancel = false;
    m_running = true;
    // The thread owns its strings but uses this object through `this`, so the object must outlive
    // it. `done` must not call Stop, which would join the thread it runs on.
    m_thread = std::thread([this, server = std::move(server), productName = std::move(productName),
                            currentVersion = std::move(currentVersion), done = std::move(done)] {
        // An exception leaving a thread function would end the program.
        try {
            const SResult result = Run(server, productName, currentVersion, &m_cancel);
            // After a cancel nothing is reported and `done` is not called.
            if (!m_cancel.load()) {
                Report(result, currentVersion);
                if (done)
                    done(result);
            }
        } catch (const std::exception& e) {
            WriteLog(LOG_SEVERE, std::string("Update check failed: ") + e.what());
        } catch (...) {
            WriteLog(LOG_SEVERE, "Update check failed.");
        }
        // Placed after the handlers so that a failed check also clears it.
        m_running = false;
    });
    return true;
}

void CUpdateCheck::Stop()
{
    std::lock_guard guard(m_lock);
    // Set before the join, so the wait lasts until curl next asks OnProgress rather than for the
    // whole transfer.
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}
