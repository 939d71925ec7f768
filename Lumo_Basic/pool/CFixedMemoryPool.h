#pragma once
// Numbered slots of equal size from a fixed range, lowest free slot first.
//
// The pool holds no memory: it only tracks which slot numbers are free, as a
// sorted list of free ranges. Its user owns the storage the numbers index
// (the renderer's texture patches) and serialises every call.

#include <cstdint>
#include <vector>

class CFixedMemoryPool {
public:
    struct SRange {
        int64_t start; // first free slot
        int64_t count; // free slots from start on, at least 1
        bool operator==(const SRange&) const = default;
    };

    // A pool of `total` slots, all free (no slot for a total of 0 or less).
    explicit CFixedMemoryPool(int64_t total = 0);

    // The lowest free slot; throws CMemoryAllocateException when none is free.
    int64_t Allocate();

    // Gives a slot back. A slot that is already free, or that lies outside the
    // pool, is refused (false): taking it in would later hand it out twice.
    bool Release(int64_t slot);

    // Merges adjacent free ranges and drops empty ones.
    void Defragment();

    // Grows or shrinks the pool to `total` slots. Slots given out beyond the
    // new end are simply forgotten; their holders must not release them.
    void Resize(int64_t total);

    int64_t GetTotal() const { return m_total; }
    int64_t GetFreeCount() const;
    bool IsFree(int64_t slot) const;
    const std::vector<SRange>& GetRanges() const { return m_ranges; }

private:
    std::vector<SRange> m_ranges; // sorted by start, not overlapping
    int64_t m_total = 0;
};
