// Point matching, welding, compaction and coordinate snapping of point lists.
//
// Matching and welding never compare all pairs. The points are sorted once by
// a scalar key whose difference never exceeds the distance of two points (a
// projection on a unit direction, a distance from a fixed point); that order
// decides between equally near points. The search itself goes through a tree
// (matching) or a cell grid (welding), because a scan of the key window alone
// turns into a linear search per point wherever many points project alike:
// points off a curved sheet, a line across its box diagonal.

#include "geometry/core/CNearestPointIndex.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/DenseMatrix.h"
#include "geometry/core/Line3D.h"
#include "geometry/core/NaNOrder.h"
#include "geometry/core/PointWelding.h"
#include "geometry/core/RadixSortInPlace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The box diagonal of the points as a unit vector (left as it is when
// shorter than 1e-20).
CVektor UnitBoxDiagonal(const CVertexArray& points)
{
    const BoundingBox b = points.GetBoundingBox();
    return Normalized(CVektor(b.xmax - b.xmin, b.ymax - b.ymin, b.zmax - b.zmin));
}

// The index i of the smallest best distance, the first one on ties (a NaN
// distance never wins against the first entry).
int SmallestEntry(const std::vector<double>& best)
{
    int result = 0;
    for (std::size_t i = 1; i < best.size(); ++i)
        if (best[i] < best[static_cast<std::size_t>(result)])
            result = static_cast<int>(i);
    return result;
}


// Nearest-point search over the distinct finite points of a list, a k-d tree
// with small leaves. Identical points form one site that remembers the first
// and the last of their positions in the key order, so a cloud of duplicates
// costs one comparison, not one per copy.
class NearestSiteTree {
public:
    struct Hit {
        bool found = false;
        double squaredDistance = kInfinity;
        std::size_t rank = 0;
        std::size_t position = 0;  // in the key order
    };

    NearestSiteTree(const std::vector<CVertex>& points, const std::vector<KeyIndexPair>& sorted)
    {
        std::vector<Site> all;
        all.reserve(sorted.size());
        for (std::size_t pos = 0; pos < sorted.size(); ++pos) {
            const CVertex& p = points[static_cast<std::size_t>(sorted[pos].index)];
            if (p.IsFinite())
                all.push_back(Site{p, pos, pos});
        }
        std::sort(all.begin(), all.end(), [](const Site& a, const Site& b) {
            if (a.p.x != b.p.x)
                return a.p.x < b.p.x;
            if (a.p.y != b.p.y)
                return a.p.y < b.p.y;
            if (a.p.z != b.p.z)
                return a.p.z < b.p.z;
            return a.firstPosition < b.firstPosition;
        });
        m_sites.reserve(all.size());
        for (std::size_t k = 0; k < all.size();) {
            std::size_t e = k + 1;
            while (e < all.size() && all[e].p == all[k].p)
                ++e;
            m_sites.push_back(Site{all[k].p, all[k].firstPosition, all[e - 1].firstPosition});
            k = e;
        }
        if (!m_sites.empty())
            Build(0, m_sites.size());
    }

    // The nearest site to p; between equally near ones the one a scan of the
    // key order, starting at position start, reaches first.
    Hit Nearest(const CVertex& p, std::size_t start) const
    {
        Hit best;
        // A point without finite coordinates has no finite distance to any
        // site: nothing is nearer than nothing.
        if (!m_nodes.empty() && p.IsFinite())
            Search(0, p, start, best);
        return best;
    }

private:
    struct Site {
        CVertex p;
        std::size_t firstPosition;
        std::size_t lastPosition;
    };
    struct Node {
        std::size_t begin, end;  // the node's sites
        CVertex lo, hi;          // their box
        std::size_t lower = 0, upper = 0;
        bool leaf = true;
    };
    static constexpr std::size_t kLeafSize = 8;

