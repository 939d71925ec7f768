/*
 * Holds the process's preferred UI languages as a list of names guarded by one mutex. Setting
 * parses and checks a NUL-separated buffer before replacing the list; reading copies the list and
 * resolves the system token afresh from the environment. The string table asks for this list on
 * each load, and GetCurrentUILanguage asks the table in turn which of the languages has texts.
 */
#include "Lumo_Basic/strings/UILanguage.h"

#include <cstdlib>
#include <mutex>

#include "Lumo_Basic/strings/StringTable.h"

namespace {

constexpr const char* kLanguageNames[] = {"en-US", "de-DE", "tr-TR", "fr-FR", "es-ES_tradnl", "pt-PT", "zh-CN"};

std::mutex g_mutex;
std::vector<std::string> g_preferred;   // as set; may hold the system token

bool IsKnownName(std::string_view name)
{
    if (name == kSystemDefaultLocale)
        return true;
    for (const char* n : kLanguageNames)
        if (name == n)
            return true;
    return false;
}

// Our language whose two-letter prefix the POSIX locale names, or "en-US".
std::string SystemLanguage()
{
    // Only the first two letters count: "de_AT.UTF-8" gives "de-DE". An unset or empty variable is
    // passed over, but a set one that matches nothing, such as LC_ALL=C, ends the search with
    // "en-US" even if LANG names German.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value)
            continue;
        const std::string_view v(value);
        for (const char* n : kLanguageNames)
            if (v.size() >= 2 && v.substr(0, 2) == std::string_view(n).substr(0, 2))
                return n;
        break;   // the first variable set decides, as POSIX orders them
    }
    return "en-US";
}

} // namespace

const char* GetUILanguageName(int code)
{
    // Codes start at 1 and the array at 0, so code 2 gives "de-DE".
    if (code >= 1 && code <= 7)
        return kLanguageNames[code - 1];
    return kSystemDefaultLocale;
}

std::string BuildLanguageList(const std::vector<std::string>& names)
{
    std::string buffer;
    for (const std::string& name : names) {
        buffer += name;
        buffer += '\0';
    }
    // An empty list becomes a single NUL, which SetPreferredUILanguages reads back as no names.
    buffer += '\0';
    return buffer;
}

bool SetPreferredUILanguages(std::string_view languageList)
{
    // Names collect in a local list, so an unknown one can be rejected with the current setting
    // untouched.
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < languageList.size()) {
        const size_t end = languageList.find('\0', pos);
        const std::string_view name = languageList.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (name.empty())
            break;   // the double NUL ends the list
        if (!IsKnownName(name))
            return false;
        names.emplace_back(name);
        // A last name without its closing NUL is accepted too.
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    std::lock_guard lock(g_mutex);
    g_preferred = std::move(names);
    return true;
}

std::vector<std::string> GetPreferredUILanguages()
{
    std::vector<std::string> set;
    {
        // The lock covers only the copy; the environment is read after it is released.
        std::lock_guard lock(g_mutex);
        set = g_preferred;
    }
    std::vector<std::string> resolved;
    for (std::string& name : set)
        resolved.push_back(name == kSystemDefaultLocale ? SystemLanguage() : std::move(name));
    if (resolved.empty())
        resolved.push_back(SystemLanguage());
    return resolved;
}

std::string GetCurrentUILanguage()
{
    for (const std::string& language : GetPreferredUILanguages())
        if (CStringTable::Instance().HasLanguage(language))
            return language;
    return "en-US";
}
