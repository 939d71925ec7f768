#pragma once
// The byte classes of a STEP file's tokens and the one-pass reading of its
// usual numbers, shared by the scanner and the body reader.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

enum P21CharClass : unsigned char {
    kKeywordChar = 1, // A-Z a-z 0-9 - _
    kNumberChar = 2,  // 0-9 . E e + -
    kBlank = 4,       // blank, tab, CR, LF
    kIntegerChar = 8, // 0-9 + -  (after "#")
    kUpperKeywordChar = 16, // A-Z 0-9 - _: a keyword the tokens need not upper-case
};

constexpr std::array<unsigned char, 256> MakeP21Classes()
{
    std::array<unsigned char, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] |= kKeywordChar | kUpperKeywordChar;
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] |= kKeywordChar;
    for (int c = '0'; c <= '9'; ++c)
        t[c] |= kKeywordChar | kNumberChar | kIntegerChar | kUpperKeywordChar;
    t['-'] |= kKeywordChar | kNumberChar | kIntegerChar | kUpperKeywordChar;
    t['_'] |= kKeywordChar | kUpperKeywordChar;
    t['+'] |= kNumberChar | kIntegerChar;
    t['.'] |= kNumberChar;
    t['E'] |= kNumberChar;
    t['e'] |= kNumberChar;
    t[' '] |= kBlank;
    t['\t'] |= kBlank;
    t['\r'] |= kBlank;
    t['\n'] |= kBlank;
    return t;
}

inline constexpr std::array<unsigned char, 256> kP21Classes = MakeP21Classes();

inline bool HasP21Class(int c, unsigned char cls)
{
    return (kP21Classes[static_cast<unsigned char>(c)] & cls) != 0;
}

// A real of 16 to 19 significant digits (most written by a shortest round
// trip have 17), mantissa x 10^exponent, through the 64-bit significand of
// the x87 extended type: the digits and the power of ten (up to 10^27) are
// exact there, so the one division or multiplication is off by at most half
// a unit of the 64-bit significand. Rounding that to a double gives the
// correctly rounded value unless it lies exactly halfway between two
// doubles, where the true value may lie on either side: false then (and on
// other targets), for the general conversion.
inline bool ExtendedReal(std::uint64_t mantissa, int exponent, double& value)
{
    if constexpr (std::numeric_limits<long double>::digits != 64 || sizeof(long double) < 10) {
        return false;
    } else {
        static constexpr long double kPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                                  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                                  1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
        if (exponent < -27 || exponent > 27)
            return false;
        const long double m = static_cast<long double>(mantissa);
        const long double r = exponent < 0 ? m / kPowers[-exponent] : m * kPowers[exponent];
        std::uint64_t significand = 0;
        std::memcpy(&significand, &r, sizeof significand); // the low 8 bytes of the x87 format
        if ((significand & 0x7FF) == 0x400)
            return false; // halfway between two doubles
        value = static_cast<double>(r);
        return true;
    }
}

