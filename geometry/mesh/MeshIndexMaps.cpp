/*
 * Works out index relations between mesh points without moving any of them: which indices
 * triangles use, and which near-equal points share a representative. The clustering sorts points
 * by their distance to a fixed reference, then repeats a pairing sweep until nothing merges. One
 * record per point carries its state, partner and pairing count from sweep to sweep, and the
 * partner links are followed at the end to build the map.
 */
#include "geometry/mesh/MeshIndexMaps.h"

#include "geometry/mesh/CTripel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

int CountReferencedVertices(const std::vector<CTripel>& triangles)
{
    int largest = -1;
    for (const CTripel& t : triangles)
        for (const int v : t.vertexIndex)
            largest = std::max(largest, v);
    if (largest < 0)
        return 0;
    // One flag per index up to the largest: triangles (0, 1, 2) and (2, 1, 7) need 8 flags and
    // count 4 vertices. Negative indices are skipped.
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
    // Pairings last for one pass, while merged points stay at -1 and the counts keep adding up.
    for (ClusterRecord& r : rec)
        if (r.state == 1)
            r.state = 0;
    for (std::size_t s = 0; s < sorted.size(); ++s) {
        const int i = sorted[s].index;
        ClusterRecord& ri = rec[static_cast<std::size_t>(i)];
        if (ri.state == -1)
            continue;
        // A point already paired in this pass takes a new partner only if that one is nearer than
        // its present one.
        double h = ri.state == 1 ? ri.distance : kNormalMergeTolerance;
        int best = -1;
        // Keys of two points differ by no more than their distance, so once the gap reaches h no
        // later point can be nearer. The window narrows as h shrinks.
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
        // The former partner of a re-paired point still refers to it. If A pairs with B at 5e-5
        // and B then with C at 2e-5, the counts are 1, 2, 1, and both A and C merge into B below.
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
        // The partner was merged away earlier in this loop; this point stays standing and may pair
        // again in the next pass.
        if (rj.state == -1)
            continue;
        // The point with fewer pairings gives way; on a tie the lower index stays.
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
        // With 4 merged into 2 and 2 into 0, map[4] becomes 0, a point that maps to itself, as
        // CompactPointsByMap requires.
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