    std::size_t Build(std::size_t begin, std::size_t end)
    {
        CVertex lo = m_sites[begin].p, hi = lo;
        for (std::size_t k = begin + 1; k < end; ++k)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], m_sites[k].p[a]);
                hi[a] = std::max(hi[a], m_sites[k].p[a]);
            }
        const std::size_t index = m_nodes.size();
        m_nodes.push_back(Node{begin, end, lo, hi});
        if (end - begin <= kLeafSize)
            return index;
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (hi[a] - lo[a] > hi[axis] - lo[axis])
                axis = a;
        const std::size_t mid = begin + (end - begin) / 2;
        std::nth_element(m_sites.begin() + static_cast<std::ptrdiff_t>(begin),
                         m_sites.begin() + static_cast<std::ptrdiff_t>(mid),
                         m_sites.begin() + static_cast<std::ptrdiff_t>(end),
                         [axis](const Site& a, const Site& b) { return a.p[axis] < b.p[axis]; });
        const std::size_t lower = Build(begin, mid);
        const std::size_t upper = Build(mid, end);
        Node& node = m_nodes[index];
        node.leaf = false;
        node.lower = lower;
        node.upper = upper;
        return index;
    }

    // Squared distance from p to the node's box, computed in the order of
    // SquaredDistance, so it never exceeds the computed distance of a site
    // inside the box.
    double BoxDistance(const Node& node, const CVertex& p) const
    {
        double g[3];
        for (int a = 0; a < 3; ++a)
            g[a] = p[a] < node.lo[a] ? node.lo[a] - p[a] : (p[a] > node.hi[a] ? p[a] - node.hi[a] : 0.0);
        return g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
    }

    // Scan rank of a site: positions start, start - 1, .. 0 come first, then
    // start + 1, start + 2, ..; the site's best position and its rank.
    static std::pair<std::size_t, std::size_t> Rank(const Site& s, std::size_t start)
    {
        if (s.firstPosition > start)
            return {s.firstPosition, s.firstPosition};
        if (s.lastPosition <= start)
            return {start - s.lastPosition, s.lastPosition};
        // Equal keys on both sides of the start: the start itself is one.
        return {0, start};
    }

    // Boxes are skipped only when strictly farther than the best site, so
    // an equally near site is still seen and the scan rank can decide.
    void Search(std::size_t index, const CVertex& p, std::size_t start, Hit& best) const
    {
        const Node& node = m_nodes[index];
        if (node.leaf) {
            for (std::size_t k = node.begin; k < node.end; ++k) {
                const double h = SquaredDistance(p, m_sites[k].p);
                if (h < best.squaredDistance || (best.found && h == best.squaredDistance)) {
                    const auto [rank, position] = Rank(m_sites[k], start);
                    if (h < best.squaredDistance || rank < best.rank)
                        best = Hit{true, h, rank, position};
                }
            }
            return;
        }
        std::size_t nearSide = node.lower, farSide = node.upper;
        double nearD = BoxDistance(m_nodes[nearSide], p), farD = BoxDistance(m_nodes[farSide], p);
        if (farD < nearD) {
            std::swap(nearSide, farSide);
            std::swap(nearD, farD);
        }
        if (!(nearD > best.squaredDistance))
            Search(nearSide, p, start, best);
        if (!(farD > best.squaredDistance))
            Search(farSide, p, start, best);
    }

    std::vector<Site> m_sites;
    std::vector<Node> m_nodes;
};

} // namespace

