#include "geometry/core/PointWelding.h"

#include "geometry/core/NaNOrder.h"
#include "geometry/core/PointCellGrid.h"
#include "geometry/core/RadixSortInPlace.h"
#include "geometry/core/ScratchBuffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

double ReferenceDistance(const CVertex& p)
{
    return p.SortKey(4, kZeroVector);
}

struct MergeCandidate {
    double squaredDistance;
    int32_t weight;
    int32_t a;
    int32_t b;
};

// A point copied out of the list for the pairs of its cell, with its key
// and the index of the first point of the list equal to it.
struct Loaded {
    CVertex p;
    double key;
    uint32_t index;
    uint32_t leader;
};

bool Before(const Loaded& l, const Loaded& r)
{
    return KeyThenIndex(KeyIndexPair{l.key, int32_t(l.index)}, KeyIndexPair{r.key, int32_t(r.index)});
}

// The pairs of points in touching cells that weld: equal, or closer than the
// tolerance with keys no further apart than the window. A pair comes as
// (d, f) with d first in the key order, which decides which point wins.
class NearPairs {
public:
    NearPairs(const CVertex* pts, const PointCellGrid& grid, double window, double tol2)
        : m_pts(pts), m_grid(grid), m_window(window), m_tol2(tol2)
    {
    }

    // Calls own(p) once for every point and f(d, f, h) for every pair, h
    // being the squared distance.
    template <class Own, class F>
    void ForEach(Own&& own, F&& f)
    {
        m_ownBegin = std::size_t(-1);
        m_grid.ForTouchingCells([&](std::size_t b, std::size_t e, std::size_t rb, std::size_t re, bool same) {
            if (b != m_ownBegin) {
                Load(b, e, m_own);
                m_ownBegin = b;
                for (const Loaded& p : m_own)
                    own(p);
            }
            if (same) {
                for (std::size_t i = 0; i < m_own.size(); ++i)
                    for (std::size_t j = i + 1; j < m_own.size(); ++j)
                        Visit(m_own[i], m_own[j], f);
                return;
            }
            Load(rb, re, m_run);
            for (const Loaded& p : m_own)
                for (const Loaded& q : m_run)
                    Visit(p, q, f);
        });
    }

private:
    // Loads whole cells. Equal points share a cell, and the points of a
    // cell come in index order, so the first equal point loaded is the
    // first in the list.
    void Load(std::size_t b, std::size_t e, std::vector<Loaded>& out) const
    {
        // The list is read in cell order, which jumps: asking for the
        // points a little ahead keeps several reads in flight.
        constexpr std::size_t kAhead = 16;
        const std::size_t ahead = std::min(e + kAhead, m_grid.PointCount());
        for (std::size_t k = b + kAhead; k < ahead; ++k)
            __builtin_prefetch(&m_pts[m_grid.Index(k)]);
        out.clear();
        for (std::size_t k = b; k < e; ++k) {
            const uint32_t i = m_grid.Index(k);
            const double key = ReferenceDistance(m_pts[i]);
            out.push_back(Loaded{m_pts[i], key, i, i});
            // An infinite key (coordinates beyond 1e154) fails every key
            // window, so such a point pairs with nothing, not even its copies.
            if (!(key < std::numeric_limits<double>::infinity()))
                continue;
            for (std::size_t s = 0; s + 1 < out.size(); ++s)
                if (out[s].p.x == m_pts[i].x && out[s].p.y == m_pts[i].y && out[s].p.z == m_pts[i].z) {
                    out.back().leader = out[s].leader;
                    break;
                }
        }
    }

    template <class F>
    void Visit(const Loaded& p, const Loaded& q, F& f) const
    {
        const bool qFirst = Before(q, p);
        const Loaded& d = qFirst ? q : p;
        const Loaded& g = qFirst ? p : q;
        if (!(g.key - d.key <= m_window))
            return;
        const double h = SquaredDistance(d.p, g.p);
        if (h < m_tol2 || h == 0.0)
            f(d, g, h);
    }

    const CVertex* m_pts;
    const PointCellGrid& m_grid;
    double m_window, m_tol2;
    std::size_t m_ownBegin = 0;
    std::vector<Loaded> m_own, m_run;
};

