#include "geometry/core/PointWelding.h"
#include "tests/geometry/numerics/WeldTestPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

// The welding exactly as the sorted key window describes it, comparing every
// pair inside the window: the grid search must give the same map.
std::vector<uint32_t> ReferenceMergeMap(const std::vector<CVertex>& pts, double tol)
{
    const std::size_t n = pts.size();
    std::vector<uint32_t> map(n);
    for (std::size_t i = 0; i < n; ++i)
        map[i] = static_cast<uint32_t>(i);
    const std::vector<KeyIndexPair> s = SortByReferenceDistance(pts);
    struct Cand {
        double h;
        int w, a, b;
    };
    std::vector<Cand> cands;
    for (std::size_t i = 0; i < n; ++i) {
        const uint32_t d = s[i].index;
        if (map[d] != d)
            continue;
        for (std::size_t j = i + 1; j < n && s[j].key - s[i].key <= tol; ++j) {
            const uint32_t f = s[j].index;
            if (map[f] != f)
                continue;
            const double h = SquaredDistance(pts[d], pts[f]);
            if (h == 0.0)
                map[f] = d;
            else if (h < tol * tol)
                cands.push_back({h, 0, int(std::min(d, f)), int(std::max(d, f))});
        }
    }
    auto compress = [&] {
        for (std::size_t i = 0; i < n; ++i) {
            uint32_t r = map[i];
            while (map[r] != r)
                r = map[r];
            map[i] = r;
        }
    };
    compress();
    std::vector<int> weight(n, 0);
    for (auto& c : cands) {
        c.a = map[c.a];
        c.b = map[c.b];
    }
    for (std::size_t i = 0; i < n; ++i)
        if (map[i] != i)
            ++weight[map[i]];
    for (auto& c : cands)
        ++weight[c.a], ++weight[c.b];
    for (auto& c : cands) {
        if (weight[c.a] < weight[c.b])
            std::swap(c.a, c.b);
        c.w = weight[c.b];
    }
    std::sort(cands.begin(), cands.end(), [](const Cand& l, const Cand& r) {
        return std::tie(l.w, l.h, l.a, l.b) < std::tie(r.w, r.h, r.a, r.b);
    });
    for (const auto& c : cands)
        if (c.a != c.b && map[c.a] == uint32_t(c.a) && map[c.b] == uint32_t(c.b))
            map[c.b] = c.a;
    compress();
    return map;
}

