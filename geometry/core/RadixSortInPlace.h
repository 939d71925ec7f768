#pragma once
// Radix sort in place, by the most significant digit first.
//
// Sorts large arrays of small records by a 64-bit key without a second
// buffer (a fresh buffer as large as the array costs more than the sort on
// machines where every first touch of a page faults): each pass swaps the
// records straight into their buckets, eight key bits at a time, and the
// buckets soon fit in the cache.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kest {

// The shift of the top digit for keys below 2^bits.
inline int RadixTopShift(int bits)
{
    return std::max(bits - 8, 0);
}

// The shift of the digit below the one at `shift`; negative past the last.
inline int RadixNextShift(int shift)
{
    return shift == 0 ? -1 : std::max(shift - 8, 0);
}

// Sorts a[0 .. n) by key(record) >> shift upwards, the digit with the lowest
// bit `shift` first (start with RadixTopShift of the key's bit count).
// Records with equal keys are handed to sortEqual(first, count); less must
// be the complete order (key, then what sortEqual sorts by), used for short
// ranges.
template <class T, class Key, class Less, class SortEqual>
void RadixSortInPlace(T* a, std::size_t n, int shift, const Key& key, const Less& less, const SortEqual& sortEqual)
{
    constexpr int kDigit = 8;
    constexpr std::size_t kFanOut = std::size_t(1) << kDigit;
    if (n <= 32) {
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = i; j > 0 && less(a[j], a[j - 1]); --j)
                std::swap(a[j], a[j - 1]);
        return;
    }
    if (shift < 0) {
        sortEqual(a, n);
        return;
    }
    const auto digit = [&key, shift](const T& e) { return std::size_t(key(e) >> shift) & (kFanOut - 1); };
    const int lower = RadixNextShift(shift);
    std::array<std::size_t, kFanOut + 1> start{};
    for (std::size_t k = 0; k < n; ++k)
        ++start[digit(a[k]) + 1];
    if (std::find(start.begin() + 1, start.end(), n) != start.end()) {  // one bucket: nothing moves
        RadixSortInPlace(a, n, lower, key, less, sortEqual);
        return;
    }
    for (std::size_t b = 0; b < kFanOut; ++b)
        start[b + 1] += start[b];
    std::array<std::size_t, kFanOut> next;
    std::copy_n(start.begin(), kFanOut, next.begin());
    for (std::size_t b = 0; b < kFanOut; ++b)
        while (next[b] < start[b + 1]) {
            T e = a[next[b]];
            for (std::size_t d = digit(e); d != b; d = digit(e))
                std::swap(e, a[next[d]++]);
            a[next[b]++] = e;
        }
    for (std::size_t b = 0; b < kFanOut; ++b)
        RadixSortInPlace(a + start[b], start[b + 1] - start[b], lower, key, less, sortEqual);
}

} // namespace kest
