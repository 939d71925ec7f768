// Fuzz entry point of the one-pass number reading of STEP files: whatever it
// takes must be the number the general conversion (std::from_chars) makes of
// the same bytes, bit for bit, and the instance-name digits read eight at a
// time must be those read one by one. The step target cannot see a fault
// here: its readings all go through the same one-pass conversion.
#include "Lumo_Interface/step/P21Numbers.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace {

void CheckNumber(const std::string& text)
{
    // As in a file: the number runs up to a ";" at the latest.
    const std::string bytes = text + ";";
    const char* const begin = bytes.data();
    SP21Number number;
    const char* const stop = ReadP21Number(begin, begin + bytes.size(), number);
    if (!stop)
        return; // left to the general conversion
    if (stop <= begin || stop >= begin + bytes.size() || HasP21Class(*stop, kNumberChar))
        std::abort();
    // The file's plus sign is not the conversion's.
    const char* const from = *begin == '+' ? begin + 1 : begin;
    if (number.real) {
        double expected = 0.0;
        const auto res = std::from_chars(from, stop, expected);
        if (res.ec != std::errc() || res.ptr != stop || std::memcmp(&expected, &number.value, sizeof expected) != 0)
            std::abort();
    } else {
        int expected = 0;
        const auto res = std::from_chars(from, stop, expected);
        if (res.ec != std::errc() || res.ptr != stop || expected != number.integer)
            std::abort();
    }
}

void CheckLeadingDigits(const std::string& text)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (text.size() < 8)
            return;
        std::uint64_t value = 0;
        const int count = LeadingDigits(text.data(), value);
        int expectedCount = 0;
        std::uint64_t expectedValue = 0;
        for (; expectedCount < 8 && text[expectedCount] >= '0' && text[expectedCount] <= '9'; ++expectedCount)
            expectedValue = expectedValue * 10 + static_cast<unsigned>(text[expectedCount] - '0');
        if (count != expectedCount || (count > 0 && value != expectedValue))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256)
        return 0; // numbers are short; longer inputs only slow the search
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckNumber(text);
    CheckLeadingDigits(text);
    return 0;
}
