#include "geometry/core/ScratchBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace kest {

namespace {

// Blocks from this size on are mapped on their own in huge pages; smaller
// ones come from the heap, whose memory is mostly touched already.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t to)
{
    if (bytes > std::size_t(-1) - to)
        throw std::bad_alloc();
    return (bytes + to - 1) & ~(to - 1);
}

// A block of whole huge pages on a huge-page boundary. The first write to a
// page faults; with huge pages that is one fault per 2 MB instead of 512,
// which on virtual machines (tens of microseconds a fault) is most of the
// cost of a pass over fresh memory. Random accesses miss the address
// translation cache less, too.
void* MapHugeBlock(std::size_t bytes)
{
    const std::size_t span = bytes + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const std::size_t tail = start + span - (aligned + bytes); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);  // only advice: without it the block still works
#endif
    return block;
}

} // namespace

void* AllocateScratch(std::size_t& bytes)
{
    if (bytes >= kHugePage) {
        bytes = RoundUp(bytes, kHugePage);
        return MapHugeBlock(bytes);
    }
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes))
        return p;
    throw std::bad_alloc();
}

std::size_t ScratchBytes(std::size_t bytes) noexcept
{
    // A block that was obtained cannot round up past the largest size.
    return bytes >= kHugePage ? (bytes + kHugePage - 1) & ~(kHugePage - 1) : bytes;
}

void FreeScratch(void* data, std::size_t bytes) noexcept
{
    if (data == nullptr)
        return;
    if (bytes >= kHugePage)
        munmap(data, bytes);
    else
        std::free(data);
}

} // namespace kest