// True when some coordinate is so close to 0 without being 0 that two
// different points can have a squared distance of 0 (it underflows). Else
// a squared distance of 0 means equal coordinates.
bool HasTinyCoordinates(const CVertex* pts, std::size_t n)
{
    constexpr double kTiny = 0x1p-480;
    const auto tiny = [](double c) { return c != 0.0 && std::fabs(c) < kTiny; };
    for (std::size_t i = 0; i < n; ++i)
        if (tiny(pts[i].x) || tiny(pts[i].y) || tiny(pts[i].z))
            return true;
    return false;
}

// The root of a point in a union-find forest kept in the map itself.
int32_t FindRoot(int32_t* map, int32_t a)
{
    while (map[a] != a)
        a = map[a] = map[map[a]];
    return a;
}

void CompressPaths(int32_t* map, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        int32_t r = map[i];
        while (map[r] != r)
            r = map[r];
        for (int32_t j = static_cast<int32_t>(i); map[j] != r;)
            j = std::exchange(map[j], r);
    }
}

// A growing list of candidates in one scratch block. The first block is
// generous: pages never written cost nothing, and a full block is copied.
class CandidateList {
public:
    explicit CandidateList(std::size_t expected) : m_block(std::max<std::size_t>(expected, 64)) {}

    void push_back(const MergeCandidate& c)
    {
        if (m_size == m_block.size())
            Grow();
        ::new (static_cast<void*>(&m_block[m_size++])) MergeCandidate(c);
    }
    MergeCandidate* begin() { return m_block.data(); }
    MergeCandidate* end() { return m_block.data() + m_size; }
    bool empty() const { return m_size == 0; }

private:
    void Grow()
    {
        kest::ScratchBuffer<MergeCandidate> bigger(2 * m_block.size());
        std::copy(m_block.data(), m_block.data() + m_size, bigger.data());
        m_block = std::move(bigger);
    }

    kest::ScratchBuffer<MergeCandidate> m_block;
    std::size_t m_size = 0;
};

// A near pair (d, f) is a candidate when, at the moment d comes up in the
// key order, d is still its own representative and so is f: f's group of
// equal points has not come up yet, or f leads it. Its ends are the lower
// point index first, each replaced by its representative.
void AddCandidate(uint32_t d, uint32_t f, int32_t g, double h, CandidateList& out)
{
    out.push_back(d < f ? MergeCandidate{h, 0, int32_t(d), g} : MergeCandidate{h, 0, g, int32_t(d)});
}

// Equal points join the first of them; one walk finds them and the
// candidates.
void FindCandidates(NearPairs& near, int32_t* map, CandidateList& out)
{
    near.ForEach([map](const Loaded& p) { map[p.index] = int32_t(p.leader); },
                 [&out](const Loaded& d, const Loaded& f, double h) {
                     if (h == 0.0 || d.leader != d.index || f.leader == d.index)
                         return;
                     // f's leader has f's coordinates and so its key.
                     if (f.leader != f.index && !Before(d, Loaded{f.p, f.key, f.leader, f.leader}))
                         return;
                     AddCandidate(d.index, f.index, int32_t(f.leader), h, out);
                 });
}

// The same when squared distances may underflow: pairs at distance 0 then
// chain into groups that need not share a cell, joined by union-find on
// the map, each group into its first point in the key order.
void FindCandidatesByChains(const CVertex* pts, NearPairs& near, int32_t* map, std::size_t n, CandidateList& out)
{
    const auto before = [pts](int32_t a, int32_t b) {
        return KeyThenIndex(KeyIndexPair{ReferenceDistance(pts[a]), a}, KeyIndexPair{ReferenceDistance(pts[b]), b});
    };
    near.ForEach([](const Loaded&) {},
                 [&](const Loaded& d, const Loaded& f, double h) {
                     if (h != 0.0)
                         return;
                     int32_t a = FindRoot(map, int32_t(d.index)), b = FindRoot(map, int32_t(f.index));
                     if (a == b)
                         return;
                     if (before(b, a))
                         std::swap(a, b);
                     map[b] = a;
                 });
    for (std::size_t i = 0; i < n; ++i)
        map[i] = FindRoot(map, static_cast<int32_t>(i));
    near.ForEach([](const Loaded&) {},
                 [&](const Loaded& d, const Loaded& f, double h) {
                     if (h == 0.0 || map[d.index] != int32_t(d.index))
                         return;
                     const int32_t g = map[f.index];
                     if (g == int32_t(d.index) || (g != int32_t(f.index) && !before(int32_t(d.index), g)))
                         return;
                     AddCandidate(d.index, f.index, g, h, out);
                 });
}

