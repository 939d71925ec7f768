#pragma once
// The finite points of a list bucketed into cubic cells of one size.
//
// The points are sorted by cell, cells in lexicographic (x, y, z) order and
// the points of a cell in index order. Two points closer than the cell size
// lie in the same or in touching cells, and the touching cells after a cell
// lie in a few runs of consecutive cells, so the walk over all touching
// cells needs no lookups: one cursor per run only moves forward. The grid
// keeps twelve bytes per point (twenty when the cells spread too far for a
// 64-bit key) and no copy of the coordinates.

#include "geometry/core/CVertex.h"
#include "geometry/core/ScratchBuffer.h"

#include <cstddef>
#include <cstdint>

class PointCellGrid {
public:
    // Cells at least minSize wide (and never so small that a cell index
    // overflows). Points with a non-finite coordinate are left out.
    PointCellGrid(const CVertex* points, std::size_t n, double minSize);

    // Number of finite points; they sit at positions 0 .. PointCount() - 1.
    std::size_t PointCount() const { return m_count; }
    // The index in the list of the point at a position.
    uint32_t Index(std::size_t k) const { return m_packing.fits ? m_entries[k].index : m_wideEntries[k].index; }

    // A cell: the point p lies in floor(p / CellSize()) on every axis.
    struct Cell {
        int64_t x, y, z;
        auto operator<=>(const Cell&) const = default;
    };
    // The cell width chosen (0 for a grid without points).
    double CellSize() const { return m_size; }
    // The cell of the point at a position.
    Cell CellAt(std::size_t k) const;

    // Calls f(b, e, b, e, true) for the positions b .. e - 1 of every cell,
    // and f(b, e, rb, re, false) for each run rb .. re - 1 of the points of
    // the touching cells after it, so every pair of touching cells comes up
    // once.
    template <class F>
    void ForTouchingCells(F&& f) const;

private:
    // Cell keys that do not fit 64 bits. Three cells always fit 128: the
    // cell size keeps every cell coordinate within 2^40 of 0, so each field
    // takes at most 42 bits.
    __extension__ typedef unsigned __int128 WideKey;

    // Cells relative to the lowest one, packed into one number, x above y
    // above z: the number order is the cell order. The number takes 64 bits
    // when the cells' spread allows (it does for most meshes at welding
    // tolerances), else 128.
    struct Packing {
        Cell lo;
        uint64_t maxX, maxY, maxZ;  // largest relative coordinate per axis
        int shiftX, shiftY;         // bit positions of the x and y fields
        bool fits;                  // into 64 bits

        Packing(const Cell& low, const Cell& high);
        template <class K>
        K Pack(uint64_t x, uint64_t y, uint64_t z) const;
        template <class K>
        K Pack(const Cell& c) const;
        template <class K>
        Cell Unpack(K key) const;
        template <class K>
        void Split(K key, uint64_t& x, uint64_t& y, uint64_t& z) const;
        int Bits() const;
        // The key range of run r (0 .. 4) of the touching cells after the
        // cell of key; false when it lies outside the cells' bounds.
        template <class K>
        bool Run(K key, int r, K& lo, K& hi) const;
    };
    // A point's packed cell, split so that the record takes twelve bytes
    // (twenty when the key is wide).
    struct Entry {
        uint32_t low, high, index;
        uint64_t Key() const { return uint64_t(high) << 32 | low; }
    };
    struct WideEntry {
        uint32_t low, high, index, top, topHigh;
        uint64_t Low() const { return uint64_t(high) << 32 | low; }
        uint64_t High() const { return uint64_t(topHigh) << 32 | top; }
        WideKey Key() const { return WideKey(High()) << 64 | Low(); }
    };

    static Cell CellOf(const CVertex& p, double size);
    void SortPacked(const CVertex* points, std::size_t n, double size);
    void SortWide(const CVertex* points, std::size_t n, double size);

    template <class KeyAt, class Run, class F>
    void WalkRuns(const KeyAt& keyAt, const Run& runOf, F&& f) const;

