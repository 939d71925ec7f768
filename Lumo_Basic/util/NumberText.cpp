/*
 * Turns numbers into text for display, checks typed text for a number and chooses round ticks for
 * an axis. The functions keep no state between calls. DoubleToString rearranges the digits that
 * fmt has already rounded, while ComputeAxisTicks tries a fixed set of steps and keeps the best
 * one.
 */
#include "Lumo_Basic/util/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

namespace {

// More decimals than this add nothing a double can carry; the cap also keeps
// a wild argument from building a huge text.
constexpr int kMaxDecimals = 340;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Saturates instead of overflowing: casting a NaN or an out-of-range double to an integer is
// undefined, so these cases are settled before the cast.
int32_t ClampToInt(double v)
{
    // Only NaN differs from itself; it becomes 0.
    if (!(v == v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace

std::string IntToString(int value)
{
    return fmt::format("{}", value);
}

std::string DoubleToString(double value, int decimals)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    decimals = std::clamp(decimals, 0, kMaxDecimals);

    // Digits of the rounded magnitude without the point, and the position of
    // the point in them (dec), as the classic fixed-point conversion gives them:
    // leading zeros are not digits, so dec <= 0 for a magnitude below 1.
    const std::string fixed = fmt::format("{:.{}f}", std::fabs(value), decimals);
    // fmt writes a point whatever the locale; with 0 decimals there is none and the fraction stays
    // empty.
    const size_t point = fixed.find('.');
    std::string intPart = fixed.substr(0, point);
    const std::string fracPart = point == std::string::npos ? std::string() : fixed.substr(point + 1);
    // The test runs on the rounded text, so 0.9996 with 3 decimals is "1.000" here and ends as
    // "1".
    if (intPart == "0")
        intPart.clear();
    std::string digits = intPart + fracPart;
    int dec = static_cast<int>(intPart.size());
    if (intPart.empty()) {
        const size_t nz = digits.find_first_not_of('0');
        if (nz == std::string::npos)
            return "0";
        digits.erase(0, nz);
        // Zeros right after the point are counted as a negative position: 0.050 gives digits "50"
        // and dec -1.
        dec = -static_cast<int>(nz);
    }
    if (digits.find_first_not_of('0') == std::string::npos)
        return "0";

    const bool negative = std::signbit(value);
    std::string text;
    if (dec > 0) {
        size_t keep = digits.size();
        // Stops at the point, so zeros of the whole part survive: 12.340 becomes "12.34", but 100
        // stays "100".
        while (keep > static_cast<size_t>(dec) && digits[keep - 1] == '0')
            --keep;
        digits.resize(keep);
        if (digits.size() > static_cast<size_t>(dec))
            digits.insert(static_cast<size_t>(dec), ".");
        text = std::move(digits);
    } else {
        // Puts back the zero before the point and those removed above: "50" with dec -1 becomes
        // "0050", then "0.050".
        text = std::string(static_cast<size_t>(1 - dec), '0') + digits;
        text.insert(1, ".");
    }
    if (negative)
        text.insert(0, "-");
    return text;
}

// Scans the trimmed text once, with flags for what may still follow. The text stays trimmed even
// when the answer is false.
bool IsNumberText(std::string& text)
{
    const size_t begin = std::find_if_not(text.begin(), text.end(), IsBlank) - text.begin();
    if (begin == text.size()) {
        text.clear();
        return false;
    }
    size_t end = text.size();
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);

    bool signNotAllowed = false;
    bool pointSeen = false;
    bool exponentSeen = false;
    bool mantissaDigit = false;
    bool exponentDigit = false;
    for (char c : text) {
        switch (c) {
        case '+':
        case '-':
            if (signNotAllowed)
                return false;
            signNotAllowed = true;
            break;
        case '.':
            if (pointSeen)
                return false;
            pointSeen = true;
            // After a point no sign may follow, so "+.5" passes and ".+5" does not.
            signNotAllowed = true;
            break;
        case 'D':
        case 'E':
        case 'd':
        case 'e':
            if (exponentSeen || !mantissaDigit)
                return false;
            exponentSeen = true;
            // Marks the point as used, so the exponent must be whole: "1e2.5" is refused.
            pointSeen = true;
            signNotAllowed = false;
            break;
        default:
            if (c < '0' || c > '9')
                return false;
            if (exponentSeen)
                exponentDigit = true;
            else
                mantissaDigit = true;
            // A sign may only open the mantissa or the exponent: "1e5-" is
            // no number.
            signNotAllowed = true;
            break;
        }
    }
    // A lone sign or point has no digit and fails, as does "1e+"; "5." passes.
    return mantissaDigit && (!exponentSeen || exponentDigit);
}

// Each candidate step is scored by how far its interval count, widened to whole steps around the
// range, lies from 12. For 0 to 100 with origin 0 the base is 10; step 8 gives indices 0 to 13, a
// score of 1, and wins.
SAxisTicks ComputeAxisTicks(double a, double b, double origin)
{
    if (a > b)
        std::swap(a, b);
    SAxisTicks best;
    const double range = b - a;
    const double base = std::pow(10.0, std::round(std::log10(range)) - 1.0);
    // Written as negated comparisons so that a NaN range or base also lands here.
    if (!(range > 0.0) || !std::isfinite(range) || !std::isfinite(origin) || !(base > 0.0)) {
        // No range to divide: one tick at a with a unit step.
        best.step = 1.0;
        best.first = best.last = ClampToInt(std::floor(a - origin));
        return best;
    }
    static constexpr double kFactors[] = {0.15, 0.2, 0.25, 0.4, 0.5, 0.75, 0.8,
                                          1.0,  1.5, 2.0, 2.5,  4.0, 5.0, 7.5};
    double bestScore = std::numeric_limits<double>::infinity();
    for (double factor : kFactors) {
        const double step = base * factor;
        const double first = std::floor((a - origin) / step);
        const double last = std::ceil((b - origin) / step);
        const double score = std::fabs(std::fabs(last - first) - 12.0);
        // The factors ascend, so on equal scores the strict comparison keeps the smaller step.
        if (score < bestScore) {
            bestScore = score;
            best.step = step;
            best.first = ClampToInt(first);
            best.last = ClampToInt(last);
        }
    }
    return best;
}