// Sorts by the lighter end's weight, then distance, then indices: by radix on
// the weights, then within each weight on the distances (positive doubles
// order as their bits), then by indices.
void SortCandidates(MergeCandidate* c, std::size_t n)
{
    const auto less = [](const MergeCandidate& l, const MergeCandidate& r) {
        if (l.weight != r.weight)
            return l.weight < r.weight;
        if (l.squaredDistance != r.squaredDistance)
            return l.squaredDistance < r.squaredDistance;
        if (l.a != r.a)
            return l.a < r.a;
        return l.b < r.b;
    };
    const auto byIndices = [](MergeCandidate* first, std::size_t count) {
        std::sort(first, first + count, [](const MergeCandidate& l, const MergeCandidate& r) {
            return l.a != r.a ? l.a < r.a : l.b < r.b;
        });
    };
    const auto distanceBits = [](const MergeCandidate& e) { return std::bit_cast<uint64_t>(e.squaredDistance); };
    const auto byDistance = [&](MergeCandidate* first, std::size_t count) {
        kest::RadixSortInPlace(first, count, kest::RadixTopShift(64), distanceBits, less, byIndices);
    };
    int32_t heaviest = 0;
    for (std::size_t i = 0; i < n; ++i)
        heaviest = std::max(heaviest, c[i].weight);
    const auto weight = [](const MergeCandidate& e) { return uint64_t(e.weight); };
    kest::RadixSortInPlace(c, n, kest::RadixTopShift(std::bit_width(uint32_t(heaviest))), weight, less, byDistance);
}

// Joins the candidates in the order of the lighter end's weight (its
// duplicates and its candidate pairs), the distance and the point indices,
// the heavier end winning, while both ends still stand for themselves.
void JoinCandidates(MergeCandidate* first, MergeCandidate* last, int32_t* map, std::size_t n)
{
    kest::ScratchBuffer<int32_t> weight(n);
    std::fill_n(weight.data(), n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (map[i] != static_cast<int32_t>(i))
            ++weight[std::size_t(map[i])];
    for (MergeCandidate* c = first; c != last; ++c) {
        ++weight[std::size_t(c->a)];
        ++weight[std::size_t(c->b)];
    }
    for (MergeCandidate* c = first; c != last; ++c) {
        if (weight[std::size_t(c->a)] < weight[std::size_t(c->b)])
            std::swap(c->a, c->b);
        c->weight = weight[std::size_t(c->b)];
    }
    SortCandidates(first, std::size_t(last - first));
    for (MergeCandidate* c = first; c != last; ++c)
        if (c->a != c->b && map[c->a] == c->a && map[c->b] == c->b)
            map[c->b] = c->a;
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

    const double tol2 = tol * tol;
    const double window = std::isfinite(tol) ? std::max(tol, 0.0) : 0.0;
    // Rarely more candidates than points (a mesh vertex has a few copies).
    CandidateList candidates(n);
    {
        const PointCellGrid grid(pts, n, window);
        NearPairs near(pts, grid, window, tol2);
        if (HasTinyCoordinates(pts, n))
            FindCandidatesByChains(pts, near, map, n, candidates);
        else
            FindCandidates(near, map, candidates);
    }  // the grid's memory serves the joining
    if (!candidates.empty()) {
        JoinCandidates(candidates.begin(), candidates.end(), map, n);
        CompressPaths(map, n);
    }

    int merged = 0;
    for (std::size_t i = 0; i < n; ++i)
        merged += map[i] != static_cast<int32_t>(i);
    return merged;
}

} // namespace kest::weld

int BuildPointMergeMap(const std::vector<CVertex>& points, double tol, std::vector<uint32_t>& map)
{
    if (points.empty())
        return 0;
    map.resize(points.size());
    // int32_t and uint32_t may alias; every entry is a non-negative index.
    return kest::weld::MergePoints(points.data(), points.size(), tol, reinterpret_cast<int32_t*>(map.data()));
}
