/*
 * Converts names between UTF-8 and UTF-16 and stores them in an archive as a count followed by
 * 16-bit units. Writing decodes the UTF-8 to code points and emits units; reading collects the
 * units and encodes them again through AppendUtf8. Neither converter rejects malformed input, so
 * such a name comes back changed after a round trip.
 */
#include "geometry/curves/Utf16Name.h"

#include "platform/CObjectArchive.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is no surrogate, which Utf16ToUtf8 ensures. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    // Enough room for any input, since no sequence yields more units than it has bytes.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        char32_t c = kReplacement;
        int extra = 0;
        char32_t min = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F; extra = 1; min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F; extra = 2; min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07; extra = 3; min = 0x10000;
        } else {
            extra = -1;
        }
        ++i;
        if (extra < 0) {
            c = kReplacement;
        } else if (extra > 0) {
            int got = 0;
            // Stops before a byte that does not continue the sequence, so that byte starts the
            // next character: E2 82 41 gives U+FFFD, then 'A'.
            while (got < extra && i < n && (s[i] & 0xC0) == 0x80) {
                c = (c << 6) | (s[i] & 0x3F);
                ++i;
                ++got;
            }
            // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
            if (got != extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
                c = kReplacement;
        }
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 here, giving the pair D83D DE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

void WriteArchiveName(CObjectArchive& ar, const std::string& name)
{
    const std::u16string wide = Utf8ToUtf16(name);
    // Counts units, so a surrogate pair counts as two.
    ar.WriteCount(wide.size());
    for (char16_t c : wide)
        ar << std::uint16_t(c);
}

std::string ReadArchiveName(CObjectArchive& ar)
{
    std::u16string wide(ar.ReadCount(2), u'\0');
    for (char16_t& c : wide) {
        std::uint16_t v = 0;
        ar >> v;
        c = char16_t(v);
    }
    return Utf16ToUtf8(wide);
}
