/*
 * Picks the extension a file dialog proposes from the types used last. NoteChosenFile moves the
 * type of a confirmed file to the front of m_codes, and DefaultExtension walks that list for the
 * first type whose pattern occurs in the filter. Patterns splits a filter into its pattern fields
 * for the methods that work by entry.
 */
#include "app/shell/CFileTypeHistory.h"

#include "Lumo_Basic/util/FileType.h"

#include <algorithm>
#include <vector>

namespace {

// The patterns of a filter, in entry order.
std::vector<std::string_view> Patterns(std::string_view filter)
{
    // The views point into the filter's text, so the result must not outlive it.
    std::vector<std::string_view> patterns;
    std::size_t pos = 0;
    bool isPattern = false;
    // After a trailing bar pos equals the size and substr still gives an empty field; after the
    // last field pos is size + 1 and the loop ends.
    while (pos <= filter.size()) {
        std::size_t bar = filter.find('|', pos);
        if (bar == std::string_view::npos)
            bar = filter.size();
        const std::string_view field = filter.substr(pos, bar - pos);
        if (isPattern)
            patterns.push_back(field);
        else if (field.empty())
            break; // "||" ends the filter
        // Fields alternate: of "A|*.a|B|*.b" the second and fourth are collected.
        isPattern = !isPattern;
        pos = bar + 1;
    }
    return patterns;
}

std::string ExtensionOfPattern(std::string_view pattern)
{
    // The last point counts, so "*.stp;*.step" gives "step".
    const std::size_t dot = pattern.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(pattern.substr(dot + 1));
}

const char* PatternOfCode(int code)
{
    for (const SFileTypePattern& p : GetFileTypePatterns())
        if (p.type == code)
            return p.pattern;
    return nullptr;
}

} // namespace

CFileTypeHistory::CFileTypeHistory()
{
    Reset();
}

CFileTypeHistory& CFileTypeHistory::Instance()
{
    static CFileTypeHistory history;
    return history;
}

void CFileTypeHistory::Reset()
{
    m_codes = {CADFileType_EDX, CADFileType_IGES, CADFileType_VDAFS, CADFileType_STL,
               CADFileType_STP, CADFileType_STEP, CADFileType_Brinmar, 0, 0, 0};
}

std::string CFileTypeHistory::DefaultExtension(std::string_view filter) const
{
    for (int code : m_codes) {
        if (code == 0)
            continue;
        const char* pattern = PatternOfCode(code);
        if (pattern && filter.find(pattern) != std::string_view::npos)
            return std::string(pattern + 2); // behind "*."
    }
    return ExtensionOfEntry(filter, 0);
}

void CFileTypeHistory::NoteChosenFile(std::string_view path, int filterIndex)
{
    const std::string name = GetFileNameFromPath(path);
    const std::size_t dot = name.rfind('.');
    int code = dot == std::string::npos ? CADFileType_None : FileTypeFromExtension(std::string_view(name).substr(dot + 1));
    if (code == CADFileType_None)
        code = filterIndex;
    const auto it = std::find(m_codes.begin(), m_codes.end(), code);
    // Codes not in the list are ignored, so it never gains or loses a type, and a 0 slot is never
    // moved to the front.
    if (code == 0 || it == m_codes.end())
        return;
    // Puts the code first and shifts those before it back by one: A B C with C chosen becomes C A
    // B.
    std::rotate(m_codes.begin(), it, it + 1);
}

std::string CFileTypeHistory::ExtensionOfEntry(std::string_view filter, std::size_t index)
{
    const std::vector<std::string_view> patterns = Patterns(filter);
    return index < patterns.size() ? ExtensionOfPattern(patterns[index]) : std::string();
}

int CFileTypeHistory::FindEntryOfExtension(std::string_view filter, std::string_view extension)
{
    const std::vector<std::string_view> patterns = Patterns(filter);
    const std::string wanted = "*." + std::string(extension);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        std::string_view rest = patterns[i];
        while (!rest.empty()) {
            const std::size_t semi = rest.find(';');
            // Whole items are compared, so "*.st" does not match "*.stp"; with no semicolon left,
            // substr takes the rest of the pattern.
            if (rest.substr(0, semi) == wanted)
                return static_cast<int>(i);
            rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        }
    }
    return -1;
}
