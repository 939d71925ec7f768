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

// MADV_POPULATE_WRITE (Linux 5.14); older kernels refuse it, which is harmless.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

std::size_t RoundUp(std::size_t bytes, std::size_t to)
{
    if (bytes > std::size_t(-1) - to)
        throw std::bad_alloc();
    return (bytes + to - 1) & ~(to - 1);
}

} // namespace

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

void AdviseHugePages(void* begin, std::size_t bytes) noexcept
{
#ifdef MADV_HUGEPAGE
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t from = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    const std::uintptr_t to = (start + bytes) & ~std::uintptr_t(kHugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

void PrefaultForWrite(void* begin, std::size_t bytes) noexcept
{
    constexpr std::uintptr_t kPage = 4096;  // whole pages of any larger size are whole 4 KiB pages too
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t from = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t to = (start + bytes) & ~(kPage - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, kPopulateWrite);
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
