#include "geometry/core/IntersectIntervalLists.h"

#include <gtest/gtest.h>

#include <limits>

TEST(IntersectIntervalLists, Cases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::vector<double> a, b, out;
    } cases[] = {
        {{0, 2, 4, 6}, {1, 5}, {1, 2, 4, 5}},
        {{1, 5}, {0, 2, 4, 6}, {1, 2, 4, 5}},
        {{0, 10}, {}, {}},
        {{}, {0, 10}, {}},
        {{0, 1}, {1, 2}, {}},                 // touching intervals do not overlap
        {{0, 4, 6, 10}, {0, 4, 6, 10}, {0, 4, 6, 10}},
        {{0, 10}, {0, 3, 4, 6, 7, 10}, {0, 3, 4, 6, 7, 10}},
        {{0, 10, 20}, {5, 30}, {5, 10}},      // a start without its end is no interval
        {{0, nan, 4, 6}, {1, 5}, {}},         // a NaN end still lets the walk finish
    };
    for (const auto& c : cases) {
        std::vector<double> out{99};
        EXPECT_EQ(IntersectIntervalLists(c.a, c.b, out), int(c.out.size()));
        EXPECT_EQ(out, c.out);
    }
}

TEST(IntersectIntervalLists, OutMayBeAnInput)
{
    std::vector<double> a{0, 2, 4, 6};
    EXPECT_EQ(IntersectIntervalLists(a, {1, 5}, a), 4);
    EXPECT_EQ(a, (std::vector<double>{1, 2, 4, 5}));
}
