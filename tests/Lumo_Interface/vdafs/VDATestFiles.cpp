/*
 * Supplies the VDA-FS tests with throwaway folders, numbered 80-column text and a one-call read.
 * ReadVDAText ties these together: it writes the text into a fresh folder, reads it under its own
 * log and returns group and messages before the folder goes.
 */
#include "VDATestFiles.h"

#include "Lumo_Interface/vdafs/CVDAFile.h"

#include "geometry/core/CGroupArray.h"

#include <fmt/format.h>

#include <fstream>
#include <random>
#include <sstream>

namespace vdatest {

TempFolder::TempFolder()
{
    // Random digits in the name keep test programs that run at the same time apart.
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() / fmt::format("vdafs-test-{:x}{:x}", random(), random());
    std::filesystem::create_directories(m_path);
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
}

TempFolder::~TempFolder()
{
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

std::string NumberedLine(const std::string& text, int number)
{
    std::string line = text;
    // The resize pads short text and also cuts longer text at column 72, so the number stays in
    // its columns.
    line.resize(72, ' ');
    return line + fmt::format("{:8}", number);
}

std::string NumberedFile(const std::vector<std::string>& texts)
{
    std::string content;
    int number = 10;
    for (const std::string& text : texts) {
        content += NumberedLine(text, number) + "\n";
        number += 10;
    }
    return content;
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::vector<int> SReadResult::Codes() const
{
    std::vector<int> codes;
    for (const CADFileMessage& m : messages)
        codes.push_back(m.code);
    return codes;
}

SReadResult ReadVDAText(const std::string& content)
{
    TempFolder folder;
    const auto path = folder.File("part.vda");
    WriteWholeFile(path, content);
    CADFileMessages log;
    CScopedCADFileMessages scope(log);
    SReadResult result;
    CGroupArray* group = nullptr;
    CVDAFile(path.string()).Read(&group);
    // The result takes ownership of the group that was read.
    result.group.reset(group);
    result.messages = log.Entries();
    return result;
}

} // namespace vdatest
