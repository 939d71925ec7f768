#include "Lumo_Basic/serialize/CArchive2.h"

#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/serialize/CArchiveBinaryForm.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/serialize/CArchiveTextForm.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The process's file creation mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
}

// Closes a file and removes it unless released; keeps the temporary file from
// outliving a failed save.
class CTempFileGuard {
public:
    CTempFileGuard(std::string path, std::FILE* file) : m_path(std::move(path)), m_file(file) {}
    ~CTempFileGuard()
    {
        if (m_file)
            std::fclose(m_file);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    // Closes the file; false when the data could not be written out.
    bool Close()
    {
        bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file) && ::fsync(fileno(m_file)) == 0;
        ok = (std::fclose(m_file) == 0) && ok;
        m_file = nullptr;
        return ok;
    }
    void Release() { m_path.clear(); }

private:
    std::string m_path;
    std::FILE* m_file;
};

} // namespace

CArchive2::CArchive2(fs::path path) : m_path(std::move(path)) {}

CArchive2::~CArchive2() = default;

void CArchive2::Load(CArchiveNode& node)
{
    std::FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f)
        ThrowArchiveIOError(__LINE__);
    std::vector<char> data;
    struct stat st {};
    // Only regular files: a device or pipe could feed an endless stream.
    const bool stated = ::fstat(fileno(f), &st) == 0;
    const bool ok = stated && S_ISREG(st.st_mode);
    if (stated && !ok)
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL; // the reason the error reports
    if (ok) {
        data.resize(std::size_t(st.st_size));
        data.resize(std::fread(data.data(), 1, data.size(), f));
    }
    const bool readError = !ok || std::ferror(f);
    const int error = errno;
    std::fclose(f);
    if (readError) {
        errno = error;
        ThrowArchiveIOError(__LINE__);
    }
    LoadFromMemory(data.data(), data.size(), node);
}

void CArchive2::LoadFromMemory(const void* data, std::size_t size, CArchiveNode& node)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Even a valid text archive is longer: it needs at least "{}" and in practice a header.
    if (size < 4)
        ThrowArchiveUnexpectedEnd(__LINE__);
    const std::uint32_t magic =
        std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) | (std::uint32_t(bytes[3]) << 24);
    if (magic == kArchiveMagic) {
        CArchiveBinaryReader reader(bytes, size);
        reader.Read(node, m_version);
    } else {
        CArchiveTextReader reader(static_cast<const char*>(data), size);
        reader.Read(node);
    }
}

void CArchive2::WriteForm(const CArchiveNode& node, int mode, CArchiveOutput& out)
{
    if (mode == modeBinary)
        CArchiveBinaryWriter(out).Write(node);
    else
        CArchiveTextWriter(out).Write(node, std::time(nullptr));
    out.Flush();
}

std::string CArchive2::SaveToString(const CArchiveNode& node, int mode)
{
    CArchiveOutput out;
    WriteForm(node, mode, out);
    return std::move(out.Buffer());
}

void CArchive2::Save(const CArchiveNode& node, int mode)
{
    // Replace the file a link points to, not the link.
    fs::path target = m_path;
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    fs::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";

    // The temporary file lives beside the target so that the final rename
    // stays within one file system and is atomic.
    std::string tempPath = (dir / fmt::format(".{}.XXXXXX", target.filename().string())).string();
    const int fd = ::mkstemp(tempPath.data());
    if (fd < 0)
        ThrowArchiveIOError(__LINE__);
    struct stat st {};
    const mode_t perms = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::fchmod(fd, perms);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(tempPath.c_str());
        ThrowArchiveIOError(__LINE__);
    }
    CTempFileGuard guard(tempPath, f);
    {
        CArchiveOutput out(f);
        WriteForm(node, mode, out);
    }
    if (!guard.Close())
        ThrowArchiveIOError(__LINE__);
    if (std::rename(tempPath.c_str(), target.c_str()) != 0)
        ThrowArchiveIOError(__LINE__);
    guard.Release();
    // Make the rename itself durable; a failure here no longer risks the data.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
