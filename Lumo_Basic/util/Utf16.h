#pragma once
// UTF-8 <-> UTF-16 for the places where a format stores UTF-16.

#include <string>
#include <string_view>

// Malformed or overlong sequences, surrogates and code points above U+10FFFF
// each become U+FFFD, so any bytes convert.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
