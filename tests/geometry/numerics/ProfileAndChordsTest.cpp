#include "geometry/core/AxisLineChords.h"
#include "geometry/core/ProfileSimplification.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<CVertex> Xy(std::initializer_list<std::pair<double, double>> pts)
{
    std::vector<CVertex> v;
    for (const auto& [x, y] : pts)
        v.emplace_back(x, y, 0.0);
    return v;
}

void ExpectPoints(const std::vector<CVertex>& got, const std::vector<CVertex>& want, double tol = 1e-12)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << i;
        EXPECT_EQ(got[i].z, 0.0) << i;
    }
}

std::vector<CVertex> Rect(double x0, double y0, double x1, double y1)
{
    return Xy({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

} // namespace

TEST(ProfileSimplification, SimplifyAreaPreserving)
{
    const struct {
        std::vector<CVertex> in, out;
    } cases[] = {
        {Xy({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}), Xy({{0, 0}, {4, 4}})},
        {Xy({{0, 0}, {1, 2}, {2, 2}, {3, 2}, {4, 0}}), Xy({{0, 0}, {1, 2}, {3, 2}, {4, 0}})},
        {Xy({{0, 10}, {1, 10.0001}, {2, 10}, {3, 10.0002}, {4, 10}}), Xy({{0, 10}, {4, 10.00015}})},
        {Xy({{0, 10}, {1, 10}, {2, 0}, {3, 0}}), Xy({{0, 10}, {1, 10}, {2, 0}, {3, 0}})},
        {Xy({{0, 0}, {1, 0}, {2, 0}}), Xy({{0, 0}, {2, 0}})},
        {Xy({{0, 3}, {1, 5}}), Xy({{0, 3}, {1, 5}})},
        // Equal x: the division is undefined and the piece ends there.
        {Xy({{0, 1}, {1, 1}, {1, 3}, {2, 3}}), Xy({{0, 1}, {1, 1}, {1, 3}, {2, 3}})},
    };
    for (const auto& c : cases) {
        std::vector<CVertex> p = c.in;
        SimplifyAreaPreserving(p);
        ExpectPoints(p, c.out, 1e-9);
    }
}

TEST(ProfileSimplification, ToRadiusDistribution)
{
    const double pi = M_PI;
    const struct {
        std::vector<CVertex> in, out;
    } cases[] = {
        {Xy({{0, 4 * pi}, {10, 4 * pi}}), Xy({{0, 10}, {2, 10}, {2, 10}, {2, 0}})},
        {Xy({{0, 0}, {10, 4 * pi}}), Xy({{0, 10}, {2, 0}, {2, 0}})},
        {Xy({{0, pi}, {1, 25 * pi}, {2, 4 * pi}}), Xy({{0, 2}, {1, 2}, {2, 1.75}, {5, 0}, {5, 0}})},
    };
    for (const auto& c : cases) {
        std::vector<CVertex> p = c.in;
        ToRadiusDistribution(p);
        ExpectPoints(p, c.out, 1e-12);
    }
    // A negative area is no radius; the result is NaN, not a crash.
    std::vector<CVertex> bad = Xy({{0, -1}, {1, 2}, {2, -3}});
    ToRadiusDistribution(bad);
    EXPECT_EQ(bad.size(), 5u);
}

TEST(AxisLineChords, SingleLoop)
{
    const std::vector<CVertex> square = Rect(0, 0, 10, 10);
    const std::vector<CVertex> diamond = Xy({{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}});
    std::vector<double> out{42};
    EXPECT_EQ(AxisLineCrossings(square, 2, 5.0, out), 2);
    EXPECT_EQ(out, (std::vector<double>{0, 10}));
    // Along the bottom edge: inside above, nothing below.
    EXPECT_EQ(AxisLineCrossings(square, 2, 0.0, out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(AxisLineCrossings(square, 5, 10.0, out), 0);
    // Through two vertices of a diamond: the overlap of both shifted lines.
    EXPECT_EQ(AxisLineCrossings(diamond, 2, 5.0, out), 2);
    EXPECT_NEAR(out[0], 0.0, 1e-9);
    EXPECT_NEAR(out[1], 10.0, 1e-9);
    // An open loop is closed on a copy.
    const std::vector<CVertex> open = Xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.0000005}});
    EXPECT_EQ(AxisLineCrossings(open, 2, 5.0, out), 2);
    EXPECT_EQ(out, (std::vector<double>{0, 10}));
    EXPECT_EQ(AxisLineCrossings(Xy({{0, 0}, {10, 10}}), 2, 5.0, out), 0);
    EXPECT_EQ(AxisLineCrossings(square, 3, 5.0, out), 0);
    EXPECT_EQ(AxisLineCrossings({}, 1, 5.0, out), 0);
    // A line so far out that 1e-10 does not move it still leaves the vertex.
    const std::vector<CVertex> far = Rect(0, 1e7, 10, 2e7);
    EXPECT_EQ(AxisLineCrossings(far, 2, 1e7, out), 0);
    EXPECT_EQ(AxisLineCrossings(far, 2, 1.5e7, out), 2);
}

TEST(AxisLineChords, RegionWithTwoHoles)
{
    const std::vector<CVertex> loops[] = {Rect(0, 0, 10, 10), Rect(4, 4, 6, 6), Rect(1, 2, 3, 8)};
    std::vector<double> out;
    EXPECT_EQ(AxisLineChords(loops, 2, 1, 5.0, out), 4);
    EXPECT_EQ(out, (std::vector<double>{0, 4, 6, 10}));
    // y = 5 runs through both holes: x in 0..1, 3..4, 6..10.
    EXPECT_EQ(AxisLineChords(loops, 3, 2, 5.0, out), 6);
    EXPECT_EQ(out, (std::vector<double>{0, 1, 3, 4, 6, 10}));
    // x = 2 meets only the second hole: y in 0..2 and 8..10.
    EXPECT_EQ(AxisLineChords(loops, 3, 4, 2.0, out), 4);
    EXPECT_EQ(out, (std::vector<double>{0, 2, 8, 10}));
    // A line outside the region.
    EXPECT_EQ(AxisLineChords(loops, 3, 1, 12.0, out), 0);
    EXPECT_THROW(AxisLineChords(loops, 0, 1, 5.0, out), std::out_of_range);
}
