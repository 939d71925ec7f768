#pragma once
// The user-interface language: the locale names of the language codes and the
// process's preferred languages, which the string table reads.

#include <string>
#include <string_view>
#include <vector>

// The token that means "follow the system's language".
inline constexpr const char* kSystemDefaultLocale = "!x-sys-default-locale";

// 1 "en-US", 2 "de-DE", 3 "tr-TR", 4 "fr-FR", 5 "es-ES_tradnl", 6 "pt-PT",
// 7 "zh-CN"; any other code gives "!x-sys-default-locale".
const char* GetUILanguageName(int code);

// The names as one buffer, each followed by a NUL, with a final NUL.
std::string BuildLanguageList(const std::vector<std::string>& names);

// Sets the process's preferred UI languages from a buffer as BuildLanguageList
// makes it (names in order, "!x-sys-default-locale" for the system's language).
// False, changing nothing, when a name is not one of the language names above
// or the token. An empty list goes back to the system's language.
bool SetPreferredUILanguages(std::string_view languageList);

// The preferred languages in order, the token resolved to the system's
// language (taken from LC_ALL, LC_MESSAGES or LANG; English when none names one
// of ours). Never empty.
std::vector<std::string> GetPreferredUILanguages();

// The first preferred language that has texts in the string table, else "en-US".
std::string GetCurrentUILanguage();