// The value of eight decimal digits read as one little-endian word (the
// bytes already checked to be digits), in three multiplications.
inline std::uint64_t EightDigits(std::uint64_t eight)
{
    eight -= 0x3030303030303030u;
    eight = eight * 10 + (eight >> 8); // pairs of digits
    return (((eight & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
            (((eight >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
           32;
}

// The count (0 to 8) of decimal digits at p, whose eight bytes must be
// readable, and their value: the instance numbers of references, read
// without a loop over the digits. Little-endian targets only.
inline int LeadingDigits(const char* p, std::uint64_t& value)
{
    std::uint64_t eight = 0;
    std::memcpy(&eight, p, sizeof eight);
    // High bit of each byte that is no digit; a borrow or carry only runs
    // towards later bytes, so the first of them is exact.
    const std::uint64_t other =
        ((eight + 0x4646464646464646u) | (eight - 0x3030303030303030u)) & 0x8080808080808080u;
    const int count = other ? std::countr_zero(other) / 8 : 8;
    if (count == 0)
        return 0;
    // The digits moved to the top, zeros (leading zeros) below them.
    std::uint64_t digits = (eight - 0x3030303030303030u) << (8 * (8 - count));
    digits = digits * 10 + (digits >> 8); // pairs of digits
    value = (((digits & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
             (((digits >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
            32;
    return count;
}

// A number read by ReadP21Number: a real (value) or an integer.
struct SP21Number {
    bool real = false;
    double value = 0.0;
    int integer = 0;
};

// The usual number of a file read in one pass: an integer of at most nine
// significant digits, or a real "[-]digits.digits[E[+-]digits]" whose
// significant digits make an integer of at most 2^53 and whose power of ten
// is at most 22. Such a real is read exactly: both are exact doubles, so the
// one division or multiplication rounds correctly, as the general
// conversion does. The number starts at p and must end before limit; the
// end of the number, or null for anything else (the caller then takes the
// general way, which also tells the errors).
inline const char* ReadP21Number(const char* p, const char* limit, SP21Number& number)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::uint64_t mantissa = 0;
    int digits = 0; // significant digits (leading zeros are not)
    const char* digitsStart = p;
    for (; p < limit && static_cast<unsigned>(*p - '0') <= 9; ++p) {
        if (mantissa != 0 || *p != '0') {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            ++digits;
        }
        if (digits > 19)
            return nullptr; // the integer would overflow
    }
    bool any = p != digitsStart;
    if (p < limit && *p == '.') {
        int exponent = 0;
        const char* fractionStart = ++p;
        // Most of a file's digits are fractions of 15 to 17 digits: eight at
        // a time while the mantissa has room for them (below 10^11 it stays
        // below 10^19 after them, within the digit limit).
        if constexpr (std::endian::native == std::endian::little) {
            while (limit - p >= 8 && mantissa < 100000000000u) {
                std::uint64_t eight = 0;
                std::memcpy(&eight, p, sizeof eight);
                if ((((eight + 0x4646464646464646u) | (eight - 0x3030303030303030u)) & 0x8080808080808080u) != 0)
                    break; // not eight digits
                mantissa = mantissa * 100000000u + EightDigits(eight);
                exponent -= 8;
                p += 8;
            }
            // Then four (below 10^15 the mantissa stays below 10^19).
            if (limit - p >= 4 && mantissa < 1000000000000000u) {
                std::uint32_t four = 0;
                std::memcpy(&four, p, sizeof four);
                if ((((four + 0x46464646u) | (four - 0x30303030u)) & 0x80808080u) == 0) {
                    four -= 0x30303030u;
                    four = four * 10 + (four >> 8); // pairs of digits
                    mantissa = mantissa * 10000u + (four & 0xFFu) * 100 + ((four >> 16) & 0xFFu);
                    exponent -= 4;
                    p += 4;
                }
            }
        }
        // One at a time: a significant digit beyond the 19th would overflow.
        for (; p < limit && static_cast<unsigned>(*p - '0') <= 9; ++p) {
            if (mantissa != 0 || *p != '0') {
                if (mantissa >= 1000000000000000000u)
                    return nullptr;
                mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            }
            --exponent;
        }
        any |= p != fractionStart;
        if (!any)
            return nullptr;
        if (p < limit && (*p == 'E' || *p == 'e')) {
            ++p;
            bool negativeExponent = false;
            if (p < limit && (*p == '+' || *p == '-'))
                negativeExponent = *p++ == '-';
            const char* exponentStart = p;
            int e = 0;
            for (; p < limit && static_cast<unsigned>(*p - '0') <= 9 && p - exponentStart < 4; ++p)
                e = e * 10 + (*p - '0');
            if (p == exponentStart)
                return nullptr;
            exponent += negativeExponent ? -e : e;
        }
        if (p >= limit || HasP21Class(*p, kNumberChar))
            return nullptr;
        double value = static_cast<double>(mantissa);
        if (mantissa > (std::uint64_t{1} << 53)) {
            if (!ExtendedReal(mantissa, exponent, value))
                return nullptr;
        } else if (mantissa != 0) {
            if (exponent < -22 || exponent > 22)
                return nullptr;
            value = exponent < 0 ? value / kPowers[-exponent] : value * kPowers[exponent];
        }
        number.real = true;
        number.value = negative ? -value : value;
        return p;
    }
    if (!any || digits > 9 || p >= limit || HasP21Class(*p, kNumberChar))
        return nullptr;
    number.real = false;
    number.integer = negative ? -static_cast<int>(mantissa) : static_cast<int>(mantissa);
    return p;
}
