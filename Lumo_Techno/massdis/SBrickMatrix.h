#pragma once
// The brick matrix: the volume model from which the mass-distribution curves
// of CAD geometry are read. n x n columns (bricks) over the part's bounding
// box, across the main axis and the third axis; each brick holds the mean
// lower and upper material boundary along the remaining axis, the height
// axis, over its area.
//
// A matrix lives for one derivation: GenBrickMatCPU builds and fills it,
// the reading code reads it, Release frees it (about 134 MB at 2048 x 2048).

#include "geometry/core/AxisCode.h"
#include "geometry/core/BoundingBox.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

struct SectionParams;

// Blocks of at least kLargeBlockBytes straight from the system: aligned to
// 2 MB and backed by huge pages where the system offers them, so that the
// first touch of a matrix costs a few faults instead of one per 4 KB page
// (on some virtual machines each fault costs tens of microseconds) and its
// strided writes miss the TLB less. A new block reads as zeros.
constexpr std::size_t kLargeBlockBytes = std::size_t(4) << 20;
// Throws std::bad_alloc when the system has no room.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes) noexcept;
// Gives the pages of bytes [from, bytes) of a large block of `bytes` back
// to the system (from rounded up to whole huge pages); the block stays
// whole, reading zeros there, and is freed as before.
void ReleaseLargeBlockPages(void* block, std::size_t from, std::size_t bytes) noexcept;

// Allocator whose vectors leave new elements as the memory gives them, for
// element types that need no construction (trivially copyable and
// destructible): the owner writes them afterwards, on as many threads as it
// likes, so the pages of a large array are not all first touched by one.
// Large arrays are large blocks (above).
template <class T>
struct SUninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = SUninitialisedAllocator<U>;
    };
    SUninitialisedAllocator() = default;
    template <class U>
    SUninitialisedAllocator(const SUninitialisedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        if (IsLarge(count))
            return static_cast<T*>(AllocateLargeBlock(count * sizeof(T)));
        return std::allocator<T>::allocate(count);
    }
    void deallocate(T* p, std::size_t count) noexcept
    {
        if (IsLarge(count))
            FreeLargeBlock(p, count * sizeof(T));
        else
            std::allocator<T>::deallocate(p, count);
    }
    template <class U>
    void construct(U*) noexcept
    {
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        std::allocator_traits<std::allocator<T>>::construct(*this, p, std::forward<Args>(args)...);
    }

private:
    static bool IsLarge(std::size_t count) { return count >= kLargeBlockBytes / sizeof(T); }
};

// Allocator whose arrays are large blocks whatever their size, constructed
// as std::allocator constructs them: for the per-plane arrays of a
// derivation (a few hundred kilobytes each) that the calling thread fills
// before the team starts, where a fault per fresh 4 KB page kept all the
// other threads waiting for milliseconds.
template <class T>
struct SLargeBlockAllocator {
    using value_type = T;
    SLargeBlockAllocator() = default;
    template <class U>
    SLargeBlockAllocator(const SLargeBlockAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count)
    {
        if (count == 0)
            return nullptr;
        if (count > std::size_t(-1) / 2 / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateLargeBlock(count * sizeof(T)));
    }
    void deallocate(T* p, std::size_t count) noexcept { FreeLargeBlock(p, count * sizeof(T)); }
    template <class U>
    bool operator==(const SLargeBlockAllocator<U>&) const noexcept
    {
        return true;
    }
};

struct SBrick {
    int label = -1;      // analyses: spine sample, seed brick
    float value = -1.0f; // analyses: flowline or boundary distance
    double lo = 0.0;     // lower material boundary along the height axis
    double hi = 0.0;     // upper material boundary
    bool mark = false;   // analyses: visible sample, ridge
};

struct SBrickMatrix {
    static constexpr unsigned kDefaultCount = 2048;
    // Differences of the bounds below this count as no material.
    static constexpr double kMinThickness = 1e-6;

    AxisCode mainAxis = kAxisNone;
    AxisCode thirdAxis = kAxisNone;
    AxisCode heightAxis = kAxisNone;
    double mainWidth = 0.0;
    double thirdWidth = 0.0;
    double diagonal = 0.0;
    double mainOrigin = 0.0;
    double thirdOrigin = 0.0;
    double heightOrigin = 0.0;
    BoundingBox bounds;
    unsigned n = 0;
    // Brick (third t, main m) is element t * n + m. Allocate writes the start
    // values of new bricks in parallel.
    std::vector<SBrick, SUninitialisedAllocator<SBrick>> bricks;
    int workCount = 0;          // work list of the analyses, empty after filling
    std::vector<int> workList;

    // n x n bricks with their start values over the box; the axes and widths
    // are cleared. Throws std::bad_alloc when the memory is short.
    void Allocate(const BoundingBox& box, unsigned count);
    // n x n bricks as the memory gives them, for a filling pass that writes
    // every brick, start values included; otherwise as Allocate.
    void AllocateForFilling(const BoundingBox& box, unsigned count);
    // Axes, widths and origins from the set (main axis along its normal,
    // height axis along its second axis) and the bounds.
    void Setup(const SectionParams& set);
    // thirdWidth * sum over t of the thickness of brick (t, m); 0 without bricks.
    double SectionArea(unsigned mainIndex) const;
    // mainWidth * thirdWidth * the summed thickness of all bricks.
    double Volume() const;
    // lo and hi of every brick back to 0.
    void ClearBounds();
    void Release();

    SBrick& At(unsigned t, unsigned m) { return bricks[std::size_t(t) * n + m]; }
    const SBrick& At(unsigned t, unsigned m) const { return bricks[std::size_t(t) * n + m]; }
    // hi - lo, or 0 below kMinThickness.
    static double Thickness(const SBrick& b)
    {
        const double d = b.hi - b.lo;
        return d < kMinThickness ? 0.0 : d;
    }
};

// Axis helpers on unsigned axis codes 1 (X), 2 (Y), 3 (Z).
// The axis perpendicular to two different axes.
AxisCode ThirdAxis(AxisCode a, AxisCode b);
// The axis after a in the cycle X -> Y -> Z -> X.
AxisCode NextAxis(AxisCode a);
// Minimum and maximum of the box along an axis.
double BoxMin(const BoundingBox& box, AxisCode axis);
double BoxMax(const BoundingBox& box, AxisCode axis);
