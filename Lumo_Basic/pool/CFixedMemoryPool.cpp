/*
 * Hands out slot numbers from a sorted list of free ranges that neither overlap nor touch.
 * Allocate takes from the front range, Release puts a one-slot range back in its sorted place, and
 * Defragment restores the merged form after each insertion or growth.
 */
#include "Lumo_Basic/pool/CFixedMemoryPool.h"

#include "Lumo_Basic/exception/CMemoryAllocateException.h"

#include <algorithm>

CFixedMemoryPool::CFixedMemoryPool(int64_t total) : m_total(std::max<int64_t>(total, 0))
{
    if (m_total > 0)
        m_ranges.push_back({0, m_total});
}

int64_t CFixedMemoryPool::Allocate()
{
    if (m_ranges.empty())
        throw CMemoryAllocateException("", __LINE__);
    SRange& first = m_ranges.front();
    const int64_t slot = first.start;
    // Shrinks the range from its left end: {0,3} gives slot 0 and becomes {1,2}. A range that
    // reaches count 0 is erased, as the next call reads the front without testing its count.
    ++first.start;
    if (--first.count == 0)
        m_ranges.erase(m_ranges.begin());
    return slot;
}

bool CFixedMemoryPool::Release(int64_t slot)
{
    if (slot < 0 || slot >= m_total)
        return false;
    // First range whose start lies beyond the slot; the one before it (if any)
    // is the only range that could already hold the slot.
    auto next = std::upper_bound(m_ranges.begin(), m_ranges.end(), slot,
                                 [](int64_t s, const SRange& r) { return s < r.start; });
    if (next != m_ranges.begin()) {
        const SRange& prev = *(next - 1);
        if (slot < prev.start + prev.count)
            return false;
    }
    // Inserting before `next` keeps the order that the binary searches need. With {0,2},{3,4},
    // releasing 2 gives {0,2},{2,1},{3,4}, which merges to {0,7}.
    m_ranges.insert(next, SRange{slot, 1});
    Defragment();
    return true;
}

void CFixedMemoryPool::Defragment()
{
    // Backwards, so that a run of adjacent ranges folds into its first range in one pass.
    for (size_t i = m_ranges.size(); i-- > 1;) {
        SRange& prev = m_ranges[i - 1];
        SRange& cur = m_ranges[i];
        if (prev.start + prev.count == cur.start) {
            prev.count += cur.count;
            cur.count = 0;
        }
    }
    std::erase_if(m_ranges, [](const SRange& r) { return r.count <= 0; });
}

void CFixedMemoryPool::Resize(int64_t total)
{
    total = std::max<int64_t>(total, 0);
    if (total > m_total) {
        // Starts at the old end, so m_total may change only after this; appending keeps the list
        // sorted.
        m_ranges.push_back({m_total, total - m_total});
        Defragment();
    } else if (total < m_total) {
        std::erase_if(m_ranges, [total](const SRange& r) { return r.start >= total; });
        if (!m_ranges.empty()) {
            SRange& last = m_ranges.back();
            // Only the last remaining range can cross the new end. Shrinking 10 slots to 6 turns
            // {4,6} into {4,2}.
            last.count = std::min(last.count, total - last.start);
        }
    }
    m_total = total;
}

int64_t CFixedMemoryPool::GetFreeCount() const
{
    int64_t n = 0;
    for (const SRange& r : m_ranges)
        n += r.count;
    return n;
}

bool CFixedMemoryPool::IsFree(int64_t slot) const
{
    auto next = std::upper_bound(m_ranges.begin(), m_ranges.end(), slot,
                                 [](int64_t s, const SRange& r) { return s < r.start; });
    if (next == m_ranges.begin())
        return false;
    const SRange& prev = *(next - 1);
    return slot < prev.start + prev.count;
}
