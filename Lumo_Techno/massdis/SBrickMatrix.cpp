/*
 * Provides the storage and geometry of the brick matrix and the sums read from it. Allocation
 * comes first and clears everything, Setup then derives axes, origins and widths from the stored
 * bounds and count, and only after the bricks are filled do SectionArea and Volume mean anything.
 * Large arrays come from page-mapped blocks, whose sizes are rounded the same way when mapped and
 * unmapped.
 */
#include "Lumo_Techno/massdis/SBrickMatrix.h"

#include "geometry/core/CVertex.h"
#include "geometry/core/ScratchBuffer.h"
#include "geometry/surfaces/SectionParams.h"

#include <omp.h>
#include <sys/mman.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t RoundUpToHugePages(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* AllocateLargeBlock(std::size_t bytes)
{
    // The upper limit keeps the rounding to whole huge pages from overflowing.
    if (bytes == 0 || bytes > std::size_t(-1) / 2)
        throw std::bad_alloc();
    return kest::MapHugeBlock(RoundUpToHugePages(bytes));
}

void FreeLargeBlock(void* block, std::size_t bytes) noexcept
{
    if (block)
        munmap(block, RoundUpToHugePages(bytes));
}

void ReleaseLargeBlockPages(void* block, std::size_t from, std::size_t bytes) noexcept
{
    // Both ends round up, so a page still partly in use stays. For from = 3 MB and bytes = 9 MB,
    // the range from 4 MB to 10 MB is given back.
    const std::size_t start = RoundUpToHugePages(from), end = RoundUpToHugePages(bytes);
    if (block && start < end)
        madvise(static_cast<char*>(block) + start, end - start, MADV_DONTNEED);
}

AxisCode ThirdAxis(AxisCode a, AxisCode b)
{
    // Axis indices run from 0 to 2 and sum to 3, while codes are one higher. X and Z give 4 - 0 -
    // 2 = 2, the code of Y.
    return 4 - AxisOfCode(a) - AxisOfCode(b);
}

AxisCode NextAxis(AxisCode a)
{
    return AxisOfCode(a) == 2 ? kAxisPosX : AxisOfCode(a) + 2;
}

double BoxMin(const BoundingBox& box, AxisCode axis)
{
    switch (AxisOfCode(axis)) {
    case 0: return box.xmin;
    case 1: return box.ymin;
    case 2: return box.zmin;
    default: return 0.0;
    }
}

double BoxMax(const BoundingBox& box, AxisCode axis)
{
    switch (AxisOfCode(axis)) {
    case 0: return box.xmax;
    case 1: return box.ymax;
    case 2: return box.zmax;
    default: return 0.0;
    }
}

void SBrickMatrix::AllocateForFilling(const BoundingBox& box, unsigned count)
{
    Release();
    *this = SBrickMatrix();
    bounds = box;
    n = count;
    static_assert(std::is_trivially_copyable_v<SBrick> && std::is_trivially_destructible_v<SBrick>,
                  "bricks are created without construction and written afterwards");
    // The allocator skips construction, so the bricks hold no start values until the caller writes
    // them.
    bricks.resize(std::size_t(count) * count);
}

void SBrickMatrix::Allocate(const BoundingBox& box, unsigned count)
{
    AllocateForFilling(box, count);
    const long total = long(bricks.size());
#pragma omp parallel for schedule(static)
    for (long k = 0; k < total; ++k)
        bricks[std::size_t(k)] = SBrick();
}

void SBrickMatrix::Setup(const SectionParams& set)
{
    mainAxis = DominantAxisCode(set.cutDirection);
    heightAxis = DominantAxisCode(set.upDirection);
    thirdAxis = ThirdAxis(mainAxis, heightAxis);
    mainOrigin = BoxMin(bounds, mainAxis);
    thirdOrigin = BoxMin(bounds, thirdAxis);
    heightOrigin = BoxMin(bounds, heightAxis);
    // Avoids a division by zero for a matrix without bricks.
    const double count = n > 0 ? double(n) : 1.0;
    mainWidth = (BoxMax(bounds, mainAxis) - mainOrigin) / count;
    thirdWidth = (BoxMax(bounds, thirdAxis) - thirdOrigin) / count;
    diagonal = std::sqrt(mainWidth * mainWidth + thirdWidth * thirdWidth);
}

double SBrickMatrix::SectionArea(unsigned mainIndex) const
{
    if (bricks.empty() || mainIndex >= n)
        return 0.0;
    double sum = 0.0;
    for (unsigned t = 0; t < n; ++t)
        sum += Thickness(At(t, mainIndex));
    // With a width of 0.5 and thicknesses 2, 3 and 0 the area is 2.5.
    return thirdWidth * sum;
}

double SBrickMatrix::Volume() const
{
    double sum = 0.0;
    for (const SBrick& b : bricks)
        sum += Thickness(b);
    return mainWidth * thirdWidth * sum;
}

void SBrickMatrix::ClearBounds()
{
    for (SBrick& b : bricks)
        b.lo = b.hi = 0.0;
}

void SBrickMatrix::Release()
{
    // Swapping with an empty vector frees the memory, which clear() would keep as capacity.
    decltype(bricks)().swap(bricks);
    std::vector<int>().swap(workList);
    workCount = 0;
}
