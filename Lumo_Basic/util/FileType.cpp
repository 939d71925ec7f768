/*
 * Splits paths by plain text search, without touching the file system, and maps an extension to
 * its file-type code through one constant table. The same table is handed out to callers, so its
 * order matters both for the search and for them.
 */
#include "Lumo_Basic/util/FileType.h"

namespace {

constexpr SFileTypePattern kPatterns[] = {
    {"*.edx", CADFileType_EDX},     {"*.igs", CADFileType_IGES},  {"*.vda", CADFileType_VDAFS},
    {"*.stl", CADFileType_STL},     {"*.stp", CADFileType_STP},   {"*.step", CADFileType_STEP},
    {"*.bnp", CADFileType_Brinmar}, {"*.XLS", CADFileType_Spreadsheet}, {"*.CSV", CADFileType_CSV},
    // IGES's other usual extension; listed after "*.igs", which stays the
    // extension a file dialog proposes for IGES.
    {"*.iges", CADFileType_IGES},
};

char LowerAscii(char c)
{
    // Folds only A to Z, so the result does not depend on the locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

} // namespace

std::span<const SFileTypePattern> GetFileTypePatterns()
{
    return kPatterns;
}

std::string GetFileExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    // "part.step" gives "step", and a path ending in a point gives an empty text.
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string GetFileNameFromPath(std::string_view path)
{
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string_view::npos ? std::string(path) : std::string(path.substr(sep + 1));
}

CADFileType FileTypeFromExtension(std::string_view extension)
{
    // substr(2) drops the "*." of the pattern, so "IGS" is compared with "igs" and matches. An
    // empty extension matches no entry.
    for (const SFileTypePattern& p : kPatterns)
        if (EqualsNoCase(extension, std::string_view(p.pattern).substr(2)))
            return p.type;
    return CADFileType_None;
}
