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

// Sorts the finite points' records by key. The top byte of the key splits
// them into up to 256 slabs; one pass over the list writes each record
// straight into its slab, every slab front to back, and the slabs are then
// sorted on their own (sortSlab(first, count, shift of the top byte)), in
// the cache (an in-place sort of the whole array would swap records across
// all of it, a cache miss each). When the top byte holds x bits only
// (xShift: the bit position of the x field; xOf: a point's x relative to
// the lowest cell), the count pass divides only x.
template <class KeyOf, class XOf, class Make, class E, class SortSlab>
void SortBySlabs(const CVertex* pts, std::size_t n, int bits, int xShift, const KeyOf& keyOf, const XOf& xOf,
                 const Make& make, E* out, const SortSlab& sortSlab)
{
    const int shift = kest::RadixTopShift(bits);
    std::array<std::size_t, 257> start{};
    if (shift >= xShift) {
        for (std::size_t i = 0; i < n; ++i)
            if (IsFinitePoint(pts[i]))
                ++start[std::size_t(xOf(pts[i]) >> (shift - xShift)) + 1];
    } else {
        for (std::size_t i = 0; i < n; ++i)
            if (IsFinitePoint(pts[i]))
                ++start[std::size_t(keyOf(pts[i]) >> shift) + 1];
    }
    for (std::size_t b = 0; b < 256; ++b)
        start[b + 1] += start[b];
    std::array<std::size_t, 256> front;
    std::copy_n(start.begin(), 256, front.begin());
    for (std::size_t i = 0; i < n; ++i)
        if (IsFinitePoint(pts[i])) {
            const auto key = keyOf(pts[i]);
            ::new (static_cast<void*>(&out[front[std::size_t(key >> shift)]++])) E(make(key, i));
        }
    for (std::size_t b = 0; b < 256; ++b)
        sortSlab(out + start[b], start[b + 1] - start[b], shift);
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

int PointCellGrid::Packing::Bits() const
{
    return shiftX + int(std::bit_width(maxX));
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
    m_size = size;
    // The cell of a coordinate grows with it, so the bounds' cells bound all.
    m_packing = Packing(CellOf(b.lo, size), CellOf(b.hi, size));
    if (m_packing.fits)
        SortPacked(pts, n, size);
    else
        SortWide(pts, n, size);
}

PointCellGrid::Cell PointCellGrid::CellAt(std::size_t k) const
{
    return m_packing.fits ? m_packing.Unpack(m_entries[k].Key()) : m_packing.Unpack(m_wideEntries[k].Key());
}

void PointCellGrid::SortPacked(const CVertex* pts, std::size_t n, double size)
{
    m_entries = kest::ScratchBuffer<Entry>(m_count);
    const auto keyOf = [this, size](const CVertex& p) { return m_packing.Pack<uint64_t>(CellOf(p, size)); };
    const auto xOf = [this, size](const CVertex& p) {
        return uint64_t(CellCoordinate(p.x, size)) - uint64_t(m_packing.lo.x);
    };
    const auto make = [](uint64_t key, std::size_t i) {
        return Entry{static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(i)};
    };
    const auto key = [](const Entry& e) { return e.Key(); };
    const auto less = [](const Entry& l, const Entry& r) {
        return l.Key() != r.Key() ? l.Key() < r.Key() : l.index < r.index;
    };
    const auto byIndex = [](Entry* first, std::size_t count) {
        std::sort(first, first + count, [](const Entry& l, const Entry& r) { return l.index < r.index; });
    };
    const auto sortSlab = [&](Entry* first, std::size_t count, int shift) {
        kest::RadixSortInPlace(first, count, kest::RadixNextShift(shift), key, less, byIndex);
    };
    SortBySlabs(pts, n, m_packing.Bits(), m_packing.shiftX, keyOf, xOf, make, m_entries.data(), sortSlab);
}

void PointCellGrid::SortWide(const CVertex* pts, std::size_t n, double size)
{
    m_wideEntries = kest::ScratchBuffer<WideEntry>(m_count);
    const auto keyOf = [this, size](const CVertex& p) { return m_packing.Pack<WideKey>(CellOf(p, size)); };
    const auto xOf = [this, size](const CVertex& p) {
        return uint64_t(CellCoordinate(p.x, size)) - uint64_t(m_packing.lo.x);
    };
    const auto make = [](WideKey key, std::size_t i) {
        const uint64_t low = uint64_t(key), high = uint64_t(key >> 64);
        return WideEntry{uint32_t(low), uint32_t(low >> 32), uint32_t(i), uint32_t(high), uint32_t(high >> 32)};
    };
    // Within a slab by the rest of the high word, within equal high words
    // by the low one, then by the indices.
    const auto less = [](const WideEntry& l, const WideEntry& r) {
        if (l.High() != r.High())
            return l.High() < r.High();
        return l.Low() != r.Low() ? l.Low() < r.Low() : l.index < r.index;
    };
    const auto byIndex = [](WideEntry* first, std::size_t count) {
        std::sort(first, first + count, [](const WideEntry& l, const WideEntry& r) { return l.index < r.index; });
    };
    const auto low = [](const WideEntry& e) { return e.Low(); };
    const auto high = [](const WideEntry& e) { return e.High(); };
    const auto byLow = [&](WideEntry* first, std::size_t count) {
        kest::RadixSortInPlace(first, count, kest::RadixTopShift(64), low, less, byIndex);
    };
    const auto sortSlab = [&](WideEntry* first, std::size_t count, int shift) {
        // The top digit holds every bit of the high word when it starts
        // below it.
        if (shift >= 64)
            kest::RadixSortInPlace(first, count, kest::RadixNextShift(shift - 64), high, less, byLow);
        else
            kest::RadixSortInPlace(first, count, kest::RadixNextShift(shift), low, less, byIndex);
    };
    SortBySlabs(pts, n, m_packing.Bits(), m_packing.shiftX, keyOf, xOf, make, m_wideEntries.data(),
                sortSlab);
}
