#pragma once
// Small VDA-FS files for the reader and writer tests.

#include "Lumo_Interface/front/CADFileMessages.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CGroupArray;

// Helpers of the VDA-FS tests, apart from those of the other formats that
// share the test program.
namespace vdatest {

// A private folder removed with the object.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    std::filesystem::path File(const std::string& name) const { return m_path / name; }

  private:
    std::filesystem::path m_path;
};

// An 80-column line: the text in columns 1 to 72, the number right-aligned
// in 73 to 80.
std::string NumberedLine(const std::string& text, int number);
// Numbered lines 10, 20, 30, ... joined with line feeds.
std::string NumberedFile(const std::vector<std::string>& texts);

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::string& content);

// Reads the text as a file under its own message log.
struct SReadResult {
    std::unique_ptr<CGroupArray> group;
    std::vector<CADFileMessage> messages;
    std::vector<int> Codes() const;
};
SReadResult ReadVDAText(const std::string& content);

} // namespace vdatest