namespace {

// The order of AscendingNaNLast as unsigned integers: -0 and 0 alike, every
// NaN last and alike.
uint64_t OrderedBits(double key)
{
    if (std::isnan(key))
        return std::numeric_limits<uint64_t>::max();
    const uint64_t bits = std::bit_cast<uint64_t>(key == 0.0 ? 0.0 : key);
    return (bits >> 63) != 0 ? ~bits : bits | (uint64_t(1) << 63);
}

// Sorts as std::sort with KeyThenIndex would (with distinct indices the
// order is total, so the result is the same), by radix on the key's bits: a comparison sort of a
// large list costs several times more.
void SortKeyThenIndex(KeyIndexPair* pairs, std::size_t n)
{
    struct Entry {
        uint64_t key;
        int32_t index;
        uint32_t place; // in pairs
    };
    std::vector<Entry> entries(n);
    for (std::size_t i = 0; i < n; ++i)
        entries[i] = Entry{OrderedBits(pairs[i].key), pairs[i].index, uint32_t(i)};
    const auto less = [](const Entry& a, const Entry& b) {
        return a.key < b.key || (a.key == b.key && a.index < b.index);
    };
    kest::RadixSortInPlace(
        entries.data(), n, kest::RadixTopShift(64), [](const Entry& e) { return e.key; }, less,
        [](Entry* first, std::size_t count) {
            std::sort(first, first + count, [](const Entry& a, const Entry& b) { return a.index < b.index; });
        });
    const std::vector<KeyIndexPair> unsorted(pairs, pairs + n);
    for (std::size_t i = 0; i < n; ++i)
        pairs[i] = unsorted[entries[i].place];
}

// KeyThenIndex for keys that are not NaN.
bool NumberThenIndex(const KeyIndexPair& a, const KeyIndexPair& b)
{
    return a.key < b.key || (a.key == b.key && a.index < b.index);
}

constexpr std::size_t kMostRuns = 64;

// Three ascending runs a, b, c (bounds[0..3]) of the keys of a closed
// contour that starts part way up or down: c goes on where a starts, so c
// then a is one run, and a single pass merges it with b into `buffer`.
// c's last pair may be the contour's closing point, a repeat of a's first
// one that comes after it by index; swapping the two (when each still fits
// its new place) makes c then a ascending. False, and the pairs as they
// were, where c then a does not run on.
bool MergeThreeRunsRoundTheWrap(std::vector<KeyIndexPair>& pairs, std::vector<KeyIndexPair>& buffer,
                                const std::size_t (&bounds)[kMostRuns + 1])
{
    KeyIndexPair* const p = pairs.data();
    KeyIndexPair* const a = p + bounds[0];
    KeyIndexPair* const b = p + bounds[1];
    KeyIndexPair* const c = p + bounds[2];
    KeyIndexPair* const end = p + bounds[3];
    const std::size_t aSize = std::size_t(b - a), cSize = std::size_t(end - c);
    if (!NumberThenIndex(end[-1], a[0])) {
        if (aSize < 2 || cSize < 2 || !NumberThenIndex(end[-2], a[0]) || !NumberThenIndex(end[-1], a[1]))
            return false;
        std::swap(end[-1], a[0]);
    }
    // Pairs of b below a's first go with c, the rest with a.
    KeyIndexPair* const split = std::lower_bound(b, c, a[0], NumberThenIndex);
    KeyIndexPair* const out = std::merge(c, end, b, split, buffer.data(), NumberThenIndex);
    std::merge(a, b, split, c, out, NumberThenIndex);
    return true;
}

// Sorts by merging the monotone runs of the pairs (ascending, or strictly
// descending and turned round), buffer serving as work space: the points of
// plane sections come along their contours, so a few runs hold them all
// and the merge costs a few passes. False, with the same pairs but not yet
// sorted, when there are too many runs for that to pay.
bool SortByMergingRuns(std::vector<KeyIndexPair>& pairs, std::vector<KeyIndexPair>& buffer)
{
    const std::size_t n = pairs.size();
    std::size_t bounds[kMostRuns + 1];
    std::size_t runs = 0;
    bounds[0] = 0;
    for (std::size_t start = 0; start < n;) {
        if (runs == kMostRuns)
            return false;
        std::size_t end = start + 1;
        if (end < n && NumberThenIndex(pairs[end], pairs[start])) {
            while (end < n && NumberThenIndex(pairs[end], pairs[end - 1]))
                ++end;
            std::reverse(pairs.begin() + std::ptrdiff_t(start), pairs.begin() + std::ptrdiff_t(end));
        } else {
            while (end < n && !NumberThenIndex(pairs[end], pairs[end - 1]))
                ++end;
        }
        bounds[++runs] = end;
        start = end;
    }
    buffer.resize(n);
    if (runs == 3 && MergeThreeRunsRoundTheWrap(pairs, buffer, bounds)) {
        pairs.swap(buffer);
        return true;
    }
    while (runs > 1) {
        std::size_t merged = 0;
        for (std::size_t r = 0; r < runs; r += 2) {
            const auto first = pairs.begin() + std::ptrdiff_t(bounds[r]);
            const auto middle = pairs.begin() + std::ptrdiff_t(bounds[r + 1]);
            const std::size_t last = r + 2 <= runs ? bounds[r + 2] : bounds[r + 1];
            std::merge(first, middle, middle, pairs.begin() + std::ptrdiff_t(last),
                       buffer.begin() + std::ptrdiff_t(bounds[r]), NumberThenIndex);
            bounds[++merged] = last;
        }
        runs = merged;
        pairs.swap(buffer);
    }
    return true;
}

// Pairs by index; clusters of snapped values are mostly two or three.
void SortByIndex(KeyIndexPair* first, std::size_t count)
{
    const auto byIndex = [](const KeyIndexPair& a, const KeyIndexPair& b) { return a.index < b.index; };
    if (count > 16) {
        std::sort(first, first + count, byIndex);
        return;
    }
    for (std::size_t k = 1; k < count; ++k)
        for (std::size_t j = k; j > 0 && byIndex(first[j], first[j - 1]); --j)
            std::swap(first[j], first[j - 1]);
}

void RestoreKeyOrder(std::vector<KeyIndexPair>& sorted)
{
    // Snapping moves every value of a cluster to one of its values (or to
    // 0 beside 0), which keeps the keys ascending; only the runs that now
    // hold equal keys need their indices in order again.
    const std::size_t n = sorted.size();
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1;
        bool inOrder = true;
        while (end < n && !(sorted[end].key != sorted[start].key)) {
            inOrder = inOrder && sorted[end - 1].index < sorted[end].index;
            ++end;
        }
        if (end < n && AscendingNaNLast(sorted[end].key, sorted[start].key)) {
            std::sort(sorted.begin(), sorted.end(), KeyThenIndex);
            return;
        }
        if (!inOrder)
            std::sort(sorted.begin() + std::ptrdiff_t(start), sorted.begin() + std::ptrdiff_t(end),
                      [](const KeyIndexPair& a, const KeyIndexPair& b) { return a.index < b.index; });
        start = end;
    }
}

} // namespace