    std::size_t m_count = 0;
    double m_size = 0.0;
    Packing m_packing{Cell{}, Cell{}};
    kest::ScratchBuffer<Entry> m_entries;          // the points in cell order
    kest::ScratchBuffer<WideEntry> m_wideEntries;  // the same when the keys are wide
};

template <class K>
K PointCellGrid::Packing::Pack(uint64_t x, uint64_t y, uint64_t z) const
{
    // shiftX reaches the key's width only when every cell has x = 0.
    return (shiftX < int(8 * sizeof(K)) ? K(x) << shiftX : K(0)) | K(y) << shiftY | K(z);
}

template <class K>
K PointCellGrid::Packing::Pack(const Cell& c) const
{
    return Pack<K>(uint64_t(c.x) - uint64_t(lo.x), uint64_t(c.y) - uint64_t(lo.y), uint64_t(c.z) - uint64_t(lo.z));
}

template <class K>
void PointCellGrid::Packing::Split(K key, uint64_t& x, uint64_t& y, uint64_t& z) const
{
    x = shiftX < int(8 * sizeof(K)) ? uint64_t(key >> shiftX) : 0;
    y = uint64_t(key >> shiftY) & ((uint64_t(1) << (shiftX - shiftY)) - 1);
    z = uint64_t(key) & ((uint64_t(1) << shiftY) - 1);
}

template <class K>
PointCellGrid::Cell PointCellGrid::Packing::Unpack(K key) const
{
    uint64_t x, y, z;
    Split(key, x, y, z);
    return Cell{int64_t(uint64_t(lo.x) + x), int64_t(uint64_t(lo.y) + y), int64_t(uint64_t(lo.z) + z)};
}

template <class K>
bool PointCellGrid::Packing::Run(K key, int r, K& first, K& last) const
{
    static constexpr int kDx[5] = {0, 0, 1, 1, 1}, kDy[5] = {0, 1, -1, 0, 1};
    uint64_t x, y, z;
    Split(key, x, y, z);
    if (r == 0) {
        if (z >= maxZ)
            return false;
        first = last = key + 1;
        return true;
    }
    const uint64_t nx = x + uint64_t(kDx[r]), ny = y + uint64_t(int64_t(kDy[r]));
    if (nx > maxX || ny > maxY)  // also catches y - 1 below 0
        return false;
    first = Pack<K>(nx, ny, z > 0 ? z - 1 : 0);
    last = Pack<K>(nx, ny, z < maxZ ? z + 1 : z);
    return true;
}

// The neighbours after a cell in the cell order: runs of up to three
// consecutive cells (z - 1 .. z + 1) in four columns, and z + 1 in the
// cell's own column. The runs of later cells start later, so one cursor per
// run only ever moves forward.
template <class KeyAt, class Run, class F>
void PointCellGrid::WalkRuns(const KeyAt& keyAt, const Run& runOf, F&& f) const
{
    std::size_t cursor[5] = {0, 0, 0, 0, 0};
    const std::size_t count = m_count;
    for (std::size_t b = 0, e = 0; b < count; b = e) {
        const auto key = keyAt(b);
        for (e = b + 1; e < count && keyAt(e) == key; ++e) {
        }
        f(b, e, b, e, true);
        for (int r = 0; r < 5; ++r) {
            decltype(keyAt(0)) lo{}, hi{};
            if (!runOf(key, r, lo, hi))
                continue;
            std::size_t& k = cursor[r];
            while (k < count && keyAt(k) < lo)
                ++k;
            std::size_t j = k;
            while (j < count && !(hi < keyAt(j)))
                ++j;
            if (j > k)
                f(b, e, k, j, false);
        }
    }
}

template <class F>
void PointCellGrid::ForTouchingCells(F&& f) const
{
    const Packing& p = m_packing;
    if (p.fits)
        WalkRuns([this](std::size_t k) { return m_entries[k].Key(); },
                 [&p](uint64_t key, int r, uint64_t& lo, uint64_t& hi) { return p.Run(key, r, lo, hi); }, f);
    else
        WalkRuns([this](std::size_t k) { return m_wideEntries[k].Key(); },
                 [&p](WideKey key, int r, WideKey& lo, WideKey& hi) { return p.Run(key, r, lo, hi); }, f);
}
