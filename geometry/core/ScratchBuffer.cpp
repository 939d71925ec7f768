#include "geometry/core/ScratchBuffer.h"

#include <cstdlib>
#include <new>

namespace kest {

namespace {

// Blocks at least this large are kept for reuse; smaller ones come from and
// go back to the heap, whose memory is mostly touched already.
constexpr std::size_t kKeepFrom = std::size_t(1) << 20;

// Large blocks freed by a thread are kept for its next large pass: writing
// to a fresh page costs a fault (tens of microseconds on virtual machines,
// more than the pass spends on the page), writing to a page touched before
// costs nothing. At most a few blocks and a bounded amount are kept.
class BlockCache {
public:
    BlockCache() = default;
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;
    ~BlockCache()
    {
        for (std::size_t i = 0; i < m_count; ++i)
            std::free(m_blocks[i].data);
    }

    // The smallest kept block of at least `bytes` bytes, taken out of the
    // cache; bytes becomes its size. Null when none is large enough.
    void* Take(std::size_t& bytes)
    {
        std::size_t best = m_count;
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_blocks[i].bytes >= bytes && (best == m_count || m_blocks[i].bytes < m_blocks[best].bytes))
                best = i;
        if (best == m_count)
            return nullptr;
        void* data = m_blocks[best].data;
        bytes = m_blocks[best].bytes;
        m_total -= bytes;
        m_blocks[best] = m_blocks[--m_count];
        return data;
    }

    // Keeps a block, making room by freeing smaller kept ones; frees it
    // instead when it is the smallest or too large to keep.
    void Give(void* data, std::size_t bytes) noexcept
    {
        while (bytes <= kMaxTotal && (m_count == kMaxBlocks || m_total + bytes > kMaxTotal)) {
            std::size_t smallest = 0;
            for (std::size_t i = 1; i < m_count; ++i)
                if (m_blocks[i].bytes < m_blocks[smallest].bytes)
                    smallest = i;
            if (m_blocks[smallest].bytes > bytes)
                break;
            std::free(m_blocks[smallest].data);
            m_total -= m_blocks[smallest].bytes;
            m_blocks[smallest] = m_blocks[--m_count];
        }
        if (bytes > kMaxTotal || m_count == kMaxBlocks || m_total + bytes > kMaxTotal) {
            std::free(data);
            return;
        }
        m_blocks[m_count++] = Block{data, bytes};
        m_total += bytes;
    }

private:
    static constexpr std::size_t kMaxBlocks = 8;
    static constexpr std::size_t kMaxTotal = std::size_t(128) << 20;

    struct Block {
        void* data;
        std::size_t bytes;
    };
    Block m_blocks[kMaxBlocks] = {};
    std::size_t m_count = 0;
    std::size_t m_total = 0;
};

thread_local BlockCache t_cache;

} // namespace

void* AllocateScratch(std::size_t& bytes)
{
    if (bytes >= kKeepFrom)
        if (void* p = t_cache.Take(bytes))
            return p;
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes))
        return p;
    throw std::bad_alloc();
}

void FreeScratch(void* data, std::size_t bytes) noexcept
{
    if (data == nullptr)
        return;
    if (bytes >= kKeepFrom)
        t_cache.Give(data, bytes);
    else
        std::free(data);
}

} // namespace kest
