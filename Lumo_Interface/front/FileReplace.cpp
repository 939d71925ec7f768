/*
 * Carries one success flag through write, flush and rename, so a failure skips the remaining steps
 * but still closes and removes the temporary file.
 */
#include "Lumo_Interface/front/FileReplace.h"

#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteFileReplacing(const std::string& path, std::string_view contents)
{
    if (path.empty())
        return false;
    const std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    // A bare "a.igs" has no parent path; its template becomes "./.a.igs.XXXXXX".
    if (folder.empty())
        folder = ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = true;
    for (std::size_t written = 0; ok && written < contents.size();) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        // A short write continues from the new offset; zero or an error, even EINTR, gives up.
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file as 0600, which the rename would carry over to the target.
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}
