/*
 * Sends each line first to the thread's active capture and otherwise to the registered sinks whose
 * minimum level admits it. The sink list has a reader-writer lock, so threads log side by side,
 * while the file sink serializes its own writes with a separate mutex. OpenLogFile ties the parts
 * together by opening the process-wide file sink and registering it once.
 */
#include "Lumo_Basic/log/Log.h"

#include "Lumo_Basic/host/SProductIdentity.h"
#include "Lumo_Basic/log/CLogCapture.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <shared_mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct SinkList {
    std::shared_mutex lock;
    std::vector<std::pair<int, CLogSink*>> sinks;
};

SinkList& TheSinks()
{
    static SinkList* list = new SinkList; // never destroyed: logging at exit stays safe
    return *list;
}

} // namespace

const char* LogLevelLetter(int level)
{
    static const char* const letters[] = {"D", "V", "I", "W", "S"};
    return level >= 0 && level < 5 ? letters[level] : "?";
}

CLogSink::~CLogSink() = default;

CFileSink::~CFileSink()
{
    Close();
}

bool CFileSink::Open(const std::filesystem::path& path)
{
    std::lock_guard lock(m_lock);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Not truncated on open: the checks come first, so that a file planted by
    // someone else is left alone.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Checks the open descriptor, not the path, so the file examined is the very one truncated
    // afterwards, even if the path is swapped in between.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CFileSink::Close()
{
    std::lock_guard lock(m_lock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CFileSink::IsOpen() const
{
    std::lock_guard lock(m_lock);
    return m_fd >= 0;
}

void CFileSink::Write(int level, const std::string& text)
{
    std::string line;
    // Five extra bytes: the level letter, "> " and CR LF.
    line.reserve(text.size() + 5);
    line += LogLevelLetter(level);
    line += "> ";
    line += text;
    line += "\r\n"; // our text files end their lines with CR LF

    std::lock_guard lock(m_lock);
    if (m_fd < 0)
        return;
    const char* p = line.data();
    std::size_t left = line.size();
    // write may take only part of the line; the loop continues with the rest under the lock, so no
    // other thread's line lands in the middle.
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // a full disk drops the line; logging never fails the caller
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void WriteLog(int level, const std::string& text)
{
    // Asked before any level test, so a captured line meets the sinks' minimum levels only when it
    // is replayed.
    if (CLogCapture::Take(level, text))
        return;
    SinkList& list = TheSinks();
    // Held while the sinks write, so a sink's Write must not register or remove sinks, which needs
    // the exclusive lock.
    std::shared_lock lock(list.lock);
    for (const auto& [minLevel, sink] : list.sinks)
        if (minLevel <= level)
            sink->Write(level, text);
}

void RegisterLogSink(int minLevel, CLogSink* sink)
{
    if (!sink)
        return;
    SinkList& list = TheSinks();
    std::unique_lock lock(list.lock);
    list.sinks.emplace_back(minLevel, sink);
}

void RemoveLogSink(CLogSink* sink)
{
    SinkList& list = TheSinks();
    // Waits for running WriteLog calls to leave the list; once this function returns, the list no
    // longer leads to the sink and the caller may destroy it.
    std::unique_lock lock(list.lock);
    std::erase_if(list.sinks, [sink](const auto& entry) { return entry.second == sink; });
}

CFileSink& GetLogFileSink()
{
    static CFileSink* sink = new CFileSink; // outlives every static that logs
    return *sink;
}

std::filesystem::path GetLogFilePath()
{
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        dir = "/tmp";
    return dir / (GetProductIdentity().productName + ".log");
}

bool OpenLogFile()
{
    static std::once_flag registered;
    CFileSink& sink = GetLogFileSink();
    bool open = sink.Open(GetLogFilePath());
    // Registers even when opening failed: the closed sink drops lines until a later call opens it.
    // Without call_once, each reopening would add an entry and double every line.
    std::call_once(registered, [&sink] { RegisterLogSink(LOG_DEBUG, &sink); });
    return open;
}

void WriteDebugOutput(const std::string& text)
{
    // Strips all trailing CR and LF characters, so "done\r\n" is logged as "done"; line ends
    // inside the text stay.
    std::string_view line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    WriteLog(LOG_DEBUG, std::string(line));
}
