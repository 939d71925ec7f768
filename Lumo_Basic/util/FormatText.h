#pragma once
// printf-style formatting of texts that come from data (the string table):
// a broken format never throws out of a caller that only wanted a label.

#include <string>

#include <fmt/printf.h>

// The format filled with the arguments; when the format does not fit them, the
// format followed by the arguments' plain texts, so nothing is lost.
template <class... Args>
std::string FormatText(const std::string& format, const Args&... args)
{
    try {
        return fmt::sprintf(format, args...);
    } catch (const fmt::format_error&) {
        std::string text = format;
        ((text += " ", text += fmt::format("{}", args)), ...);
        return text;
    }
}
