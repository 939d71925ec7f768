#include "Lumo_Interface/step/CP21Pool.h"

#include "Lumo_Interface/step/P21Prefault.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Blocks start small (most files are small) and double up to this size; a
// larger request gets a block of its own.
constexpr std::size_t kFirstBlock = 16u << 10;
constexpr std::size_t kLargestBlock = 4u << 20;
// Blocks from this size on are aligned to huge pages and mapped whole when
// taken: a pool that has come this far fills them. Writing fresh memory a
// small page at a time (a fault for each) was most of a large file's parse;
// huge pages mapped in one request cost a fraction of that (see
// PrefaultForWrite). Smaller blocks stay plain: most files are small, and a
// huge page would hold far more than they use.
constexpr std::size_t kHugeBlock = 2u << 20;

static_assert(alignof(SP21Value) <= alignof(std::max_align_t) && alignof(SP21Typed) <= alignof(std::max_align_t));

std::byte* NewBlock(std::size_t size)
{
    void* block = nullptr;
    if (size >= kHugeBlock) {
        const std::size_t rounded = (size + kHugeBlock - 1) & ~(kHugeBlock - 1);
        block = std::aligned_alloc(kHugeBlock, rounded);
        if (block) {
            AdviseHugePages(block, size);
            PrefaultForWrite(block, size);
        }
    } else {
        block = std::malloc(size);
    }
    if (!block)
        throw std::bad_alloc();
    return static_cast<std::byte*>(block);
}

} // namespace

void CP21Pool::SBlockFree::operator()(std::byte* block) const
{
    std::free(block);
}

CP21Pool::CP21Pool() : m_blockSize(kFirstBlock) {}

CP21Pool::~CP21Pool() = default;

void* CP21Pool::Allocate(std::size_t bytes)
{
    bytes = (bytes + 7) & ~std::size_t{7};
    if (static_cast<std::size_t>(m_end - m_next) < bytes) {
        const std::size_t size = std::max(bytes, m_blockSize);
        m_blocks.reserve(m_blocks.size() + 1);
        m_blocks.emplace_back(NewBlock(size));
        m_held += size;
        if (size == m_blockSize) {
            m_next = m_blocks.back().get();
            m_end = m_next + size;
            m_blockSize = std::min(m_blockSize * 2, kLargestBlock);
        } else {
            // A block of its own: the current block keeps its free room.
            return m_blocks.back().get();
        }
    }
    void* at = m_next;
    m_next += bytes;
    return at;
}

std::span<SP21Value> CP21Pool::TakeValues(std::span<SP21Value> values)
{
    if (values.empty())
        return {};
    auto* at = static_cast<SP21Value*>(Allocate(values.size() * sizeof(SP21Value)));
    std::uninitialized_move(values.begin(), values.end(), at);
    return {at, values.size()};
}

SP21Typed& CP21Pool::NewTyped(const std::string& name, SP21Values parameters)
{
    return *::new (Allocate(sizeof(SP21Typed))) SP21Typed(name, parameters);
}
