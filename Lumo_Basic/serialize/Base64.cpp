/*
 * Converts between bytes and Base64 text. The encoder cuts each three bytes into four 6-bit
 * indexes into kAlphabet; the decoder maps characters back through Sextet and collects their bits
 * until a byte is complete. Both append to out without clearing it.
 */
#include "Lumo_Basic/serialize/Base64.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet, so the offsets must follow the table's order; -1 marks a character outside
// it.
int Sextet(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

void Base64Encode(const std::uint8_t* data, std::size_t size, std::string& out)
{
    out.reserve(out.size() + (size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t v = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    // A lone byte fills two characters, the second with four zero bits: 0xFF gives indexes 63 and
    // 48, "/w==".
    if (size - i == 1) {
        const std::uint32_t v = std::uint32_t(data[i]) << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.append("==");
    } else if (size - i == 2) {
        const std::uint32_t v = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
}

bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& out)
{
    out.reserve(out.size() + text.size() / 4 * 3 + 3);
    std::uint32_t acc = 0;
    int bits = 0;
    int group = 0; // characters of the current 4-character group, padding included
    int padding = 0;
    for (unsigned char c : text) {
        if (c == '=') {
            // Padding may only complete a group of at least two characters.
            if (group < 2)
                return false;
            ++padding;
            if (++group == 4)
                group = 0;
            continue;
        }
        const int s = Sextet(c);
        if (s < 0)
            continue;
        if (padding)
            return false; // data after padding
        // acc is never cleared: older bits shift out at the top, and the cast below keeps just the
        // low eight. After "TW" it is 19 * 64 + 22 = 1238, and 1238 >> 4 yields 77.
        acc = (acc << 6) | std::uint32_t(s);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(acc >> bits));
        }
        if (++group == 4)
            group = 0;
    }
    // Once padding starts it must complete the group: "QQ==" passes, "QQ=" stops at three and
    // fails.
    if (padding)
        return group == 0;
    return group != 1; // one character cannot encode a byte
}
