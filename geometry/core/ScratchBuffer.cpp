#include "geometry/core/ScratchBuffer.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace kest {

namespace {

// Below this the heap serves: its memory is mostly mapped already, and a
// mapping call would cost more than the few faults it saves.
constexpr std::size_t kMapFrom = std::size_t(1) << 20;

} // namespace

void* AllocateScratch(std::size_t bytes, bool& mapped)
{
    mapped = false;
    if (bytes >= kMapFrom) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p != MAP_FAILED) {
            mapped = true;
            return p;
        }
    }
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes))
        return p;
    throw std::bad_alloc();
}

void FreeScratch(void* data, std::size_t bytes, bool mapped) noexcept
{
    if (data == nullptr)
        return;
    if (mapped)
        munmap(data, bytes);
    else
        std::free(data);
}

} // namespace kest
