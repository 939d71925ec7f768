#include "geometry/core/CVertexArray.h"
#include "geometry/core/Line3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace {

CVertexArray X(std::initializer_list<double> xs)
{
    CVertexArray a;
    for (double x : xs)
        a.Add(CVertex(x, 0.0, 0.0));
    return a;
}

// Index of the nearest point of other, the smallest index on ties.
int BruteNearest(const CVertex& p, const CVertexArray& other)
{
    int best = 0;
    for (int j = 1; j < other.GetSize(); ++j)
        if (SquaredDistance(p, other[j]) < SquaredDistance(p, other[best]))
            best = j;
    return best;
}

// The matching as a scan of the key window: down from the first key above
// the point's own, then up; the first of equally near points wins.
int ScanNearest(const CVertex& p, const CVertexArray& other)
{
    const BoundingBox b = other.GetBoundingBox();
    const CVektor u = Normalized(CVektor(b.xmax - b.xmin, b.ymax - b.ymin, b.zmax - b.zmin));
    const std::vector<KeyIndexPair> s = other.SortedKeys(6, u);
    const int m = int(s.size());
    const double o = Dot(p, u);
    int q = m - 1;
    for (int k = 0; k < m - 1; ++k)
        if (s[k].key > o) {
            q = k;
            break;
        }
    int best = 0;
    double bestD = std::numeric_limits<double>::infinity();
    auto visit = [&](int k) {
        const double h = Distance(p, other[s[k].index]);
        if (h < bestD) {
            bestD = h;
            best = s[k].index;
        }
    };
    for (int k = q; k >= 0 && !(o - s[k].key > bestD); --k)
        visit(k);
    for (int k = q + 1; k < m && !(s[k].key - o > bestD); ++k)
        visit(k);
    return best;
}

CVertexArray RandomCloud(std::mt19937& rng, int n, CVertex scale)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    CVertexArray a;
    for (int i = 0; i < n; ++i)
        a.Add(CVertex(scale.x * u(rng), scale.y * u(rng), scale.z * u(rng)));
    return a;
}

} // namespace

