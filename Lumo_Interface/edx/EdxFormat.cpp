/*
 * Connects CEdxFile to the front end and to the STEP dump hook. Import and export hand the class a
 * path and let it do the file access, while the dump renders to memory first and writes through a
 * descriptor it has checked itself. STEP dumps reach this writer once InstallEdxGeometryDump has
 * registered it.
 */
#include "Lumo_Interface/edx/EdxFormat.h"

#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Interface/edx/CEdxFile.h"
#include "Lumo_Interface/step/STEPGeometryDump.h"
#include "geometry/core/CGroupArray.h"

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Digits of the dump: enough to see the geometry as the kernel held it.
constexpr int kDumpDigits = 15;

bool WriteAll(int fd, const std::string& text)
{
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void ReadEdxForImport(const std::string& path, CGeo** out)
{
    if (!out)
        return;
    CGroupArray* group = nullptr;
    CEdxFile file(path);
    file.ReadGeometry(&group);
    *out = group;
}

void WriteEdxForExport(const CGroupArray& group, const std::string& path, const lumo::S3DExportProfile& profile)
{
    CEdxFile file(path);
    const int digits = std::clamp(int(profile.precision), 0, 17);
    file.precisionDigits = digits;
    // With 3 digits the tolerance is 0.001, so 2.9996 is written as 3 and a trailing coordinate of
    // 0.0004 is dropped.
    file.integerTolerance = digits == 0 ? 1e-8 : std::pow(10.0, -digits);
    file.WriteGeometry(&group);
}

bool WriteEdxDumpFile(const CGroupArray& geometry, const std::string& path)
{
    CEdxFile file(path);
    file.precisionDigits = kDumpDigits;
    std::string text;
    if (!file.Render(&geometry, text))
        return false;
    // No O_CREAT and no following of links: only the file made for the dump.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // Tested on the open descriptor, not the path, so the file checked is the file written.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0 && info.st_uid == ::geteuid();
    ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed step.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

void InstallEdxGeometryDump() { SetSTEPGeometryDumpWriter(WriteEdxDumpFile); }
