#include "geometry/mesh/MeshIndexMaps.h"

#include "geometry/mesh/CTripel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>

int CountReferencedVertices(const std::vector<CTripel>& triangles)
{
    int largest = -1;
    for (const CTripel& t : triangles)
        for (const int v : t.vertexIndex)
            largest = std::max(largest, v);
    if (largest < 0)
        return 0;
    std::vector<char> used(static_cast<std::size_t>(largest) + 1, 0);
    int count = 0;
    for (const CTripel& t : triangles)
        for (const int v : t.vertexIndex)
            if (v >= 0 && !used[static_cast<std::size_t>(v)]) {
                used[static_cast<std::size_t>(v)] = 1;
                ++count;
            }
    return count;
}

std::vector<KeyIndexPair> SortPointsByReferenceDistance(const std::vector<CVertex>& points)
{
    return SortByReferenceDistance(points);
}

namespace {

struct SCellKey {
    std::int64_t x, y, z;
    bool operator==(const SCellKey&) const = default;
};

struct SCellKeyHash {
    std::size_t operator()(const SCellKey& c) const noexcept
    {
        std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(c.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// Cell index of a coordinate, and the neighbour cell its tolerance ball may
// reach (-1 or +1 by the half of the cell it lies in).
std::int64_t CellOf(double value, double size, int& towards)
{
    const double scaled = value / size;
    const double cell = std::floor(scaled);
    towards = scaled - cell < 0.5 ? -1 : 1;
    return static_cast<std::int64_t>(cell);
}

} // namespace

int WeldPointsByCells(const std::vector<CVertex>& points, double tolerance, std::vector<std::uint32_t>& map)
{
    const std::size_t n = points.size();
    map.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        map[i] = static_cast<std::uint32_t>(i);
    if (n == 0)
        return 0;
    double extent = 0.0;
    for (const CVertex& p : points)
        if (p.IsFinite())
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    // Cells twice the tolerance wide (a ball of radius tol meets at most two
    // cells per axis), never so small that a cell index overflows.
    const double tol = std::isfinite(tolerance) && tolerance > 0.0 ? tolerance : 0.0;
    double size = std::max(2.0 * tol, extent * 0x1p-40);
    if (!(size > 0.0))
        size = 1.0;
    const double tol2 = tol * tol;

    // Representatives per cell as linked lists through `next`.
    std::unordered_map<SCellKey, std::int32_t, SCellKeyHash> head;
    head.reserve(n);
    std::vector<std::int32_t> next(n, -1);
    int merged = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const CVertex& p = points[i];
        if (!p.IsFinite())
            continue;
        int tx, ty, tz;
        const SCellKey home{CellOf(p.x, size, tx), CellOf(p.y, size, ty), CellOf(p.z, size, tz)};
        std::int32_t found = -1;
        for (int k = 0; k < 8 && found < 0; ++k) {
            const SCellKey cell{home.x + ((k & 1) ? tx : 0), home.y + ((k & 2) ? ty : 0), home.z + ((k & 4) ? tz : 0)};
            const auto it = head.find(cell);
            if (it == head.end())
                continue;
            for (std::int32_t r = it->second; r >= 0; r = next[static_cast<std::size_t>(r)]) {
                const double d2 = SquaredDistance(points[static_cast<std::size_t>(r)], p);
                if (d2 == 0.0 || d2 < tol2) {
                    found = r;
                    break;
                }
            }
        }
        if (found >= 0) {
            map[i] = static_cast<std::uint32_t>(found);
            ++merged;
            continue;
        }
        const auto slot = head.try_emplace(home, -1).first;
        next[i] = slot->second;
        slot->second = static_cast<std::int32_t>(i);
    }
    return merged;
}

namespace {

struct ClusterRecord {
    double distance = DBL_MAX;
    int state = 0;  // 1 paired in this pass, -1 merged away
    int partner = 0;
    int count = 0;
};

constexpr double kNormalMergeTolerance = 1e-4;

// One sweep over the sorted keys pairing every point with its nearest
// partner ahead of it; returns whether anything merged.
bool ClusterPass(const std::vector<CVektor>& points, const std::vector<KeyIndexPair>& sorted,
                 std::vector<ClusterRecord>& rec)
{
    for (ClusterRecord& r : rec)
        if (r.state == 1)
            r.state = 0;
    for (std::size_t s = 0; s < sorted.size(); ++s) {
        const int i = sorted[s].index;
        ClusterRecord& ri = rec[static_cast<std::size_t>(i)];
        if (ri.state == -1)
            continue;
        double h = ri.state == 1 ? ri.distance : kNormalMergeTolerance;
        int best = -1;
        for (std::size_t a = s + 1; a < sorted.size() && sorted[a].key - sorted[s].key < h; ++a) {
            const int j = sorted[a].index;
            if (rec[static_cast<std::size_t>(j)].state == -1)
                continue;
            const double d2 = SquaredDistance(points[static_cast<std::size_t>(i)], points[static_cast<std::size_t>(j)]);
            if (d2 < 1e-8 && std::sqrt(d2) < h) {
                best = j;
                h = std::sqrt(d2);
            }
        }
        if (best < 0)
            continue;
        ClusterRecord& rj = rec[static_cast<std::size_t>(best)];
        ri = ClusterRecord{h, 1, best, ri.count + 1};
        rj = ClusterRecord{h, 1, i, rj.count + 1};
    }
    bool merged = false;
    for (std::size_t i = 0; i < rec.size(); ++i) {
        ClusterRecord& ri = rec[i];
        if (ri.state != 1)
            continue;
        const auto j = static_cast<std::size_t>(ri.partner);
        ClusterRecord& rj = rec[j];
        if (rj.state == -1)
            continue;
        if (ri.count < rj.count || (ri.count == rj.count && j < i)) {
            ri.state = -1;
            ri.partner = static_cast<int>(j);
        } else {
            rj.state = -1;
            rj.partner = static_cast<int>(i);
        }
        merged = true;
    }
    return merged;
}

} // namespace

int ClusterNearPoints(const std::vector<CVektor>& points, std::vector<int>& map)
{
    const std::size_t n = points.size();
    std::vector<ClusterRecord> rec(n);
    for (std::size_t i = 0; i < n; ++i)
        rec[i].partner = static_cast<int>(i);
    const std::vector<KeyIndexPair> sorted = SortByReferenceDistance(std::vector<CVertex>(points.begin(), points.end()));
    // Every merging pass retires at least one point, so n passes bound it.
    for (std::size_t pass = 0; pass <= n && ClusterPass(points, sorted, rec); ++pass) {
    }
    map.assign(n, 0);
    int mapped = 0;
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t r = k;
        // Partner chains end at a point still standing; the bound guards a
        // chain that would close on itself.
        for (std::size_t steps = 0; rec[r].state == -1 && steps < n; ++steps)
            r = static_cast<std::size_t>(rec[r].partner);
        map[k] = static_cast<int>(r);
        if (r != k)
            ++mapped;
    }
    return mapped;
}

int LargestIndex(const std::vector<CTripel>& triangles, std::array<int, 3> CTripel::*triple)
{
    int largest = -1;
    for (const CTripel& t : triangles)
        for (const int i : t.*triple)
            largest = std::max(largest, i);
    return largest;
}
