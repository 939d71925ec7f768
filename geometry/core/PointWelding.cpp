#include "geometry/core/PointWelding.h"

#include "geometry/core/NaNOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

double ReferenceDistance(const CVertex& p)
{
    return p.SortKey(4, kZeroVector);
}

struct Cell {
    int64_t x, y, z;
    auto operator<=>(const Cell&) const = default;
};

Cell operator+(const Cell& c, const Cell& d) { return Cell{c.x + d.x, c.y + d.y, c.z + d.z}; }

// The finite points bucketed into cubic cells at least tol wide, the cells in
// lexicographic (x, y, z) order. Two points closer than tol lie in the same
// or in neighbouring cells, and every neighbour of a cell lies in one of a
// few runs of consecutive cells, so the whole search walks the lists in
// order instead of looking cells up one by one.
class CellLists {
public:
    CellLists(const CVertex* pts, std::size_t n, double tol)
    {
        double extent = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            if (pts[i].IsFinite())
                extent = std::max({extent, std::fabs(pts[i].x), std::fabs(pts[i].y), std::fabs(pts[i].z)});
        // Never so small that a cell index overflows.
        double size = std::max(tol, extent * 0x1p-40);
        if (!(size > 0.0))
            size = 1.0;
        const auto cellOf = [size](const CVertex& p) {
            return Cell{static_cast<int64_t>(std::floor(p.x / size)), static_cast<int64_t>(std::floor(p.y / size)),
                        static_cast<int64_t>(std::floor(p.z / size))};
        };

        std::size_t finite = 0;
        Cell lo{}, hi{};
        for (std::size_t i = 0; i < n; ++i) {
            if (!pts[i].IsFinite())
                continue;
            const Cell c = cellOf(pts[i]);
            lo = finite == 0 ? c : Cell{std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
            hi = finite == 0 ? c : Cell{std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
            ++finite;
        }
        const CellPacking packing(lo, hi);
        if (finite >= kRadixFrom && packing.Fits())
            SortPacked(pts, n, finite, cellOf, packing);
        else
            SortCells(pts, n, finite, cellOf);
        m_starts.push_back(static_cast<uint32_t>(finite));
    }

    // Calls f(p, q) once for every unordered pair of points in one cell or in
    // two neighbouring cells.
    template <class F>
    void ForNeighbourPairs(F&& f) const
    {
        // The neighbours after a cell in the cell order: runs of up to three
        // consecutive cells (z - 1 .. z + 1) in four columns, and z + 1 in
        // its own column. Adding an offset keeps the order, so one cursor per
        // run only ever moves forward.
        static constexpr Cell kRunStart[5] = {{0, 0, 1}, {0, 1, -1}, {1, -1, -1}, {1, 0, -1}, {1, 1, -1}};
        static constexpr Cell kRunEnd[5] = {{0, 0, 1}, {0, 1, 1}, {1, -1, 1}, {1, 0, 1}, {1, 1, 1}};
        std::size_t cursor[5] = {0, 0, 0, 0, 0};
        const std::size_t cells = m_cells.size();
        for (std::size_t c = 0; c < cells; ++c) {
            const uint32_t b = m_starts[c], e = m_starts[c + 1];
            for (uint32_t i = b; i < e; ++i)
                for (uint32_t j = i + 1; j < e; ++j)
                    f(m_points[i], m_points[j]);
            for (int r = 0; r < 5; ++r) {
                const Cell lo = m_cells[c] + kRunStart[r], hi = m_cells[c] + kRunEnd[r];
                std::size_t& k = cursor[r];
                while (k < cells && m_cells[k] < lo)
                    ++k;
                for (std::size_t d = k; d < cells && m_cells[d] <= hi; ++d)
                    for (uint32_t i = b; i < e; ++i)
                        for (uint32_t j = m_starts[d]; j < m_starts[d + 1]; ++j)
                            f(m_points[i], m_points[j]);
            }
        }
    }

private:
    // Cells packed into one 64-bit number, x above y above z, when their
    // spread allows (it does for any mesh of sensible extent): the number
    // order is the cell order.
    struct CellPacking {
        Cell lo;
        int bx, by, bz;

        CellPacking(const Cell& low, const Cell& high) : lo(low)
        {
            const auto bits = [](int64_t a, int64_t b) { return int(std::bit_width(uint64_t(b) - uint64_t(a))); };
            bx = bits(low.x, high.x);
            by = bits(low.y, high.y);
            bz = bits(low.z, high.z);
        }
        bool Fits() const { return bx + by + bz <= 64 && bx < 64 && by < 64 && bz < 64; }
        int Bits() const { return bx + by + bz; }
        uint64_t Pack(const Cell& c) const
        {
            return (((uint64_t(c.x - lo.x) << by) | uint64_t(c.y - lo.y)) << bz) | uint64_t(c.z - lo.z);
        }
        Cell Unpack(uint64_t key) const
        {
            const uint64_t maskY = (uint64_t(1) << by) - 1, maskZ = (uint64_t(1) << bz) - 1;
            const uint64_t x = by + bz < 64 ? key >> (by + bz) : 0;  // a shift by 64 is undefined
            return Cell{lo.x + int64_t(x), lo.y + int64_t((key >> bz) & maskY), lo.z + int64_t(key & maskZ)};
        }
    };

    struct Keyed {
        uint64_t key;
        uint32_t index;
    };

    // Radix-sorts the packed cells with their point indices (stable, so the
    // points of a cell keep their index order); no copy of the cells is made,
    // which for a million points saves a hundred megabytes of fresh memory.
    template <class CellOf>
    void SortPacked(const CVertex* pts, std::size_t n, std::size_t finite, const CellOf& cellOf,
                    const CellPacking& packing)
    {
        std::vector<Keyed> keyed;
        keyed.reserve(finite);
        for (std::size_t i = 0; i < n; ++i)
            if (pts[i].IsFinite())
                keyed.push_back(Keyed{packing.Pack(cellOf(pts[i])), static_cast<uint32_t>(i)});
        RadixSort(keyed, packing.Bits());
        m_points.resize(finite);
        for (std::size_t k = 0; k < finite; ++k) {
            m_points[k] = keyed[k].index;
            if (k == 0 || keyed[k].key != keyed[k - 1].key) {
                m_cells.push_back(packing.Unpack(keyed[k].key));
                m_starts.push_back(static_cast<uint32_t>(k));
            }
        }
    }

    // The same by comparing whole cells, for few points or a huge spread.
    template <class CellOf>
    void SortCells(const CVertex* pts, std::size_t n, std::size_t finite, const CellOf& cellOf)
    {
        struct Entry {
            Cell cell;
            uint32_t index;
        };
        std::vector<Entry> entries;
        entries.reserve(finite);
        for (std::size_t i = 0; i < n; ++i)
            if (pts[i].IsFinite())
                entries.push_back(Entry{cellOf(pts[i]), static_cast<uint32_t>(i)});
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.cell != b.cell ? a.cell < b.cell : a.index < b.index;
        });
        m_points.resize(finite);
        for (std::size_t k = 0; k < finite; ++k) {
            m_points[k] = entries[k].index;
            if (k == 0 || entries[k].cell != entries[k - 1].cell) {
                m_cells.push_back(entries[k].cell);
                m_starts.push_back(static_cast<uint32_t>(k));
            }
        }
    }