TEST(PointMatching, SortedKeys)
{
    const CVertexArray a{{3, 0, 0}, {1, 5, 0}, {2, -1, 4}};
    auto indices = [](const std::vector<KeyIndexPair>& k) {
        std::vector<int> v;
        for (const KeyIndexPair& e : k)
            v.push_back(e.index);
        return v;
    };
    EXPECT_EQ(indices(a.SortedKeys(0)), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(indices(a.SortedKeys(1)), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(indices(a.SortedKeys(2)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(indices(a.SortedKeys(6, CVektor(0, -1, 0))), (std::vector<int>{1, 0, 2}));
    const std::vector<KeyIndexPair> k = a.SortedKeys(5);
    EXPECT_EQ(k.front().key, 3.0);
    EXPECT_EQ(k.back().key, 6.0);

    // Mode 7: the box diagonal (2, 6, 4) of the list itself, unit length.
    const double len = std::sqrt(4.0 + 36.0 + 16.0);
    const std::vector<KeyIndexPair> d = a.SortedKeys(7);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].index, 0);
    EXPECT_NEAR(d[0].key, 6.0 / len, 1e-12);
    EXPECT_NEAR(d[2].key, (2.0 + 30.0) / len, 1e-12);
    // A box without extent leaves the (zero) diagonal as it is: every key 0.
    for (const KeyIndexPair& e : CVertexArray{{4, 4, 4}, {4, 4, 4}}.SortedKeys(7))
        EXPECT_EQ(e.key, 0.0);
    EXPECT_TRUE(CVertexArray().SortedKeys(7).empty());
}

TEST(PointMatching, MatchNearestPointsExample)
{
    // Both distances are 1: the first point wins the result.
    std::vector<int> out;
    EXPECT_EQ(X({0, 10}).MatchNearestPoints(X({9, 1, 5}), out), 0);
    EXPECT_EQ(out, (std::vector<int>{1, 0}));
    EXPECT_EQ(X({0, 10}).MatchNearestPointsSampled(X({9, 1, 5}), out), 0);
    EXPECT_EQ(out, (std::vector<int>{1, 0}));
    EXPECT_EQ(X({4, 10, 5.5}).MatchNearestPoints(X({9, 1, 5}), out), 2);
    EXPECT_EQ(out, (std::vector<int>{2, 0, 2}));
}

TEST(PointMatching, EmptyLists)
{
    for (auto match : {&CVertexArray::MatchNearestPoints, &CVertexArray::MatchNearestPointsSampled}) {
        std::vector<int> out{7, 7};
        EXPECT_EQ((CVertexArray().*match)(X({1, 2}), out), -1);
        EXPECT_EQ(out, (std::vector<int>{7, 7}));
        // No point to name: every entry is -1, never an index into the empty list.
        EXPECT_EQ((X({1, 2, 3}).*match)(CVertexArray(), out), -1);
        EXPECT_EQ(out, (std::vector<int>{-1, -1, -1}));
    }
}

TEST(PointMatching, MatchNearestPointsIsExact)
{
    std::mt19937 rng(11);
    // Clouds of several shapes, including a line along the anti-diagonal of
    // its box, whose projections on the box diagonal all coincide.
    std::vector<CVertexArray> others = {RandomCloud(rng, 500, {10, 10, 10}), RandomCloud(rng, 300, {100, 1, 0}),
                                        RandomCloud(rng, 1, {1, 1, 1})};
    CVertexArray anti;
    for (int i = 0; i < 200; ++i)
        anti.Add(CVertex(i * 0.5, -i * 0.5, 0.0));
    others.push_back(anti);
    const CVertexArray queries = RandomCloud(rng, 400, {60, 60, 5});
    for (const CVertexArray& other : others) {
        std::vector<int> out;
        const int r = queries.MatchNearestPoints(other, out);
        ASSERT_EQ(out.size(), queries.size());
        int expectR = 0;
        for (int i = 0; i < queries.GetSize(); ++i) {
            EXPECT_EQ(out[i], BruteNearest(queries[i], other)) << i;
            if (SquaredDistance(queries[i], other[out[i]]) < SquaredDistance(queries[expectR], other[out[expectR]]))
                expectR = i;
        }
        EXPECT_EQ(r, expectR);
    }
}

TEST(PointMatching, EquallyNearPointsFollowTheKeyScan)
{
    std::vector<int> out;
    // Keys -1 (point 0) and 1 (point 1); the scan starts at the last entry.
    CVertexArray{{0, 0, 0}}.MatchNearestPoints(CVertexArray{{-1, 0, 0}, {1, 0, 0}}, out);
    EXPECT_EQ(out[0], 1);
    // Keys -1 (point 1), 1 (point 0), 3: the scan starts at point 0.
    CVertexArray{{0, 0, 0}}.MatchNearestPoints(CVertexArray{{1, 0, 0}, {-1, 0, 0}, {3, 0, 0}}, out);
    EXPECT_EQ(out[0], 0);

    // Lattice points with duplicates against lattice queries: ties everywhere.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> c(-4, 4);
    for (int round = 0; round < 20; ++round) {
        CVertexArray other, queries;
        for (int i = 0; i < 60; ++i)
            other.Add(CVertex(c(rng), c(rng), c(rng) / 2));
        for (int i = 0; i < 60; ++i)
            queries.Add(CVertex(c(rng) + 0.5 * (i % 2), c(rng), c(rng) / 2));
        queries.MatchNearestPoints(other, out);
        for (int i = 0; i < queries.GetSize(); ++i)
            ASSERT_EQ(out[i], ScanNearest(queries[i], other)) << round << " " << i;
    }
}

TEST(PointMatching, DuplicatesAndNonFinitePoints)
{
    // Many copies of one point: the match stops at the first exact hit.
    CVertexArray dup(5000);
    std::vector<int> out;
    const CVertexArray pair{{0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(pair.MatchNearestPoints(dup, out), 0);
    EXPECT_EQ(out.size(), 2u);
    // A NaN point neither crashes nor hangs; the finite points still match.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CVertexArray other{{0, 0, 0}, {nan, 0, 0}, {5, 0, 0}};
    const CVertexArray queries{{4, 0, 0}, {nan, 1, 1}};
    EXPECT_EQ(queries.MatchNearestPoints(other, out), 0);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(queries.MatchNearestPointsSampled(other, out), 0);
    EXPECT_EQ(out[0], 2);
}

TEST(PointMatching, SampledSearchStride)
{
    // 200 points give the stride 10: samples at 0, 10, 20, ..
    auto line = [](int special) {
        CVertexArray a;
        for (int i = 0; i < 200; ++i)
            a.Add(CVertex(i, 0, 0));
        a[special] = CVertex(999, 0, 0);
        return a;
    };
    const CVertexArray far{{1000, 0, 0}};
    std::vector<int> out;
    far.MatchNearestPointsSampled(line(60), out);
    EXPECT_EQ(out[0], 60);
    // Off the samples and far from the best one (190): not found.
    far.MatchNearestPointsSampled(line(61), out);
    EXPECT_EQ(out[0], 199);
    // Within stride - 1 places of the best sample the search is exact.
    CVertexArray q{{63.2, 0.1, 0}, {-5, 0, 0}, {198.6, 0, 0}};
    q.MatchNearestPointsSampled(line(0), out);
    EXPECT_EQ(out, (std::vector<int>{63, 1, 199}));
    // Two or three points: stride 1, exact.
    for (int m : {2, 3}) {
        std::mt19937 rng(m);
        const CVertexArray other = RandomCloud(rng, m, {1, 1, 1});
        const CVertexArray queries = RandomCloud(rng, 50, {2, 2, 2});
        queries.MatchNearestPointsSampled(other, out);
        for (int i = 0; i < queries.GetSize(); ++i)
            EXPECT_EQ(out[i], BruteNearest(queries[i], other));
    }
}

TEST(PointMatching, MergeAndCompact)
{
    CVertexArray a{{0, 0, 0}, {0, 0, 0}, {5, 0, 0}};
    std::vector<int> map{9, 9, 9, 9};
    EXPECT_EQ(a.MergeClosePoints(map, 1e-6), 1);
    EXPECT_EQ(map[0], map[1]);
    EXPECT_EQ(map[2], 2);
    a.CompactByMap(map);
    EXPECT_EQ(a.Points(), (std::vector<CVertex>{{0, 0, 0}, {5, 0, 0}}));
    EXPECT_EQ(map, (std::vector<int>{0, 0, 1}));

    // The outer points are exactly tol apart: no pair. The middle point is
    // the heavier end of both pairs and represents all three.
    CVertexArray b{{0, 0, 0}, {0.05, 0, 0}, {0.1, 0, 0}, {7, 7, 7}};
    EXPECT_EQ(b.MergeClosePoints(map, 0.1), 2);
    EXPECT_EQ(map, (std::vector<int>{1, 1, 1, 3}));
    b.CompactByMap(map);
    EXPECT_EQ(b.Points(), (std::vector<CVertex>{{0.05, 0, 0}, {7, 7, 7}}));
    EXPECT_EQ(map, (std::vector<int>{0, 0, 0, 1}));

    // Nothing merged: the list and the map stay as they are.
    CVertexArray c{{0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(c.MergeClosePoints(map, 0.5), 0);
    c.CompactByMap(map);
    EXPECT_EQ(c.GetSize(), 2);
    EXPECT_EQ(map, (std::vector<int>{0, 1}));

    EXPECT_EQ(CVertexArray().MergeClosePoints(map, 1.0), 0);
    EXPECT_TRUE(map.empty());
}

TEST(PointMatching, MergeChainsNameTheirRepresentative)
{
    // A dense row of points closer than tol: every entry names a
    // representative directly, and compaction keeps exactly those.
    CVertexArray a;
    for (int i = 0; i < 100; ++i)
        a.Add(CVertex(i * 0.03, 0, 0));
    std::vector<int> map;
    const int merged = a.MergeClosePoints(map, 0.1);
    int representatives = 0;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(map[map[i]], map[i]);
        representatives += map[i] == i;
    }
    EXPECT_EQ(merged, 100 - representatives);
    const CVertexArray before = a;
    const std::vector<int> oldMap = map;
    a.CompactByMap(map);
    ASSERT_EQ(a.GetSize(), representatives);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a[map[i]], before[oldMap[i]]);
    // The representatives keep their order.
    for (int i = 1; i < a.GetSize(); ++i)
        EXPECT_LT(a[i - 1].x, a[i].x);
}

TEST(PointMatching, CompactByMapRefusesForeignMaps)
{
    const CVertexArray a{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const std::vector<std::vector<int>> bad = {{0, 0}, {0, 1, 2, 3}, {0, 3, 2}, {0, -1, 2}, {1, 2, 2}, {1, 0, 2}};
    for (std::vector<int> map : bad) {
        CVertexArray b = a;
        const std::vector<int> keep = map;
        EXPECT_ANY_THROW(b.CompactByMap(map));
        EXPECT_EQ(b.Points(), a.Points());
        EXPECT_EQ(map, keep);
    }
}

TEST(PointMatching, SnapNearlyEqualCoordinates)
{
    const struct {
        std::vector<double> in, out;
    } cases[] = {
        {{1.0, 1.004, 1.004, 2.0}, {1.004, 1.004, 1.004, 2.0}},
        {{0.003, 0.006}, {0.0, 0.0}},
        {{0.003}, {0.003}},
        // A cluster of equal values stays, even within tol of 0.
        {{0.003, 0.003}, {0.003, 0.003}},
        // No equal values: the cluster takes its first (smallest) value.
        {{5.008, 5.0, 5.004}, {5.0, 5.0, 5.0}},
        // Clusters are measured from their first value, not chained.
        {{0.0, 0.006, 0.012, 0.018}, {0.0, 0.0, 0.012, 0.012}},
        {{-0.004, 0.004}, {0.0, 0.0}},
    };
    for (const auto& c : cases) {
        CVertexArray a;
        CVertexArray t;
        for (double x : c.in) {
            a.Add(CVertex(x, 7.0, 1.0));
            t.Add(CVertex(3.0, x, 1.0));
        }
        a.SnapNearlyEqualCoordinates(0.01);
        t.SnapNearlyEqualCoordinates(0.01);
        for (std::size_t i = 0; i < c.in.size(); ++i) {
            EXPECT_EQ(a[int(i)], CVertex(c.out[i], 7.0, 1.0)) << c.in[i];
            EXPECT_EQ(t[int(i)], CVertex(3.0, c.out[i], 1.0)) << c.in[i];
        }
    }
    // x first, then y; z is never touched.
    CVertexArray g{{0.0, 2.0, 0.001}, {0.002, 2.002, 0.0}, {0.002, 5.0, 0.0}};
    g.SnapNearlyEqualCoordinates(0.01);
    EXPECT_EQ(g.Points(), (std::vector<CVertex>{{0.0, 2.0, 0.001}, {0.0, 2.0, 0.0}, {0.0, 5.0, 0.0}}));
    // NaN coordinates and a NaN tolerance change nothing else.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CVertexArray h{{nan, 1.0, 0}, {1.0, 1.001, 0}, {1.001, nan, 0}};
    h.SnapNearlyEqualCoordinates(0.01);
    EXPECT_EQ(h[1].x, 1.0);
    EXPECT_EQ(h[2].x, 1.0);
    EXPECT_EQ(h[1].y, 1.0);
    CVertexArray k{{1.0, 1.0, 0}, {1.001, 1.0, 0}};
    k.SnapNearlyEqualCoordinates(nan);
    EXPECT_EQ(k[1].x, 1.001);
}

TEST(PointMatching, SnappingTellsTheSmallestStepBetweenDifferentKeys)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::vector<double> in;
        double step;
    } cases[] = {
        {{1.0, 1.004, 1.004, 2.0}, 2.0 - 1.004},
        // 1.0 joins the value 1.009 of its cluster; 1.011 stays beside it.
        {{1.0, 1.009, 1.009, 1.011}, 1.011 - 1.009},
        {{5.008, 5.0, 5.004}, inf},
        {{0.0, 0.006, 0.012, 0.018}, 0.012},
        // Snapped to 0 outside its cluster's range.
        {{0.003, 0.006, 0.02}, 0.02},
        {{-0.0, 0.0, 0.0}, inf},
        {{nan, 1.0, 3.0}, 2.0},
        {{}, inf},
    };
    for (const auto& c : cases) {
        CVertexArray a;
        for (double x : c.in)
            a.Add(CVertex(x, 0.0, 0.0));
        std::vector<KeyIndexPair> sorted = a.SortedKeys(0);
        double step = -1.0;
        a.SnapCoordinateInOrder(0, sorted, 0.01, &step);
        EXPECT_EQ(step, c.step) << ::testing::PrintToString(c.in);
    }
    // Clusters of every size, mirror images a unit of the last place apart:
    // the step is the smallest positive difference of the keys as snapped.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> slot(0, 400);
    std::uniform_int_distribution<int> ulps(0, 3);
    CVertexArray cloud;
    for (int i = 0; i < 3000; ++i) {
        double x = slot(random) * 0.0007 - 0.1;
        for (int u = ulps(random); u > 0; --u)
            x = std::nextafter(x, 1.0);
        cloud.Add(CVertex(x, 0.0, 0.0));
    }
    std::vector<KeyIndexPair> sorted = cloud.SortedKeys(0);
    double step = -1.0;
    cloud.SnapCoordinateInOrder(0, sorted, 0.001, &step);
    double expected = inf;
    for (std::size_t k = 1; k < sorted.size(); ++k)
        if (sorted[k].key > sorted[k - 1].key)
            expected = std::min(expected, sorted[k].key - sorted[k - 1].key);
    EXPECT_EQ(step, expected);
    EXPECT_LT(step, 0.001);
}

TEST(PointMatching, SortedKeysOfRunsAndOfScatteredValues)
{
    // Keys along contours come in a few monotone runs and are merged;
    // scattered keys take the radix sort. Both must give KeyThenIndex order,
    // with equal keys (-0 and 0 among them) by index and NaN last.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<std::vector<double>> inputs = {
        {},
        {2.0},
        {3, 2, 2, 1, 0.0, -0.0, 0.0, 1, 2, 3, 3, 2},
        {1, nan, 0, nan, -1, 5, 4, -0.0},
    };
    std::vector<double> circle, scattered, steps;
    for (int i = 0; i <= 4000; ++i) {
        circle.push_back(std::cos(2.0 * M_PI * i / 1000.0)); // many equal values, 8 runs
        scattered.push_back(uniform(random));
        steps.push_back(double((i / 3) % 50)); // plateaus in 80 rising runs
    }
    inputs.push_back(circle);
    inputs.push_back(scattered);
    inputs.push_back(steps);
    // Closed contours that start part way round: three runs, the last going
    // on where the first starts, with and without the repeated closing
    // point, and the cases where the last does not go on (a run of one,
    // the closing point out of place).
    std::vector<double> ring;
    for (int i = 0; i < 400; ++i)
        ring.push_back(std::sin(2.0 * M_PI * i / 400.0));
    for (int start : {1, 37, 99, 100, 101, 150, 199, 200, 250, 301, 399}) {
        std::vector<double> open(ring.begin() + start, ring.end());
        open.insert(open.end(), ring.begin(), ring.begin() + start);
        inputs.push_back(open);
        open.push_back(open.front());
        inputs.push_back(open);
    }
    inputs.push_back({0.0, 1, 2, 1, -1, -2, -1, -0.0});
    inputs.push_back({0.0, 1, 2, 1, -1, -2, -1, 0.0, 0.0});
    inputs.push_back({1, 2, 1, -1, 3});
    inputs.push_back({1, 3, 2, 0, 1, 2});
    inputs.push_back({1, 3, 2, 0, 2, 1.5});
    for (const std::vector<double>& keys : inputs) {
        CVertexArray a;
        for (double k : keys)
            a.Add(CVertex(0.5, k, 0.0));
        std::vector<KeyIndexPair> expected;
        for (std::size_t i = 0; i < keys.size(); ++i)
            expected.push_back(KeyIndexPair{keys[i], int32_t(i)});
        std::sort(expected.begin(), expected.end(), KeyThenIndex);
        const std::vector<KeyIndexPair> sorted = a.SortedKeys(1);
        ASSERT_EQ(sorted.size(), expected.size());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            ASSERT_EQ(sorted[i].index, expected[i].index) << keys.size() << " keys, place " << i;
    }
}

TEST(PointMatching, SnapInOrderKeepsTheOrderOfTheSnappedValues)
{
    // Clusters whose values become equal must end with their indices
    // ascending, as a fresh sort of the snapped values has them.
    const std::vector<std::vector<double>> cases = {
        // two clusters both to 0, one of them lying beside 0
        {0.005, -0.006, 0.009, 0.003, -0.006, 0.005, 0.5, 0.018, 0.5},
        // clusters that keep a value of their own, indices out of order
        {1.004, 1.0, 2.003, 1.0, 2.0, 2.003, 3.0},
    };
    for (const std::vector<double>& values : cases) {
        SCOPED_TRACE(values.size());
        CVertexArray a, b;
        for (double v : values) {
            a.Add(CVertex(v, 1.0, 0.0));
            b.Add(CVertex(v, 1.0, 0.0));
        }
        std::vector<KeyIndexPair> order = a.SortedKeys(0);
        EXPECT_TRUE(a.SnapCoordinateInOrder(0, order, 0.01));
        b.SnapNearlyEqualCoordinates(0.01);
        EXPECT_EQ(a.Points(), b.Points());
        const std::vector<KeyIndexPair> fresh = a.SortedKeys(0);
        ASSERT_EQ(order.size(), fresh.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(order[i].index, fresh[i].index) << i;
            EXPECT_EQ(order[i].key, fresh[i].key) << i;
        }
        std::vector<KeyIndexPair> unchanged = a.SortedKeys(0);
        EXPECT_FALSE(a.SnapCoordinateInOrder(0, unchanged, 0.01));
    }
}

TEST(PointMatching, BestFitPlane)
{
    const CPlane p = CVertexArray{{0, 0, 2}, {4, 0, 2}, {4, 2, 2}, {0, 2, 2}}.BestFitPlane();
    EXPECT_NEAR(p.point.x, 2.0, 1e-12);
    EXPECT_NEAR(p.point.y, 1.0, 1e-12);
    EXPECT_NEAR(p.point.z, 2.0, 1e-12);
    EXPECT_NEAR(std::fabs(p.normal.z), 1.0, 1e-9);

    // Noisy points of the plane x + 2y + 2z = 3.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-20.0, 20.0), noise(-1e-3, 1e-3);
    CVertexArray cloud;
    for (int i = 0; i < 400; ++i) {
        const double x = u(rng), y = u(rng);
        cloud.Add(CVertex(x, y, (3.0 - x - 2.0 * y) / 2.0 + noise(rng)));
    }
    const CPlane q = cloud.BestFitPlane();
    EXPECT_NEAR(std::fabs(Dot(q.normal, CVektor(1.0 / 3, 2.0 / 3, 2.0 / 3))), 1.0, 1e-6);
    EXPECT_NEAR(Dot(q.point, CVektor(1, 2, 2)), 3.0, 1e-3);

    // No points: the origin.
    const CPlane e = CVertexArray().BestFitPlane();
    EXPECT_EQ(e.point, CVertex(0, 0, 0));
}
