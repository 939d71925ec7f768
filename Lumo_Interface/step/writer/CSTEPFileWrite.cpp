// The STEP export of one geometry group.
#include "Lumo_Interface/step/CSTEPFile.h"

#include "Lumo_Basic/host/SProductIdentity.h"
#include "Lumo_Interface/front/FileReplace.h"
#include "Lumo_Interface/step/CP21Writer.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/SP21Header.h"
#include "Lumo_Interface/step/SSTEPProduct.h"
#include "Lumo_Interface/step/writer/CSTEPWriter.h"

#include "geometry/core/CGroupArray.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// Local time with its offset from UTC, written as +0200 without a colon. The text is empty when
// the time cannot be broken down.
std::string TimeStamp(std::time_t now)
{
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, "%FT%T%z", &local);
    return std::string(text, length);
}

// Used for an unusable folder before the export and for a failed write after it, so both reach the
// caller as the same error, with the path and no position.
[[noreturn]] void ThrowCannotWrite(const std::string& path)
{
    throw CSTEPException(__LINE__, CSTEPException::SourceStep, path, CSTEPException::NoPosition,
                         CSTEPException::NoPosition, "Could not open file for writing.");
}

// The folder must take a new file before anything is built.
bool FolderTakesFiles(const std::string& path)
{
    if (path.empty())
        return false;
    // A bare file name such as "part.stp" has an empty parent path, so the current folder is
    // tested in its place.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    // With an error code is_directory reports a failed query as false and does not throw.
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}

} // namespace

// Builds the whole text in memory and touches the file only at the end, so an exception from the
// writer leaves an existing file as it was. Failure is reported by exception; the only value
// returned is true.
bool CSTEPFile::Write(const CGroupArray& group)
{
    if (!FolderTakesFiles(m_path))
        ThrowCannotWrite(m_path);
    const std::time_t now = std::time(nullptr);

    SP21Header header;
    header.name = m_path;
    header.timeStamp = TimeStamp(now);
    header.preprocessorVersion = "TALMO STEP processor 4.5.1";
    const SProductIdentity& identity = GetProductIdentity();
    header.originatingSystem = identity.productName + " " + identity.versionText;

    SSTEPProduct model;
    // The product holds its geometry by shared pointer while the group belongs to the caller, so
    // it gets a new group made from it.
    model.geometry = std::make_shared<CGroupArray>(group, 0);

    std::string text;
    try {
        SP21Sections sections;
        // The writer is given the addresses of header and model, so both are declared outside the
        // try block and outlive it. The two sections are written before WriteText puts out the
        // text.
        CSTEPWriter writer(&header, &model, sections);
        writer.WriteHeaderSection();
        writer.WriteDataSection();
        CP21Writer out(text);
        writer.WriteText(out);
    } catch (CSTEPException& e) {
        // A value without text form (a coordinate that is not finite) names this file.
        e.SetFileName(m_path);
        throw;
    }
    if (!WriteFileReplacing(m_path, text))
        ThrowCannotWrite(m_path);
    return true;
}