    // Below this many points a comparison sort is as quick as the counting passes.
    static constexpr std::size_t kRadixFrom = 1 << 14;

    // Stable LSD radix sort on the low `bits` bits of the key, 16 bits a pass.
    static void RadixSort(std::vector<Keyed>& v, int bits)
    {
        constexpr int kDigit = 16;
        constexpr std::size_t kBuckets = std::size_t(1) << kDigit;
        std::vector<Keyed> tmp(v.size());
        std::vector<uint32_t> count(kBuckets);
        for (int shift = 0; shift < bits; shift += kDigit) {
            std::fill(count.begin(), count.end(), 0u);
            for (const Keyed& e : v)
                ++count[(e.key >> shift) & (kBuckets - 1)];
            uint32_t sum = 0;
            for (uint32_t& c : count) {
                const uint32_t here = c;
                c = sum;
                sum += here;
            }
            for (const Keyed& e : v)
                tmp[count[(e.key >> shift) & (kBuckets - 1)]++] = e;
            v.swap(tmp);
        }
    }

    std::vector<uint32_t> m_points;  // point indices, cell by cell
    std::vector<Cell> m_cells;       // the occupied cells in order
    std::vector<uint32_t> m_starts;  // first entry of each cell in m_points, then the end
};

struct MergeCandidate {
    double squaredDistance;
    int32_t weight;
    int32_t a;
    int32_t b;
};

void CompressPaths(int32_t* map, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        int32_t r = map[i];
        while (map[r] != r)
            r = map[r];
        int32_t j = static_cast<int32_t>(i);
        while (map[j] != r) {
            const int32_t next = map[j];
            map[j] = r;
            j = next;
        }
    }
}

} // namespace

bool CompareKeyIndexPairs(const KeyIndexPair& a, const KeyIndexPair& b)
{
    return AscendingNaNLast(a.key, b.key);
}

bool KeyThenIndex(const KeyIndexPair& a, const KeyIndexPair& b)
{
    if (CompareKeyIndexPairs(a, b))
        return true;
    if (CompareKeyIndexPairs(b, a))
        return false;
    return a.index < b.index;
}