// The welding from its definition, pair by pair over all pairs: equal points
// (squared distance 0, keys within the window) chain into groups led by
// their first point in the key order; a pair closer than the tolerance is a
// candidate when its first point d leads its group and the other point f
// leads its group or follows d; candidates join by the weight of the
// lighter end, then distance, then indices.
std::vector<uint32_t> BruteForceMergeMap(const std::vector<CVertex>& pts, double tol)
{
    const std::size_t n = pts.size();
    std::vector<double> key(n);
    for (std::size_t i = 0; i < n; ++i)
        key[i] = pts[i].SortKey(4, kZeroVector);
    const auto before = [&](uint32_t a, uint32_t b) {
        return KeyThenIndex({key[a], int32_t(a)}, {key[b], int32_t(b)});
    };
    const auto finite = [&](uint32_t i) { return pts[i].IsFinite(); };
    const double window = std::isfinite(tol) ? std::max(tol, 0.0) : 0.0;
    struct Pair {
        uint32_t d, f;
        double h;
    };
    std::vector<Pair> near;
    for (uint32_t p = 0; p < n; ++p)
        for (uint32_t q = p + 1; q < n; ++q) {
            if (!finite(p) || !finite(q))
                continue;
            const uint32_t d = before(p, q) ? p : q, f = d == p ? q : p;
            const double h = SquaredDistance(pts[d], pts[f]);
            if (key[f] - key[d] <= window && (h == 0.0 || h < tol * tol))
                near.push_back({d, f, h});
        }
    std::vector<uint32_t> map(n);
    for (uint32_t i = 0; i < n; ++i)
        map[i] = i;
    // Groups of equal points: relax until every group points at its first.
    for (bool changed = true; changed;) {
        changed = false;
        for (const Pair& p : near)
            if (p.h == 0.0) {
                const uint32_t a = map[p.d], b = map[p.f];
                const uint32_t first = before(a, b) ? a : b;
                for (uint32_t i = 0; i < n; ++i)
                    if ((map[i] == a || map[i] == b) && map[i] != first) {
                        map[i] = first;
                        changed = true;
                    }
            }
    }
    struct Cand {
        int w;
        double h;
        uint32_t a, b;
    };
    std::vector<Cand> cands;
    for (const Pair& p : near) {
        if (p.h == 0.0 || map[p.d] != p.d)
            continue;
        const uint32_t g = map[p.f];
        if (g == p.d || (g != p.f && !before(p.d, g)))
            continue;
        cands.push_back({0, p.h, map[std::min(p.d, p.f)], map[std::max(p.d, p.f)]});
    }
    std::vector<int> weight(n, 0);
    for (uint32_t i = 0; i < n; ++i)
        weight[map[i]] += map[i] != i;
    for (const Cand& c : cands)
        ++weight[c.a], ++weight[c.b];
    for (Cand& c : cands) {
        if (weight[c.a] < weight[c.b])
            std::swap(c.a, c.b);
        c.w = weight[c.b];
    }
    std::sort(cands.begin(), cands.end(),
              [](const Cand& l, const Cand& r) { return std::tie(l.w, l.h, l.a, l.b) < std::tie(r.w, r.h, r.a, r.b); });
    for (const Cand& c : cands)
        if (map[c.a] == c.a && map[c.b] == c.b)
            map[c.b] = c.a;
    for (uint32_t i = 0; i < n; ++i)
        while (map[map[i]] != map[i])
            map[i] = map[map[i]];
    return map;
}

} // namespace

TEST(PointWelding, SortByReferenceDistance)
{
    const auto s = SortByReferenceDistance({{0, 0, 0}, {1, 1, 0}});
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].index, 1);
    EXPECT_DOUBLE_EQ(s[0].key, 1.0);
    EXPECT_DOUBLE_EQ(s[1].key, std::sqrt(3.0));

    // A NaN key goes last instead of breaking the sort.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto t = SortByReferenceDistance({{nan, 0, 0}, {5, 0, 0}, {1, 1, 1}, {nan, 1, 1}});
    EXPECT_EQ(t[0].index, 2);
    EXPECT_EQ(t[1].index, 1);
    EXPECT_TRUE(std::isnan(t[2].key) && std::isnan(t[3].key));
}

TEST(PointWelding, SmallCases)
{
    std::vector<uint32_t> map{7, 7};
    EXPECT_EQ(BuildPointMergeMap({}, 0.1, map), 0);
    EXPECT_EQ(map, (std::vector<uint32_t>{7, 7})) << "an empty list leaves the map alone";

    // Exact duplicates join whatever the tolerance, even 0.
    for (double tol : {0.1, 0.0}) {
        EXPECT_EQ(BuildPointMergeMap({{0, 0, 0}, {0, 0, 0}, {5, 0, 0}}, tol, map), 1);
        EXPECT_EQ(map[0], map[1]);
        EXPECT_EQ(map[2], 2u);
    }

    // 0.06 apart on a line: the outer points (0.12 apart) form no pair, the
    // middle point is the heavier end of both pairs and represents all three.
    EXPECT_EQ(BuildPointMergeMap({{0, 0, 0}, {0.06, 0, 0}, {0.12, 0, 0}}, 0.1, map), 2);
    EXPECT_EQ(map, (std::vector<uint32_t>{1, 1, 1}));
}

