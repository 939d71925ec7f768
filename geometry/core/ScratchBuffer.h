#pragma once
// Uninitialised work arrays for the large linear passes (point welding).
//
// A big fresh allocation is mapped page by page as it is first written, one
// fault per page; on virtual machines a fault costs tens of microseconds, so
// for a million points the faults alone outweigh the work. Large buffers are
// therefore mapped whole in one call; small ones come from the heap.

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace kest {

// Storage for `bytes` bytes; `mapped` tells FreeScratch how it was obtained.
// Throws std::bad_alloc when no memory is left.
void* AllocateScratch(std::size_t bytes, bool& mapped);
void FreeScratch(void* data, std::size_t bytes, bool mapped) noexcept;

template <class T>
class ScratchBuffer {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "scratch values are never constructed or destroyed");

public:
    ScratchBuffer() = default;
    explicit ScratchBuffer(std::size_t n) : m_size(n)
    {
        if (n > 0)
            m_data = static_cast<T*>(AllocateScratch(Bytes(n), m_mapped));
    }
    ScratchBuffer(ScratchBuffer&& other) noexcept { Swap(other); }
    ScratchBuffer& operator=(ScratchBuffer&& other) noexcept
    {
        ScratchBuffer(std::move(other)).Swap(*this);
        return *this;
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    ~ScratchBuffer() { FreeScratch(m_data, m_size * sizeof(T), m_mapped); }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }

    void Swap(ScratchBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_mapped, other.m_mapped);
    }

private:
    static std::size_t Bytes(std::size_t n);

    T* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

template <class T>
std::size_t ScratchBuffer<T>::Bytes(std::size_t n)
{
    if (n > std::size_t(-1) / sizeof(T))
        throw std::bad_alloc();
    return n * sizeof(T);
}

// A list that only grows and is read front to back, in scratch chunks: no
// copy on growth, and no more memory than a chunk beyond what it holds.
template <class T>
class ScratchList {
public:
    void push_back(const T& value)
    {
        if (m_chunks.empty() || m_used == m_chunks.back().size()) {
            const std::size_t capacity = m_chunks.empty() ? kFirstChunk : std::min(2 * m_chunks.back().size(), kLargestChunk);
            m_chunks.emplace_back(capacity);
            m_used = 0;
        }
        ::new (static_cast<void*>(m_chunks.back().data() + m_used++)) T(value);
        ++m_size;
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    template <class F>
    void ForEach(F&& f)
    {
        for (std::size_t c = 0; c < m_chunks.size(); ++c) {
            const std::size_t used = c + 1 == m_chunks.size() ? m_used : m_chunks[c].size();
            for (std::size_t i = 0; i < used; ++i)
                f(m_chunks[c][i]);
        }
    }

private:
    static constexpr std::size_t kFirstChunk = 1024;
    static constexpr std::size_t kLargestChunk = std::size_t(1) << 16;

    std::vector<ScratchBuffer<T>> m_chunks;
    std::size_t m_used = 0;
    std::size_t m_size = 0;
};

} // namespace kest
