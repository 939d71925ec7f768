/*
 * Converts between the escaped strings of a STEP file and UTF-8, and writes doubles as the file's
 * reals. Decoding walks the text once: plain bytes are copied, directives become code points that
 * go through AppendUtf8, and a directive that cannot be read stays in the result as text. Encoding
 * turns valid UTF-8 into wide runs, and control or stray bytes into single-byte directives. No
 * state is kept between calls.
 */
#include "Lumo_Interface/step/P21Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    // Surrogates and values past U+10FFFF have no UTF-8 form; replacing them here lets callers
    // pass on whatever the hex digits gave.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // For example U+20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads `count` hex digits at pos; false when they are not all there.
bool ReadHex(std::string_view s, std::size_t pos, int count, std::uint32_t& value)
{
    if (pos + count > s.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int d = HexDigit(s[pos + i]);
        if (d < 0)
            return false;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
}

// \X2\ or \X4\ run at pos (pointing after the opening directive): groups of
// `width` hex digits up to "\X0\". Appends the text and returns the position
// after the closing directive, or 0 when the run is not well formed.
std::size_t DecodeWideRun(std::string_view s, std::size_t pos, int width, std::string& out)
{
    // Collected apart from out, so that a malformed run adds nothing and the caller can keep its
    // raw text instead.
    std::string text;
    std::uint32_t pendingHigh = 0;
    for (;;) {
        // Tested before the digits at each step. A run that ends without the closing directive
        // reaches ReadHex with too few characters and returns 0, which no success can return, as
        // that is at least 4.
        if (s.substr(pos, 4) == "\\X0\\") {
            if (pendingHigh)
                AppendUtf8(text, 0xFFFD);
            out += text;
            return pos + 4;
        }
        std::uint32_t unit = 0;
        if (!ReadHex(s, pos, width, unit))
            return 0;
        pos += static_cast<std::size_t>(width);
        // Only four-digit units can form surrogate pairs. The high half waits for the next unit;
        // if anything but a low half follows, it turns into one U+FFFD.
        if (width == 4 && unit >= 0xD800 && unit <= 0xDBFF) {
            if (pendingHigh)
                AppendUtf8(text, 0xFFFD);
            pendingHigh = unit;
            continue;
        }
        if (width == 4 && unit >= 0xDC00 && unit <= 0xDFFF && pendingHigh) {
            // D83D then DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(text, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
            pendingHigh = 0;
            continue;
        }
        if (pendingHigh) {
            AppendUtf8(text, 0xFFFD);
            pendingHigh = 0;
        }
        AppendUtf8(text, unit);
    }
}

// Length of the valid UTF-8 sequence at pos and its code point; 0 when invalid.
int Utf8Sequence(std::string_view s, std::size_t pos, std::uint32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    int len = 0;
    std::uint32_t min = 0;
    // 80 to BF only continue a sequence, and C0 and C1 could only start overlong ones, so none of
    // them may lead.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (pos + static_cast<std::size_t>(len) > s.size())
        return 0;
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 would give 0, below 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

void AppendHex(std::string& out, std::uint32_t value, int digits)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i)
        out.push_back(kHex[(value >> (4 * i)) & 0xF]);
}

} // namespace

std::string DecodeP21String(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c != '\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        const std::string_view rest = s.substr(i);
        std::uint32_t value = 0;
        if (rest.starts_with("\\\\")) {
            out.push_back('\\');
            i += 2;
        } else if (rest.starts_with("\\X\\") && ReadHex(s, i + 3, 2, value)) {
            AppendUtf8(out, value);
            i += 5;
        } else if (rest.starts_with("\\X2\\") || rest.starts_with("\\X4\\")) {
            const int width = rest[2] == '2' ? 4 : 8;
            const std::size_t end = DecodeWideRun(s, i + 4, width, out);
            if (end) {
                i = end;
            } else {
                // Only the backslash is consumed, so the following rounds copy the rest of the
                // directive as ordinary text.
                out.push_back('\\');
                ++i;
            }
        } else if (rest.size() >= 4 && rest.starts_with("\\S\\")) {
            // The character's code plus 128 is the code point: "\S\d" gives 100 + 128 = 228,
            // U+00E4.
            AppendUtf8(out, static_cast<unsigned char>(rest[3]) + 128u);
            i += 4;
        } else if (rest.size() >= 4 && rest[1] == 'P' && rest[2] >= 'A' && rest[2] <= 'I' && rest[3] == '\\') {
            i += 4; // code page switch: \S\ is read as ISO 8859-1 whatever the page
        } else {
            out.push_back('\\');
            ++i;
        }
    }
    return out;
}

std::string EncodeP21String(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('\'');
    bool inWide = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0;
        const int len = b >= 0x80 ? Utf8Sequence(text, i, cp) : 0;
        if (len > 0 && cp < 0x10000) {
            // Neighbouring characters share one run: U+00E4 U+00F6 becomes \X2\00E400F6\X0\. It
            // must be closed before anything else is written, or the reader would take that for
            // hex digits.
            if (!inWide)
                out += "\\X2\\";
            inWide = true;
            AppendHex(out, cp, 4);
            i += static_cast<std::size_t>(len);
            continue;
        }
        if (inWide) {
            out += "\\X0\\";
            inWide = false;
        }
        if (len > 0) {
            out += "\\X4\\";
            AppendHex(out, cp, 8);
            out += "\\X0\\";
            i += static_cast<std::size_t>(len);
            continue;
        }
        if (b < 0x20 || b >= 0x7F) {
            out += "\\X\\";
            AppendHex(out, b, 2);
        } else if (b == '\'') {
            out += "''";
        } else if (b == '\\') {
            out += "\\\\";
        } else {
            out.push_back(static_cast<char>(b));
        }
        ++i;
    }
    if (inWide)
        out += "\\X0\\";
    out.push_back('\'');
    return out;
}

// False for infinities and NaN, with out left unchanged.
bool FormatP21Real(double value, std::string& out)
{
    if (!std::isfinite(value))
        return false;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, res.ptr);
    const std::size_t e = text.find('e');
    if (e != std::string::npos)
        text[e] = 'E';
    // The point is what marks a real, as a number without one reads as an integer: 5 becomes "5."
    // and 1e+30 becomes "1.E+30". The position e still holds, since the replacement above kept the
    // length.
    if (text.find('.') == std::string::npos)
        text.insert(e == std::string::npos ? text.size() : e, 1, '.');
    out = std::move(text);
    return true;
}
