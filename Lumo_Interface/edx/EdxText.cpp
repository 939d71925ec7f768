/*
 * Converts names between single-byte code page 1252 and UTF-8, with UTF-16 as the step between.
 * Both directions share one table for bytes 0x80 to 0x9F; other bytes equal their code points.
 * Undefined bytes do not survive a round trip: 0x81 is read as U+FFFD and written back as "?".
 */
#include "Lumo_Interface/edx/EdxText.h"

#include "Lumo_Basic/util/Utf16.h"

#include <array>
#include <cstdint>

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 where the page has no character.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t CodePointOfByte(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F) {
        const char16_t c = kHighControls[b - 0x80];
        return c ? c : char16_t(0xFFFD);
    }
    return char16_t(b);
}

int ByteOfCodePoint(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // The table's 0 entries cannot match here, since code point 0 has already returned above.
    // U+2026 is found at index 5 and gives byte 0x85.
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return int(0x80 + i);
    return -1;
}

} // namespace

std::string AnsiToUtf8(std::string_view bytes)
{
    std::u16string wide;
    wide.reserve(bytes.size());
    for (char b : bytes)
        wide.push_back(CodePointOfByte(static_cast<unsigned char>(b)));
    return Utf16ToUtf8(wide);
}

std::string Utf8ToAnsi(std::string_view text)
{
    const std::u16string wide = Utf8ToUtf16(text);
    std::string bytes;
    bytes.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        const int b = ByteOfCodePoint(c);
        // One "?" stands for a whole surrogate pair, because the low half is skipped below.
        bytes.push_back(b >= 0 ? char(b) : '?');
        // A surrogate pair is one character outside the page.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            ++i;
    }
    return bytes;
}
