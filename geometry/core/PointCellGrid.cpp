#include "geometry/core/PointCellGrid.h"

#include "geometry/core/RadixSortInPlace.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <new>
#include <utility>

namespace {

struct Bounds {
    std::size_t finite = 0;
    CVertex lo, hi;
};

Bounds FiniteBounds(const CVertex* pts, std::size_t n)
{
    Bounds b;
    for (std::size_t i = 0; i < n; ++i) {
        const CVertex& p = pts[i];
        if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
            continue;
        if (b.finite++ == 0) {
            b.lo = b.hi = p;
            continue;
        }
        b.lo = CVertex(std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z));
        b.hi = CVertex(std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z));
    }
    return b;
}

// floor(v / size) for |v / size| below 2^62 (the cell size sees to that),
// without the library call.
int64_t CellCoordinate(double v, double size)
{
    const double q = v / size;
    const int64_t t = static_cast<int64_t>(q);
    return t - int64_t(q < double(t));
}

bool IsFinitePoint(const CVertex& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

PointCellGrid::Packing::Packing(const Cell& low, const Cell& high) : lo(low)
{
    maxX = uint64_t(high.x) - uint64_t(low.x);
    maxY = uint64_t(high.y) - uint64_t(low.y);
    maxZ = uint64_t(high.z) - uint64_t(low.z);
    const int bx = int(std::bit_width(maxX)), by = int(std::bit_width(maxY)), bz = int(std::bit_width(maxZ));
    fits = bx + by + bz <= 64 && bx < 64 && by < 64 && bz < 64;
    shiftY = bz;
    shiftX = by + bz;
}

uint64_t PointCellGrid::Packing::Pack(uint64_t x, uint64_t y, uint64_t z) const
{
    return (shiftX < 64 ? x << shiftX : 0) | (y << shiftY) | z;
}

int PointCellGrid::Packing::Bits() const
{
    return shiftX + int(std::bit_width(maxX));
}

uint64_t PointCellGrid::Packing::Pack(const Cell& c) const
{
    return Pack(uint64_t(c.x) - uint64_t(lo.x), uint64_t(c.y) - uint64_t(lo.y), uint64_t(c.z) - uint64_t(lo.z));
}

PointCellGrid::Cell PointCellGrid::CellOf(const CVertex& p, double size)
{
    return Cell{CellCoordinate(p.x, size), CellCoordinate(p.y, size), CellCoordinate(p.z, size)};
}

PointCellGrid::PointCellGrid(const CVertex* pts, std::size_t n, double minSize)
{
    const Bounds b = FiniteBounds(pts, n);
    m_count = b.finite;
    if (m_count == 0)
        return;
    const double extent = std::max({std::fabs(b.lo.x), std::fabs(b.lo.y), std::fabs(b.lo.z), std::fabs(b.hi.x),
                                    std::fabs(b.hi.y), std::fabs(b.hi.z)});
    double size = std::max(minSize, extent * 0x1p-40);
    if (!(size > 0.0))
        size = 1.0;
    // The cell of a coordinate grows with it, so the bounds' cells bound all.
    m_packing = Packing(CellOf(b.lo, size), CellOf(b.hi, size));
    if (m_packing.fits)
        SortPacked(pts, n, size);
    else
        SortWide(pts, n, size);
}

void PointCellGrid::SortPacked(const CVertex* pts, std::size_t n, double size)
{
    // The top byte of the key splits the points into up to 256 slabs; one
    // pass over the list writes each record straight into its slab, every
    // slab front to back. The slabs are then sorted on their own, in the
    // cache.
    const int shift = kest::RadixTopShift(m_packing.Bits());
    std::array<std::size_t, 257> start{};
    for (std::size_t i = 0; i < n; ++i)
        if (IsFinitePoint(pts[i]))
            ++start[(m_packing.Pack(CellOf(pts[i], size)) >> shift) + 1];
    for (std::size_t b = 0; b < 256; ++b)
        start[b + 1] += start[b];
    std::array<std::size_t, 256> front;
    std::copy_n(start.begin(), 256, front.begin());
    m_entries = kest::ScratchBuffer<Entry>(m_count);
    for (std::size_t i = 0; i < n; ++i)
        if (IsFinitePoint(pts[i])) {
            const uint64_t key = m_packing.Pack(CellOf(pts[i], size));
            ::new (static_cast<void*>(&m_entries[front[key >> shift]++]))
                Entry{static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(i)};
        }

    const auto key = [](const Entry& e) { return e.Key(); };
    const auto less = [](const Entry& l, const Entry& r) {
        return l.Key() != r.Key() ? l.Key() < r.Key() : l.index < r.index;
    };
    const auto byIndex = [](Entry* first, std::size_t count) {
        std::sort(first, first + count, [](const Entry& l, const Entry& r) { return l.index < r.index; });
    };
    for (std::size_t b = 0; b < 256; ++b)
        kest::RadixSortInPlace(m_entries.data() + start[b], start[b + 1] - start[b], kest::RadixNextShift(shift), key,
                               less, byIndex);
}

void PointCellGrid::SortWide(const CVertex* pts, std::size_t n, double size)
{
    struct WideEntry {
        Cell cell;
        uint32_t index;
    };
    std::vector<WideEntry> entries;
    entries.reserve(m_count);
    for (std::size_t i = 0; i < n; ++i)
        if (IsFinitePoint(pts[i]))
            entries.push_back(WideEntry{CellOf(pts[i], size), static_cast<uint32_t>(i)});
    std::sort(entries.begin(), entries.end(), [](const WideEntry& a, const WideEntry& b) {
        return a.cell != b.cell ? a.cell < b.cell : a.index < b.index;
    });
    m_entries = kest::ScratchBuffer<Entry>(m_count);
    m_wideCells.resize(m_count);
    for (std::size_t k = 0; k < m_count; ++k) {
        ::new (static_cast<void*>(&m_entries[k])) Entry{0, 0, entries[k].index};
        m_wideCells[k] = entries[k].cell;
    }
}
