/*
 * Writes a file under a temporary name and puts it in place with a rename. The constructor creates
 * the file and its stream, the caller writes through the stream or reopens the file by name, and
 * Commit makes the data durable before renaming. Until a rename succeeds, the destructor treats
 * the temporary file as rubbish and deletes it.
 */
#include "platform/gfx2d/TempFileBeside.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

CTempFileBeside::CTempFileBeside(const std::filesystem::path& target) : m_target(target)
{
    std::string pattern = target.string() + ".tmpXXXXXX";
    // mkstemp replaces the six X characters in the buffer, so pattern holds the real name
    // afterwards. On failure m_temp stays empty, which Commit reports and the destructor takes as
    // nothing to remove.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return;
    // mkstemp makes the file private; the finished file is an ordinary one.
    ::fchmod(fd, 0644);
    m_temp = pattern;
    m_file = ::fdopen(fd, "wb");
    // Only a successful fdopen takes over the descriptor; otherwise it has to be closed here.
    if (!m_file) {
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
    }
}

CTempFileBeside::~CTempFileBeside()
{
    CloseStream();
    if (!m_committed && !m_temp.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
    }
}

void CTempFileBeside::CloseStream()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool CTempFileBeside::Commit(std::string* error)
{
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_temp.empty())
        return fail("no temporary file for " + m_target.string());
    if (m_file) {
        const bool flushed = std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
        // The stream is closed even when flushing failed, and the pointer is cleared before any
        // return so that the destructor does not close it twice.
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        if (!flushed || !closed)
            return fail("cannot write " + m_target.string() + ": " + std::strerror(errno));
    } else {
        // The stream was closed earlier through CloseStream, so a fresh descriptor is opened just
        // to sync what was written under that name.
        const int fd = ::open(m_temp.c_str(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    std::error_code ec;
    // Both names are in one folder, so the rename stays on one file system and replaces an
    // existing target in a single step.
    std::filesystem::rename(m_temp, m_target, ec);
    if (ec)
        return fail("cannot replace " + m_target.string() + ": " + ec.message());
    m_committed = true;
    return true;
}
