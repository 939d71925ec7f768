#pragma once
// The program's string table: text by numeric id, one text set per user-
// interface language. Texts are UTF-8 and may be printf-style formats.
//
// The foundation registers its own English texts; every higher layer registers
// its texts (per language) at start-up with CStringTable::Register. A text
// missing in the preferred languages falls back to English.

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

struct SStringEntry {
    uint32_t id;
    const char* text;
};

class CStringTable {
public:
    // The process-wide table, holding the foundation's English texts.
    static CStringTable& Instance();

    // Adds texts to the set of a language (a locale name of GetUILanguageName,
    // for example "en-US"); a text of an id already there is replaced.
    void Register(std::string_view language, std::span<const SStringEntry> entries);

    // The text of the id in that language only; false when the language has none.
    bool Find(std::string_view language, uint32_t id, std::string& text) const;
    // Whether any text is registered for the language.
    bool HasLanguage(std::string_view language) const;

    // The text of the id in the current UI language (GetPreferredUILanguages in
    // order, then English); empty for id 0 and for an unknown id.
    std::string Load(uint32_t id) const;

private:
    CStringTable();

    mutable std::shared_mutex m_mutex;
    std::map<std::string, std::unordered_map<uint32_t, std::string>, std::less<>> m_languages;
};

// The string-table text of the id in the current UI language; empty for id 0.
std::string LoadResourceString(uint32_t id);

// The string-table text of the id, else its text among `builtIn` (for layers
// whose English texts must be there even before any table is registered);
// empty when neither has it.
std::string LoadResourceStringOr(uint32_t id, std::span<const SStringEntry> builtIn);

// The text of a command id without everything up to and including its first
// line feed (the tooltip part); the whole text when it has none.
std::string LoadCommandTipText(uint32_t id);
