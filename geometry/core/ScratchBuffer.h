#pragma once
// Uninitialised work arrays for the large linear passes (point welding).
//
// A fresh allocation faults on the first write to each page; on virtual
// machines a fault costs tens of microseconds, so for a million points the
// faults of fresh arrays would outweigh the work. Large blocks are therefore
// mapped in huge pages.

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace kest {

// Storage for at least `bytes` bytes; bytes becomes the size obtained, to be
// passed back to FreeScratch. Throws std::bad_alloc when no memory is left.
void* AllocateScratch(std::size_t& bytes);
void FreeScratch(void* data, std::size_t bytes) noexcept;
// The size AllocateScratch obtains for a request of `bytes`.
std::size_t ScratchBytes(std::size_t bytes) noexcept;
// A block of `bytes` (whole huge pages) on a huge-page boundary, mapped on
// its own and asked into huge pages; munmap gives it back. Throws
// std::bad_alloc when no memory is left.
void* MapHugeBlock(std::size_t bytes);

// Allocator of vectors that their owner writes after sizing them: new
// elements are left as the memory gives them (the owner may write them on
// as many threads as it likes), and large arrays are scratch blocks in huge
// pages. A table of a million triangles sized and zeroed on one thread took
// 8,000 faults there, a tenth of a second on a virtual machine.
template <class T>
struct ScratchAllocator {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "scratch values are never constructed or destroyed");
    using value_type = T;

    ScratchAllocator() = default;
    template <class U>
    ScratchAllocator(const ScratchAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        std::size_t bytes = count * sizeof(T);
        return static_cast<T*>(AllocateScratch(bytes));
    }
    void deallocate(T* p, std::size_t count) noexcept { FreeScratch(p, ScratchBytes(count * sizeof(T))); }
    template <class U>
    void construct(U*) noexcept
    {
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ScratchAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Asks for huge pages over the whole 2 MiB runs inside [begin, begin + bytes)
// of a large block not yet written; only advice, a refusal changes nothing.
void AdviseHugePages(void* begin, std::size_t bytes) noexcept;

// Maps the whole pages inside [begin, begin + bytes) for writing in one
// request, ahead of the writes; contents are left as they are. A page left
// to its first write costs a fault of its own, and on virtual machines a
// fault is an exit to the host: one request for a run of pages costs a
// fraction of that. Only advice, as above.
void PrefaultForWrite(void* begin, std::size_t bytes) noexcept;

// Room in the list for `room` items, its first `mapped` slots mapped ahead
// for writing and, for a list of several huge pages, the whole room asked
// into huge pages: for a list about to be filled on fresh memory, where
// each page left to its first write would fault on its own. Past the room
// the list takes a huge page more, so that only its part before the first
// boundary stays in small pages.
template <class T>
void ReserveMapped(std::vector<T>& list, std::size_t room, std::size_t mapped)
{
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    // Beyond what a list can hold is no memory either (reserve would say
    // length_error, which the callers' out-of-memory handling misses).
    if (room > list.max_size() - kHugePage / sizeof(T) - 1)
        throw std::bad_alloc();
    if (room * sizeof(T) >= 2 * kHugePage) {
        list.reserve(room + kHugePage / sizeof(T) + 1);
        kest::AdviseHugePages(list.data(), list.capacity() * sizeof(T));
    } else {
        list.reserve(room);
    }
    kest::PrefaultForWrite(list.data(), std::min(mapped, room) * sizeof(T));
}

template <class T>
void ReserveMapped(std::vector<T>& list, std::size_t room)
{
    ReserveMapped(list, room, room);
}

template <class T>
class ScratchBuffer {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "scratch values are never constructed or destroyed");

public:
    ScratchBuffer() = default;
    explicit ScratchBuffer(std::size_t n) : m_size(n)
    {
        if (n > 0) {
            m_bytes = Bytes(n);
            m_data = static_cast<T*>(AllocateScratch(m_bytes));
        }
    }
    ScratchBuffer(ScratchBuffer&& other) noexcept { Swap(other); }
    ScratchBuffer& operator=(ScratchBuffer&& other) noexcept
    {
        ScratchBuffer(std::move(other)).Swap(*this);
        return *this;
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    ~ScratchBuffer() { FreeScratch(m_data, m_bytes); }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }

    void Swap(ScratchBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_bytes, other.m_bytes);
    }

private:
    static std::size_t Bytes(std::size_t n);

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_bytes = 0;  // as obtained, at least m_size * sizeof(T)
};

template <class T>
std::size_t ScratchBuffer<T>::Bytes(std::size_t n)
{
    if (n > std::size_t(-1) / sizeof(T))
        throw std::bad_alloc();
    return n * sizeof(T);
}

} // namespace kest