std::vector<KeyIndexPair> CVertexArray::SortedKeys(int mode, const CVektor& direction) const
{
    std::vector<KeyIndexPair> keys, buffer;
    SortedKeys(mode, keys, buffer, direction);
    return keys;
}

void CVertexArray::SortedKeys(int mode, std::vector<KeyIndexPair>& keys, std::vector<KeyIndexPair>& buffer,
                              const CVektor& direction) const
{
    CVektor dir = direction;
    if (mode == 7) {
        dir = UnitBoxDiagonal(*this);
        mode = 6;
    }
    keys.resize(m_points.size());
    bool anyNaN = false;
    if (mode >= 0 && mode <= 2) {
        // A coordinate as the key: read directly, the common case of the
        // plane sections' snapping.
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            keys[i] = KeyIndexPair{m_points[i][mode], static_cast<int32_t>(i)};
            anyNaN = anyNaN || std::isnan(keys[i].key);
        }
    } else {
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            keys[i] = KeyIndexPair{m_points[i].SortKey(mode, dir), static_cast<int32_t>(i)};
            anyNaN = anyNaN || std::isnan(keys[i].key);
        }
    }
    if (anyNaN || !SortByMergingRuns(keys, buffer))
        SortKeyThenIndex(keys.data(), keys.size());
}

struct CNearestPointIndex::SImpl {
    explicit SImpl(const CVertexArray& points)
        : m(points.size()),
          u(UnitBoxDiagonal(points)),
          sorted(points.SortedKeys(6, u)),
          tree(points.Points(), sorted)
    {
        // NaN keys sort last and are never greater than anything: the start
        // search looks only at the numbers before them.
        std::size_t finite = 0;
        while (finite < m && !std::isnan(sorted[finite].key))
            ++finite;
        searchEnd = m == 0 ? 0 : std::min(finite, m - 1);
    }

