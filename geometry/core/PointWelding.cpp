#include "geometry/core/PointWelding.h"

#include "geometry/core/NaNOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

double ReferenceDistance(const CVertex& p)
{
    return p.SortKey(4, kZeroVector);
}

struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell&) const = default;
};

struct CellHash {
    std::size_t operator()(const Cell& c) const noexcept
    {
        uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(c.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// Points bucketed into cubic cells: the points of one cell are a contiguous
// range of `order`.
class CellGrid {
public:
    CellGrid(const CVertex* pts, std::size_t n, double tol)
    {
        double extent = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            if (pts[i].IsFinite())
                extent = std::max({extent, std::fabs(pts[i].x), std::fabs(pts[i].y), std::fabs(pts[i].z)});
        // Cells at least the tolerance wide, so two points within tol lie in
        // neighbouring cells; never so small that a cell index overflows.
        m_size = std::max(tol, extent * 0x1p-40);
        if (!(m_size > 0.0))
            m_size = 1.0;

        m_cells.resize(n);
        std::vector<uint32_t> finite;
        finite.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (!pts[i].IsFinite())
                continue;
            m_cells[i] = CellOf(pts[i]);
            finite.push_back(static_cast<uint32_t>(i));
        }
        CellHash hash;
        std::sort(finite.begin(), finite.end(), [&](uint32_t a, uint32_t b) {
            const Cell& ca = m_cells[a];
            const Cell& cb = m_cells[b];
            const std::size_t ha = hash(ca), hb = hash(cb);
            if (ha != hb)
                return ha < hb;
            if (ca.x != cb.x)
                return ca.x < cb.x;
            if (ca.y != cb.y)
                return ca.y < cb.y;
            if (ca.z != cb.z)
                return ca.z < cb.z;
            return a < b;
        });
        m_order = std::move(finite);
        m_ranges.reserve(m_order.size());
        for (std::size_t k = 0; k < m_order.size();) {
            std::size_t e = k + 1;
            while (e < m_order.size() && m_cells[m_order[e]] == m_cells[m_order[k]])
                ++e;
            m_ranges.emplace(m_cells[m_order[k]], std::make_pair(static_cast<uint32_t>(k), static_cast<uint32_t>(e)));
            k = e;
        }
    }

    const Cell& CellOfIndex(std::size_t i) const { return m_cells[i]; }

    // Calls f(index) for every point in the 27 cells around c.
    template <class F>
    void ForNeighbours(const Cell& c, F&& f) const
    {
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    auto it = m_ranges.find(Cell{c.x + dx, c.y + dy, c.z + dz});
                    if (it == m_ranges.end())
                        continue;
                    for (uint32_t k = it->second.first; k < it->second.second; ++k)
                        f(m_order[k]);
                }
    }

private:
    Cell CellOf(const CVertex& p) const
    {
        return Cell{static_cast<int64_t>(std::floor(p.x / m_size)), static_cast<int64_t>(std::floor(p.y / m_size)),
                    static_cast<int64_t>(std::floor(p.z / m_size))};
    }

    double m_size = 1.0;
    std::vector<Cell> m_cells;
    std::vector<uint32_t> m_order;
    std::unordered_map<Cell, std::pair<uint32_t, uint32_t>, CellHash> m_ranges;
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

    // Rank of every point in the key order: a point is only compared with
    // points after it, and exact duplicates join the first of them.
    std::vector<KeyIndexPair> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = KeyIndexPair{ReferenceDistance(pts[i]), static_cast<int32_t>(i)};
    std::sort(sorted.begin(), sorted.end(), KeyThenIndex);
    std::vector<uint32_t> rank(n);
    for (std::size_t s = 0; s < n; ++s)
        rank[sorted[s].index] = static_cast<uint32_t>(s);

    const double tol2 = tol * tol;
    const double window = std::isfinite(tol) ? std::max(tol, 0.0) : 0.0;
    CellGrid grid(pts, n, window);

    std::vector<MergeCandidate> candidates;
    candidates.reserve(n / 10 + 1);
    for (std::size_t s = 0; s < n; ++s) {
        const int32_t d = sorted[s].index;
        if (map[d] != d || !pts[d].IsFinite())
            continue;
        const double keyD = sorted[s].key;
        grid.ForNeighbours(grid.CellOfIndex(d), [&](uint32_t fi) {
            const int32_t f = static_cast<int32_t>(fi);
            if (rank[f] <= s || map[f] != f)
                return;
            if (!(sorted[rank[f]].key - keyD <= window))
                return;
            const double h = SquaredDistance(pts[d], pts[f]);
            if (h == 0.0)
                map[f] = d;
            else if (h < tol2)
                candidates.push_back(MergeCandidate{h, 0, std::min(d, f), std::max(d, f)});
        });
    }
    CompressPaths(map, n);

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