std::vector<KeyIndexPair> SortByReferenceDistance(const std::vector<CVertex>& points)
{
    std::vector<KeyIndexPair> pairs(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        pairs[i] = KeyIndexPair{ReferenceDistance(points[i]), static_cast<int32_t>(i)};
    std::sort(pairs.begin(), pairs.end(), KeyThenIndex);
    return pairs;
}

namespace kest::weld {

int MergePoints(const CVertex* pts, std::size_t n, double tol, int32_t* map)
{
    if (n == 0)
        return 0;
    for (std::size_t i = 0; i < n; ++i)
        map[i] = static_cast<int32_t>(i);

    // The key order decides which point wins: a point is compared with the
    // points after it in (key, index) order, and exact duplicates join the
    // first of them. It is needed only pair by pair, so no global sort.
    std::vector<double> key(n);
    for (std::size_t i = 0; i < n; ++i)
        key[i] = ReferenceDistance(pts[i]);
    const auto before = [&](int32_t a, int32_t b) {
        return KeyThenIndex(KeyIndexPair{key[std::size_t(a)], a}, KeyIndexPair{key[std::size_t(b)], b});
    };

    const double tol2 = tol * tol;
    const double window = std::isfinite(tol) ? std::max(tol, 0.0) : 0.0;
    const CellLists cells(pts, n, window);

    // Pairs within the tolerance, each once, ordered so that the first point
    // comes first in the key order.
    struct Near {
        int32_t d, f;
        double h;
    };
    std::vector<Near> near;
    near.reserve(n / 4 + 1);
    cells.ForNeighbourPairs([&](uint32_t p, uint32_t q) {
        int32_t d = static_cast<int32_t>(p), f = static_cast<int32_t>(q);
        if (before(f, d))
            std::swap(d, f);
        if (!(key[std::size_t(f)] - key[std::size_t(d)] <= window))
            return;
        const double h = SquaredDistance(pts[d], pts[f]);
        if (h < tol2 || h == 0.0)
            near.push_back(Near{d, f, h});
    });

    // Exact duplicates: each group joins its first point in the key order.
    std::vector<int32_t> root(n);
    for (std::size_t i = 0; i < n; ++i)
        root[i] = static_cast<int32_t>(i);
    const auto find = [&](int32_t a) {
        while (root[std::size_t(a)] != a)
            a = root[std::size_t(a)] = root[std::size_t(root[std::size_t(a)])];
        return a;
    };
    for (const Near& p : near) {
        if (p.h != 0.0)
            continue;
        int32_t a = find(p.d), b = find(p.f);
        if (a == b)
            continue;
        if (before(b, a))
            std::swap(a, b);
        root[std::size_t(b)] = a;
    }
    for (std::size_t i = 0; i < n; ++i)
        map[i] = find(static_cast<int32_t>(i));

    // A near pair is a candidate when, at the moment its first point d comes
    // up in the key order, d is still its own representative and so is f:
    // f's group has not come up yet, or f leads it.
    std::vector<MergeCandidate> candidates;
    candidates.reserve(n / 10 + 1);
    for (const Near& p : near) {
        if (p.h == 0.0 || map[p.d] != p.d)
            continue;
        const int32_t g = map[p.f];
        if (g == p.d || (g != p.f && !before(p.d, g)))
            continue;
        candidates.push_back(MergeCandidate{p.h, 0, std::min(p.d, p.f), std::max(p.d, p.f)});
    }
    std::vector<Near>().swap(near);

    if (!candidates.empty()) {
        for (MergeCandidate& c : candidates) {
            c.a = map[c.a];
            c.b = map[c.b];
        }
        std::vector<int32_t> weight(n, 0);
        for (std::size_t i = 0; i < n; ++i)
            if (map[i] != static_cast<int32_t>(i))
                ++weight[map[i]];
        for (const MergeCandidate& c : candidates) {
            ++weight[c.a];
            ++weight[c.b];
        }
        for (MergeCandidate& c : candidates) {
            if (weight[c.a] < weight[c.b])
                std::swap(c.a, c.b);
            c.weight = weight[c.b];
        }
        std::sort(candidates.begin(), candidates.end(), [](const MergeCandidate& l, const MergeCandidate& r) {
            if (l.weight != r.weight)
                return l.weight < r.weight;
            if (l.squaredDistance != r.squaredDistance)
                return l.squaredDistance < r.squaredDistance;
            if (l.a != r.a)
                return l.a < r.a;
            return l.b < r.b;
        });
        for (const MergeCandidate& c : candidates)
            if (c.a != c.b && map[c.a] == c.a && map[c.b] == c.b)
                map[c.b] = c.a;
        CompressPaths(map, n);
    }

    int merged = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (map[i] != static_cast<int32_t>(i))
            ++merged;
    return merged;
}

} // namespace kest::weld

int BuildPointMergeMap(const std::vector<CVertex>& points, double tol, std::vector<uint32_t>& map)
{
    if (points.empty())
        return 0;
    std::vector<int32_t> work(points.size());
    const int merged = kest::weld::MergePoints(points.data(), points.size(), tol, work.data());
    map.assign(work.begin(), work.end());
    return merged;
}
