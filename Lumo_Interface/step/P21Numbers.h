#pragma once
// The byte classes of a STEP file's tokens and the one-pass reading of its
// usual numbers, shared by the scanner and the body reader.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The end of a real whose digits are read: an optional exponent of at most
// four digits at p, then the value from the mantissa and the power of ten
// (exactly, as the general conversion gives it) into number; the end of the
// number, or null where it is no such real.
[[gnu::always_inline]] inline const char* FinishP21Real(const char* p, const char* limit, std::uint64_t mantissa,
                                                        int exponent, bool negative, SP21Number& number)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (p < limit && (*p | 0x20) == 'e') {
        ++p;
        bool negativeExponent = false;
        if (p < limit && (*p == '+' || *p == '-'))
            negativeExponent = *p++ == '-';
        const char* const exponentStart = p;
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

// The general form of the one-pass reading below (ReadP21Number): digit by
// digit, leading zeros not counted as significant. An integer of at most nine
// significant digits, or a real "[-]digits.digits[E[+-]digits]" whose
// significant digits make an integer of at most 2^53 and whose power of ten
// is at most 22. Such a real is read exactly: both are exact doubles, so the
// one division or multiplication rounds correctly, as the general
// conversion does. The number starts at p and must end before limit; the
// end of the number, or null for anything else (the caller then takes the
// general way, which also tells the errors).
inline const char* ReadP21NumberByDigits(const char* p, const char* limit, SP21Number& number)
{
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
        return FinishP21Real(p, limit, mantissa, exponent, negative, number);
    }
    if (!any || digits > 9 || p >= limit || HasP21Class(*p, kNumberChar))
        return nullptr;
    number.real = false;
    number.integer = negative ? -static_cast<int>(mantissa) : static_cast<int>(mantissa);
    return p;
}

// The count (0 to 8) of decimal digits at p and their value, the digits
// ending before limit: a word at a time where eight bytes can be read, else
// one at a time.
inline int P21DigitsBefore(const char* p, const char* limit, std::uint64_t& value)
{
    value = 0;
    if constexpr (std::endian::native == std::endian::little)
        if (limit - p >= 8)
            return LeadingDigits(p, value);
    int count = 0;
    for (; count < 8 && p + count < limit && static_cast<unsigned>(p[count] - '0') <= 9; ++count)
        value = value * 10 + static_cast<unsigned>(p[count] - '0');
    return count;
}

#ifdef __SSE2__
// The inverse of 5^k modulo 2^32 (odd, so it has one), k = 0 to 8: dividing
// a multiple of 10^k by it is a shift and a multiplication.
constexpr std::uint32_t InverseOfFivePower(int k)
{
    std::uint32_t five = 1;
    for (int i = 0; i < k; ++i)
        five *= 5;
    std::uint32_t inverse = five; // right in the lowest three bits
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - five * inverse; // each step doubles the right bits
    return inverse;
}

// The count (0 to 16) of decimal digits at p, whose sixteen bytes must be
// readable, and their value, in one pass over a vector: the digits up to the
// count weighed as if all sixteen were digits (the others zeroed), then each
// half divided exactly by the power of ten its missing digits stand for.
inline int SixteenDigits(const char* p, std::uint64_t& value)
{
    static constexpr std::uint32_t kInverses[] = {
        InverseOfFivePower(0), InverseOfFivePower(1), InverseOfFivePower(2), InverseOfFivePower(3),
        InverseOfFivePower(4), InverseOfFivePower(5), InverseOfFivePower(6), InverseOfFivePower(7),
        InverseOfFivePower(8)};
    static constexpr std::uint64_t kTens[] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u};
    const __m128i digits =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    // Digits are the bytes 0 to 9 after the subtraction (others wrap above).
    const unsigned isDigit = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(digits, _mm_set1_epi8(9)), _mm_setzero_si128())));
    const int count = std::countr_one(isDigit);
    const __m128i kept = _mm_and_si128(
        digits, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(count)),
                               _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
    // Pairs, fours and eights of digits (the first digit in the lowest byte).
    const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(kept, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                                        _mm_srli_epi16(kept, 8));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    const __m128i eights =
        _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
    const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
    const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
    if (count <= 8) {
        const int missing = 8 - count;
        value = static_cast<std::uint32_t>((high >> missing) * kInverses[missing]);
    } else {
        const int missing = 16 - count;
        value = std::uint64_t{high} * kTens[8 - missing] +
                static_cast<std::uint32_t>((low >> missing) * kInverses[missing]);
    }
    return count;
}
#endif