    std::size_t m;
    CVektor u;
    std::vector<KeyIndexPair> sorted;
    NearestSiteTree tree;
    std::size_t searchEnd = 0;
};

CNearestPointIndex::CNearestPointIndex(const CVertexArray& points) : m_impl(std::make_unique<SImpl>(points)) {}

CNearestPointIndex::~CNearestPointIndex() = default;

int CNearestPointIndex::Match(const CVertexArray& query, std::vector<int>& out) const
{
    const std::size_t n = query.size();
    if (n == 0)
        return -1;
    const SImpl& index = *m_impl;
    const std::size_t m = index.m;
    if (m == 0) {
        out.assign(n, -1);
        return -1;
    }
    const std::vector<KeyIndexPair>& sorted = index.sorted;
    const std::size_t searchEnd = index.searchEnd;
    out.resize(n);
    std::vector<double> bestDistance(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CVertex& p = query.Points()[i];
        const double o = Dot(p, index.u);
        // The start of the scan: the first of the entries 0 .. m - 2 with a
        // key greater than o, else m - 1. Equally near points are taken in
        // scan order: down from the start, then up beyond it.
        const auto it = std::upper_bound(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(searchEnd), o,
                                         [](double v, const KeyIndexPair& e) { return v < e.key; });
        const std::size_t start = it == sorted.begin() + static_cast<std::ptrdiff_t>(searchEnd)
                                      ? m - 1
                                      : static_cast<std::size_t>(it - sorted.begin());
        const NearestSiteTree::Hit hit = index.tree.Nearest(p, start);
        // No finite distance at all: the first point of other, as a scan
        // that never improves on its start value leaves it.
        out[i] = hit.found ? sorted[hit.position].index : 0;
        bestDistance[i] = hit.found ? hit.squaredDistance : kInfinity;
    }
    return SmallestEntry(bestDistance);
}

int CVertexArray::MatchNearestPoints(const CVertexArray& other, std::vector<int>& out) const
{
    if (m_points.empty())
        return -1;
    if (other.IsEmpty()) {
        out.assign(m_points.size(), -1);
        return -1;
    }
    return CNearestPointIndex(other).Match(*this, out);
}

int CVertexArray::MatchNearestPointsSampled(const CVertexArray& other, std::vector<int>& out) const
{
    const std::size_t n = m_points.size();
    if (n == 0)
        return -1;
    const std::size_t m = other.size();
    if (m == 0) {
        out.assign(n, -1);
        return -1;
    }
    const std::size_t stride = std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(double(m / 2))));
    const std::vector<CVertex>& q = other.m_points;

    out.resize(n);
    std::vector<double> bestDistance(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CVertex& p = m_points[i];
        std::size_t e = 0;
        double best2 = kInfinity;
        for (std::size_t k = 0; k < m; k += stride) {
            const double h = SquaredDistance(p, q[k]);
            if (h < best2) {
                best2 = h;
                e = k;
            }
        }
        std::size_t found = e;
        if (stride >= 2) {
            const std::size_t lo = e + 1 >= stride ? e + 1 - stride : 0;
            const std::size_t hi = std::min(e + stride, m);
            for (std::size_t k = lo; k < hi; ++k) {
                if (k == e)
                    continue;
                const double h = SquaredDistance(p, q[k]);
                if (h < best2) {
                    best2 = h;
                    found = k;
                }
            }
        }
        out[i] = static_cast<int>(found);
        bestDistance[i] = best2;
    }
    return SmallestEntry(bestDistance);
}

int CVertexArray::MergeClosePoints(std::vector<int>& map, double tol) const
{
    // One entry per point, so an empty list leaves no stale entries behind.
    map.resize(m_points.size());
    if (m_points.empty())
        return 0;
    static_assert(std::is_same_v<int, int32_t>, "the welding core writes the map as int32_t");
    return kest::weld::MergePoints(m_points.data(), m_points.size(), tol, map.data());
}

