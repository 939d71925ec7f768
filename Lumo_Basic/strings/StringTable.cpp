/*
 * Keeps texts in a map from language to id to text and answers lookups by walking the preferred
 * languages, then English. Registration takes the lock exclusively and lookups share it, so texts
 * may be added while other threads read. The free functions go through the single instance and add
 * fallbacks or trimming.
 */
#include "Lumo_Basic/strings/StringTable.h"

#include <mutex>

#include "Lumo_Basic/strings/UILanguage.h"

namespace {

constexpr SStringEntry kEnglishTexts[] = {
#include "Lumo_Basic/strings/Texts_en-US.inc"
};

} // namespace

CStringTable::CStringTable()
{
    Register("en-US", kEnglishTexts);
}

CStringTable& CStringTable::Instance()
{
    // The constructor registers the English texts, so they are present before any caller can look
    // something up.
    static CStringTable table;
    return table;
}

void CStringTable::Register(std::string_view language, std::span<const SStringEntry> entries)
{
    std::unique_lock lock(m_mutex);
    auto it = m_languages.find(language);
    if (it == m_languages.end())
        it = m_languages.emplace(std::string(language), std::unordered_map<uint32_t, std::string>()).first;
    // A null text is stored as an empty one, so its id still counts as found.
    for (const SStringEntry& e : entries)
        it->second[e.id] = e.text ? e.text : "";
}

bool CStringTable::Find(std::string_view language, uint32_t id, std::string& text) const
{
    std::shared_lock lock(m_mutex);
    const auto lang = m_languages.find(language);
    if (lang == m_languages.end())
        return false;
    const auto entry = lang->second.find(id);
    if (entry == lang->second.end())
        return false;
    // Copied while the lock is held, because a later Register may replace the stored string.
    text = entry->second;
    return true;
}

bool CStringTable::HasLanguage(std::string_view language) const
{
    std::shared_lock lock(m_mutex);
    const auto lang = m_languages.find(language);
    return lang != m_languages.end() && !lang->second.empty();
}

std::string CStringTable::Load(uint32_t id) const
{
    std::string text;
    if (id == 0)
        return text;
    // The first language holding the id wins, even when its text is empty.
    for (const std::string& language : GetPreferredUILanguages())
        if (Find(language, id, text))
            return text;
    Find("en-US", id, text);
    return text;
}

std::string LoadResourceString(uint32_t id)
{
    return CStringTable::Instance().Load(id);
}

std::string LoadResourceStringOr(uint32_t id, std::span<const SStringEntry> builtIn)
{
    std::string text = LoadResourceString(id);
    // An empty text counts as missing here, so the built-in one is used.
    if (!text.empty())
        return text;
    for (const SStringEntry& entry : builtIn)
        if (entry.id == id)
            return entry.text;
    return {};
}

std::string LoadCommandTipText(uint32_t id)
{
    // For example, "Open\nOpens a file" gives "Opens a file".
    std::string text = LoadResourceString(id);
    const size_t lf = text.find('\n');
    if (lf != std::string::npos)
        text.erase(0, lf + 1);
    return text;
}
