#pragma once
// The file types the user chose last, most recent first, so that every file
// dialog proposes the extension of the type used last among those its filter
// offers. Filters are written "description|pattern|description|pattern",
// optionally ending in "||"; a pattern may list several ("*.stp;*.step").
//
// Process-wide, kept for the session only, UI thread only.

#include <array>
#include <string>
#include <string_view>

class CFileTypeHistory {
public:
    static constexpr std::size_t kSize = 10;

    CFileTypeHistory();

    static CFileTypeHistory& Instance();

    // File-type codes, 0 for an empty slot.
    const std::array<int, kSize>& GetCodes() const { return m_codes; }

    // The extension (without its point) a dialog with this filter proposes:
    // that of the first filter entry's pattern, unless a type of the history
    // occurs in the filter, the most recent of them winning.
    std::string DefaultExtension(std::string_view filter) const;

    // The user confirmed `path` with the dialog's filter entry `filterIndex`
    // (counted from 1): its type moves to the front of the history. A file of
    // unknown extension counts as the type numbered like the filter index.
    void NoteChosenFile(std::string_view path, int filterIndex);

    // The extension behind the last point of the pattern of filter entry
    // `index` (from 0); empty when there is no such entry or no point.
    static std::string ExtensionOfEntry(std::string_view filter, std::size_t index);

    // The index (from 0) of the first entry whose pattern lists "*.<ext>",
    // -1 when none does.
    static int FindEntryOfExtension(std::string_view filter, std::string_view extension);

    void Reset();

private:
    std::array<int, kSize> m_codes{};
};