void CVertexArray::CompactByMap(std::vector<int>& map)
{
    const std::size_t n = m_points.size();
    if (map.size() != n)
        throw std::out_of_range("CVertexArray::CompactByMap: the map does not fit the list");
    bool allRepresentatives = true;
    for (std::size_t i = 0; i < n; ++i) {
        const int r = map[i];
        if (r < 0 || static_cast<std::size_t>(r) >= n)
            throw std::out_of_range("CVertexArray::CompactByMap: map entry outside the list");
        if (map[static_cast<std::size_t>(r)] != r)
            throw std::invalid_argument("CVertexArray::CompactByMap: map entry names a merged point");
        if (r != static_cast<int>(i))
            allRepresentatives = false;
    }
    if (allRepresentatives)
        return;

    std::vector<int> newIndex(n, -1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (map[i] != static_cast<int>(i))
            continue;
        newIndex[i] = static_cast<int>(kept);
        m_points[kept++] = m_points[i];
    }
    m_points.resize(kept);
    for (int& r : map)
        r = newIndex[static_cast<std::size_t>(r)];
}

void CVertexArray::SnapNearlyEqualCoordinates(double tol)
{
    for (int axis = 0; axis < 2; ++axis) {
        std::vector<KeyIndexPair> sorted = SortedKeys(axis);
        SnapCoordinateInOrder(axis, sorted, tol);
    }
}

bool CVertexArray::SnapCoordinateInOrder(int axis, std::vector<KeyIndexPair>& sorted, double tol, double* smallestStep)
{
    bool changed = false;
    bool moved = false; // a cluster's value left its range
    // Each cluster ends with one value, above the one before.
    double step = kInfinity;
    double before = std::numeric_limits<double>::quiet_NaN();
    const auto note = [&](double value) {
        const double d = value - before;
        if (d > 0.0)
            step = std::min(step, d);
        before = value;
    };
    const std::size_t n = sorted.size();
    for (std::size_t start = 0; start < n;) {
        const double c = sorted[start].key;
        // Most keys lie more than tol from the next one: a cluster of their own.
        if (start + 1 < n && sorted[start + 1].key - c > tol) {
            note(c);
            ++start;
            continue;
        }
        std::size_t end = start + 1;
        while (end < n && sorted[end].key - c <= tol)
            ++end;
        // A cluster of one value (most are one point) keeps it.
        if (!(sorted[end - 1].key != c)) {
            note(c);
            start = end;
            continue;
        }
        // The longest run of exactly equal values; the first one on ties.
        // Two different values (a point and its mirror image, mostly) are
        // two runs of one.
        std::size_t runStart = start, runLength = 1;
        if (end - start > 2) {
            runLength = 0;
            for (std::size_t k = start; k < end;) {
                std::size_t l = k + 1;
                while (l < end && sorted[l].key == sorted[k].key)
                    ++l;
                if (l - k > runLength) {
                    runLength = l - k;
                    runStart = k;
                }
                k = l;
            }
        }
        double value = c;
        if (runLength < end - start) {
            const double last = sorted[end - 1].key;
            double e = sorted[runStart].key;
            if (std::fabs(e) < tol)
                e = 0.0;
            for (std::size_t k = start; k < end; ++k) {
                m_points[static_cast<std::size_t>(sorted[k].index)][axis] = e;
                sorted[k].key = e;
            }
            changed = true;
            value = e;
            // The cluster's keys are equal now, and every other key lies
            // outside its range: only its indices need their order again,
            // unless the value became 0 outside that range.
            if (e == 0.0 && !(c <= 0.0 && 0.0 <= last))
                moved = true;
            else
                SortByIndex(sorted.data() + start, end - start);
        }
        note(value);
        start = end;
    }
    if (moved) {
        RestoreKeyOrder(sorted);
        step = kInfinity;
        for (std::size_t k = 1; k < n; ++k) {
            const double d = sorted[k].key - sorted[k - 1].key;
            if (d > 0.0)
                step = std::min(step, d);
        }
    }
    if (smallestStep)
        *smallestStep = step;
    return changed;
}

CPlane CVertexArray::BestFitPlane() const
{
    return BestFitPlaneOfPoints(m_points.data(), m_points.size());
}