TEST(PointWelding, ToleranceBoundaryIsExclusive)
{
    std::vector<uint32_t> map;
    // Exactly tol apart: no pair.
    EXPECT_EQ(BuildPointMergeMap({{0, 0, 0}, {0.1, 0, 0}}, 0.1, map), 0);
    // Just inside: one pair, in any direction.
    const double in = std::nextafter(0.1, 0.0);
    for (const CVertex& q : {CVertex(in, 0, 0), CVertex(0, -in, 0), CVertex(0, 0, in)}) {
        EXPECT_EQ(BuildPointMergeMap({{0, 0, 0}, q}, 0.1, map), 1);
        EXPECT_EQ(map[0], map[1]);
    }
}

TEST(PointWelding, NonFinitePointsStayAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<uint32_t> map;
    EXPECT_EQ(BuildPointMergeMap({{nan, 0, 0}, {nan, 0, 0}, {inf, 0, 0}, {inf, 0, 0}, {1, 2, 3}, {1, 2, 3}}, 0.1, map),
              1);
    EXPECT_EQ(map, (std::vector<uint32_t>{0, 1, 2, 3, 4, 4}));
}

// Clusters of jittered copies (exact duplicates among them) at random places
// and scales: the grid search must reproduce the key-window welding.
TEST(PointWelding, MatchesTheKeyWindowWelding)
{
    std::mt19937 rng(12);
    for (int round = 0; round < 40; ++round) {
        const double scale = std::pow(10.0, round % 5 - 1);
        const double tol = 0.01 * scale;
        std::uniform_real_distribution<double> place(-scale, scale);
        std::uniform_real_distribution<double> jitter(-0.8 * tol, 0.8 * tol);
        std::vector<CVertex> pts;
        for (int c = 0; c < 60; ++c) {
            const CVertex centre(place(rng), place(rng), place(rng));
            const int copies = 1 + int(rng() % 5);
            for (int k = 0; k < copies; ++k) {
                if (k > 0 && rng() % 3 == 0)
                    pts.push_back(pts.back());
                else
                    pts.push_back(centre + CVertex(jitter(rng), jitter(rng), jitter(rng)));
            }
        }
        std::shuffle(pts.begin(), pts.end(), rng);
        std::vector<uint32_t> map;
        const int merged = BuildPointMergeMap(pts, tol, map);
        const std::vector<uint32_t> expected = ReferenceMergeMap(pts, tol);
        ASSERT_EQ(map, expected) << "round " << round;
        int count = 0;
        for (std::size_t i = 0; i < map.size(); ++i) {
            EXPECT_EQ(map[map[i]], map[i]) << "every entry names a representative directly";
            count += map[i] != i;
        }
        EXPECT_EQ(merged, count);
        EXPECT_GT(merged, 0);
    }
}

// A few thousand points on and around a lattice a quarter tolerance wide:
// exact copies, points on cell borders and one ulp either side of them,
// pairs exactly the tolerance apart and many equal distances (ties broken
// by index), in several places and scales, compared with the pairwise
// definition.
TEST(PointWelding, MatchesThePairwiseDefinition)
{
    std::mt19937 rng(2024);
    const weldtest::SWeldCase cases[] = {{0.125, {0, 0, 0}, false},     {0.125, {-0.75, 3.5, -1}, false},
                                         {0.1, {0.05, -0.3, 0.2}, false}, {1e-3, {250, -250, 40}, false},
                                         {0.5, {1, 1, 1}, false},         {0.0, {0, 0, 0}, false},
                                         {1e-9, {1e6, 1e6, 1e6}, true}};
    for (const weldtest::SWeldCase& c : cases) {
        const std::vector<CVertex> pts = weldtest::LatticePoints(rng, c, 2500, false);
        std::vector<uint32_t> map;
        const int merged = BuildPointMergeMap(pts, c.tol, map);
        const std::vector<uint32_t> expected = BruteForceMergeMap(pts, c.tol);
        ASSERT_EQ(map, expected) << "tol " << c.tol;
        EXPECT_EQ(merged, weldtest::CountMoved(map));
    }
}