// The usual form of a file's numbers, "[-]digits.digits[E[+-]digits]" with at
// most nineteen digits in all (leading zeros counted) and at most seven before
// the point, or an integer of at most seven digits, read a word of digits at
// a time: the digits before the point in one word, those after it in at most
// two. Converted as ReadP21NumberByDigits converts (the same mantissa and
// power of ten, so the same double); null for anything else, which that
// reads.
[[gnu::always_inline]] inline const char* ReadP21NumberByWords(const char* p, const char* limit, SP21Number& number)
{
    static constexpr std::uint64_t kTens[] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u};
    [[maybe_unused]] static constexpr std::uint64_t kTens16[] = {1u,
                                                                 10u,
                                                                 100u,
                                                                 1000u,
                                                                 10000u,
                                                                 100000u,
                                                                 1000000u,
                                                                 10000000u,
                                                                 100000000u,
                                                                 1000000000u,
                                                                 10000000000u,
                                                                 100000000000u,
                                                                 1000000000000u,
                                                                 10000000000000u,
                                                                 100000000000000u,
                                                                 1000000000000000u,
                                                                 10000000000000000u};
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Most reals have one to three digits before the point: those by
    // themselves, cheaper than a word.
    std::uint64_t whole = 0;
    int wholeDigits = 0;
    if (limit - p >= 4 && static_cast<unsigned>(p[0] - '0') <= 9) {
        const unsigned first = static_cast<unsigned>(p[0] - '0');
        if (p[1] == '.') {
            whole = first;
            wholeDigits = 1;
        } else if (static_cast<unsigned>(p[1] - '0') <= 9 && p[2] == '.') {
            whole = first * 10 + static_cast<unsigned>(p[1] - '0');
            wholeDigits = 2;
        } else if (static_cast<unsigned>(p[1] - '0') <= 9 && static_cast<unsigned>(p[2] - '0') <= 9 && p[3] == '.') {
            whole = first * 100 + static_cast<unsigned>(p[1] - '0') * 10 + static_cast<unsigned>(p[2] - '0');
            wholeDigits = 3;
        } else {
            wholeDigits = P21DigitsBefore(p, limit, whole);
        }
    } else {
        wholeDigits = P21DigitsBefore(p, limit, whole);
    }
    if (wholeDigits == 8)
        return nullptr;
    p += wholeDigits;
    if (p >= limit)
        return nullptr;
    if (*p != '.') {
        if (wholeDigits == 0 || HasP21Class(*p, kNumberChar))
            return nullptr;
        number.real = false;
        number.integer = negative ? -static_cast<int>(whole) : static_cast<int>(whole);
        return p;
    }
    ++p;
    std::uint64_t word = 0;
    int fractionDigits = 0;
    std::uint64_t mantissa = 0;
#ifdef __SSE2__
    if (limit - p >= 16) {
        // Up to sixteen at once, and what a word more holds: the digit
        // count keeps the mantissa below 10^19.
        fractionDigits = SixteenDigits(p, word);
        p += fractionDigits;
        if (fractionDigits < 16) {
            if (wholeDigits + fractionDigits > 19)
                return nullptr;
            mantissa = whole * kTens16[fractionDigits] + word;
        } else {
            std::uint64_t more = 0;
            const int moreDigits = P21DigitsBefore(p, limit, more);
            if (moreDigits == 8 || wholeDigits + 16 + moreDigits > 19)
                return nullptr;
            mantissa = (whole * kTens16[16] + word) * kTens[moreDigits] + more;
            fractionDigits += moreDigits;
            p += moreDigits;
        }
    } else
#endif
    {
        // Below 10^7 before the fraction's first word, so below 10^15 after
        // it; after the second below 10^19 as the digit count allows.
        fractionDigits = P21DigitsBefore(p, limit, word);
        mantissa = whole * kTens[fractionDigits] + word;
        p += fractionDigits;
        if (fractionDigits == 8) {
            const int more = P21DigitsBefore(p, limit, word);
            if (more == 8 || wholeDigits + 8 + more > 19)
                return nullptr;
            mantissa = mantissa * kTens[more] + word;
            fractionDigits += more;
            p += more;
        }
    }
    if (wholeDigits + fractionDigits == 0)
        return nullptr;
    return FinishP21Real(p, limit, mantissa, -fractionDigits, negative, number);
}

// The usual number of a file read in one pass, a real as exactly as the
// general conversion reads it: the usual form a word of digits at a time,
// anything else digit by digit; null where neither takes it (the caller then
// takes the general way, which also tells the errors).
inline const char* ReadP21Number(const char* p, const char* limit, SP21Number& number)
{
    if (const char* const stop = ReadP21NumberByWords(p, limit, number))
        return stop;
    return ReadP21NumberByDigits(p, limit, number);
}
