#pragma once
// Helpers of the 2D drawing tests: temporary folders and external PDF tools.

#include <cstdio>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace gfx2d_test {

// A private folder removed with everything in it at the end of the scope.
class CScratchDir {
public:
    CScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ks-gfx2d-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~CScratchDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Standard output of a command line built from our own fixed parts.
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

inline std::string PdfText(const std::filesystem::path& pdf)
{
    return RunCommand("pdftotext -q '" + pdf.string() + "' - 2>/dev/null");
}

inline int PdfPageCount(const std::filesystem::path& pdf)
{
    const std::string info = RunCommand("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    if (at == std::string::npos)
        return -1;
    return std::atoi(info.c_str() + at + 6);
}

} // namespace gfx2d_test
