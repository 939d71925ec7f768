#include "Lumo_Interface/step/CP21Pool.h"

#include "geometry/core/ScratchBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Blocks start small (most files are small) and double up to this size; a
// larger request gets a block of its own. Large blocks keep the number of
// mappings small: taking a mapping stalls every other thread of the process
// that faults memory in, and a large file's values are read on several.
constexpr std::size_t kFirstBlock = 16u << 10;
constexpr std::size_t kLargestBlock = 32u << 20;
// Blocks from this size on are aligned to huge pages and mapped a run of
// this size at a time as they fill: writing fresh memory a small page at a
// time (a fault for each) was most of a large file's parse; huge pages
// mapped in one request cost a fraction of that (see kest::PrefaultForWrite).
// Smaller blocks stay plain: most files are small, and a huge page would
// hold far more than they use.
constexpr std::size_t kHugeBlock = 2u << 20;

static_assert(alignof(SP21Value) <= alignof(std::max_align_t) && alignof(SP21Value::STypedHead) <= alignof(std::max_align_t));

std::byte* NewBlock(std::size_t size)
{
    void* block = nullptr;
    if (size >= kHugeBlock) {
        const std::size_t rounded = (size + kHugeBlock - 1) & ~(kHugeBlock - 1);
        block = std::aligned_alloc(kHugeBlock, rounded);
        if (block)
            kest::AdviseHugePages(block, size);
    } else {
        block = std::malloc(size);
    }
    if (!block)
        throw std::bad_alloc();
    return static_cast<std::byte*>(block);
}

// Where the mapped part of a block ends once the request of `bytes` at
// `next` fits: whole runs of kHugeBlock, mapped now (small blocks whole).
std::byte* MapThrough(std::byte* begin, std::size_t size, std::byte* mapped, std::byte* next, std::size_t bytes)
{
    std::byte* const end = begin + size;
    if (size < kHugeBlock)
        return end;
    const std::size_t need = static_cast<std::size_t>(next + bytes - begin);
    std::byte* const target = begin + std::min(size, (need + kHugeBlock - 1) & ~(kHugeBlock - 1));
    if (target > mapped)
        kest::PrefaultForWrite(mapped, static_cast<std::size_t>(target - mapped));
    return std::max(target, mapped);
}

} // namespace

void CP21Pool::SBlockFree::operator()(std::byte* block) const
{
    std::free(block);
}

CP21Pool::CP21Pool() : m_blockSize(kFirstBlock) {}

CP21PoolRef CP21PoolRef::MakeNew()
{
    CP21Pool* const pool = new CP21Pool();
    pool->m_references.store(1, std::memory_order_relaxed);
    return CP21PoolRef(pool);
}

void CP21PoolRef::AddReference(CP21Pool* pool) noexcept
{
    pool->m_references.fetch_add(1, std::memory_order_relaxed);
}

void CP21PoolRef::DropReference(CP21Pool* pool) noexcept
{
    // The last reference sees every other thread's writes to the pool
    // before it frees it.
    if (pool->m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete pool;
}

CP21Pool::~CP21Pool() = default;

void* CP21Pool::Allocate(std::size_t bytes)
{
    bytes = (bytes + 7) & ~std::size_t{7};
    if (static_cast<std::size_t>(m_end - m_next) < bytes) {
        if (m_next && static_cast<std::size_t>(m_blockEnd - m_next) >= bytes) {
            // Room in the block beyond its mapped part: map the next run.
            std::byte* const begin = m_blockEnd - m_blockSizeNow;
            std::byte* const mapped = MapThrough(begin, m_blockSizeNow, m_end, m_next, bytes);
            m_held += static_cast<std::size_t>(mapped - m_end);
            m_end = mapped;
        } else {
            const std::size_t size = std::max(bytes, m_blockSize);
            m_blocks.reserve(m_blocks.size() + 1);
            m_blocks.emplace_back(NewBlock(size));
            std::byte* const begin = m_blocks.back().get();
            std::byte* const mapped = MapThrough(begin, size, begin, begin, bytes);
            if (size != m_blockSize) {
                // A block of its own: the current block keeps its free room.
                m_held += static_cast<std::size_t>(mapped - begin); // the whole block
                return begin;
            }
            m_held += static_cast<std::size_t>(mapped - begin);
            m_next = begin;
            m_end = mapped;
            m_blockEnd = begin + size;
            m_blockSizeNow = size;
            m_blockSize = std::min(m_blockSize * 2, kLargestBlock);
        }
    }
    void* at = m_next;
    m_next += bytes;
    return at;
}

const std::string& CP21Pool::InternNew(std::string_view text)
{
    if (const auto found = m_texts.find(text); found != m_texts.end())
        return *found;
    return *m_texts.emplace(text).first;
}
