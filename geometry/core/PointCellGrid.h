#pragma once
// The finite points of a list bucketed into cubic cells of one size.
//
// The points are sorted by cell, cells in lexicographic (x, y, z) order and
// the points of a cell in index order. Two points closer than the cell size
// lie in the same or in touching cells, and the touching cells after a cell
// lie in a few runs of consecutive cells, so the walk over all touching
// cells needs no lookups: one cursor per run only moves forward. The grid
// keeps twelve bytes per point and no copy of the coordinates.

#include "geometry/core/CVertex.h"
#include "geometry/core/ScratchBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PointCellGrid {
public:
    // Cells at least minSize wide (and never so small that a cell index
    // overflows). Points with a non-finite coordinate are left out.
    PointCellGrid(const CVertex* points, std::size_t n, double minSize);

    // Number of finite points; they sit at positions 0 .. PointCount() - 1.
    std::size_t PointCount() const { return m_count; }
    // The index in the list of the point at a position.
    uint32_t Index(std::size_t k) const { return m_entries[k].index; }

    // Calls f(b, e, b, e, true) for the positions b .. e - 1 of every cell,
    // and f(b, e, rb, re, false) for each run rb .. re - 1 of the points of
    // the touching cells after it, so every pair of touching cells comes up
    // once.
    template <class F>
    void ForTouchingCells(F&& f) const;

private:
    struct Cell {
        int64_t x, y, z;
        auto operator<=>(const Cell&) const = default;
    };
    // Cells relative to the lowest one, packed into one 64-bit number, x
    // above y above z, when their spread allows (it does for any mesh of
    // sensible extent): the number order is the cell order.
    struct Packing {
        Cell lo;
        uint64_t maxX, maxY, maxZ;  // largest relative coordinate per axis
        int shiftX, shiftY;         // bit positions of the x and y fields
        bool fits;

        Packing(const Cell& low, const Cell& high);
        uint64_t Pack(uint64_t x, uint64_t y, uint64_t z) const;
        uint64_t Pack(const Cell& c) const;
        int Bits() const;
    };
    // A point's packed cell, split so that the record takes twelve bytes.
    struct Entry {
        uint32_t low, high, index;
        uint64_t Key() const { return uint64_t(high) << 32 | low; }
    };

    static Cell CellOf(const CVertex& p, double size);
    void SortPacked(const CVertex* points, std::size_t n, double size);
    void SortWide(const CVertex* points, std::size_t n, double size);

    template <class KeyAt, class Run, class F>
    void WalkRuns(const KeyAt& keyAt, const Run& runOf, F&& f) const;

    std::size_t m_count = 0;
    Packing m_packing{Cell{}, Cell{}};
    kest::ScratchBuffer<Entry> m_entries;  // the points in cell order
    std::vector<Cell> m_wideCells;         // their cells when they do not pack
};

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
    static constexpr int kDx[5] = {0, 0, 1, 1, 1}, kDy[5] = {0, 1, -1, 0, 1};
    if (m_wideCells.empty()) {
        const Packing& p = m_packing;
        const uint64_t maskY = (uint64_t(1) << (p.shiftX - p.shiftY)) - 1, maskZ = (uint64_t(1) << p.shiftY) - 1;
        const auto run = [&p, maskY, maskZ](uint64_t key, int r, uint64_t& lo, uint64_t& hi) {
            // p.shiftX is 64 only when every cell has x = 0.
            const uint64_t x = p.shiftX < 64 ? key >> p.shiftX : 0, y = (key >> p.shiftY) & maskY, z = key & maskZ;
            if (r == 0) {
                if (z >= p.maxZ)
                    return false;
                lo = hi = key + 1;
                return true;
            }
            const uint64_t nx = x + uint64_t(kDx[r]), ny = y + uint64_t(int64_t(kDy[r]));
            if (nx > p.maxX || ny > p.maxY)  // also catches y - 1 below 0
                return false;
            lo = p.Pack(nx, ny, z > 0 ? z - 1 : 0);
            hi = p.Pack(nx, ny, z < p.maxZ ? z + 1 : z);
            return true;
        };
        WalkRuns([this](std::size_t k) { return m_entries[k].Key(); }, run, f);
    } else {
        const auto run = [](const Cell& c, int r, Cell& lo, Cell& hi) {
            lo = Cell{c.x + kDx[r], c.y + kDy[r], r == 0 ? c.z + 1 : c.z - 1};
            hi = Cell{lo.x, lo.y, c.z + 1};
            return true;
        };
        WalkRuns([this](std::size_t k) { return m_wideCells[k]; }, run, f);
    }
}
