#pragma once
// Names in EDX files are single-byte text in the Windows ANSI code page
// (1252); in memory they are UTF-8.

#include <string>
#include <string_view>

// Each byte is one character of code page 1252; bytes the page leaves
// undefined become U+FFFD.
std::string AnsiToUtf8(std::string_view bytes);
// Characters the page cannot hold become "?"; malformed UTF-8 as well.
std::string Utf8ToAnsi(std::string_view text);
