/*
 * Checks the curve queries of CPoint2DArray and the rectangle clipping of CVertexArray against
 * small shapes whose results can be worked out by hand. The curve tests treat the points as y over
 * x, so the first ones settle which interval an x belongs to and the later ones build on that for
 * interpolation and insertion. Calls that change their array get a non-const local one, so no
 * state passes between tests; the shared step curve is constant.
 */
#include "geometry/core/CPoint2DArray.h"
#include "geometry/core/CVertexArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {
const CPoint2DArray kSteps{{0, 0}, {10, 0}, {20, 0}};
}

TEST(Point2DArray, FindIntervalAtAndBeyondTheEnds)
{
    const struct {
        double x;
        // Intervals are half-open: x = 10 belongs to interval 1, which starts there, not to
        // interval 0, which ends there. The last x, 20, starts no interval and so gives -1, just
        // like values beyond the ends.
        int i;
    } cases[] = {{0, -1}, {5, 0}, {10, 1}, {19.9, 1}, {20, -1}, {-3, -1}, {25, -1}};
    for (const auto& c : cases) EXPECT_EQ(kSteps.FindInterval(c.x), c.i) << c.x;
    EXPECT_EQ(CPoint2DArray().FindInterval(1), -1);
    EXPECT_EQ((CPoint2DArray{{3, 1}}.FindInterval(3)), -1);
    // NaN passes both end tests; on a one-point curve it must not reach point 1.
    EXPECT_EQ((CPoint2DArray{{3, 1}}.FindInterval(std::nan(""))), -1);
    EXPECT_EQ((CPoint2DArray{{3, 1}}.InterpolateAt(std::nan("")).y), 1.0);
}

TEST(Point2DArray, InterpolationIsLinearInsideAndConstantBeyond)
{
    const CPoint2DArray c{{0, 1}, {10, 3}};
    const struct {
        double x, y;
    } cases[] = {{5, 2}, {-5, 1}, {0, 1}, {10, 3}, {15, 3}, {2.5, 1.5}};
    for (const auto& k : cases) {
        const CPoint2D p = c.InterpolateAt(k.x);
        EXPECT_EQ(p.x, k.x);
        EXPECT_DOUBLE_EQ(p.y, k.y) << k.x;
    }
    EXPECT_EQ(CPoint2DArray().InterpolateAt(4).y, 0.0);
    const CPoint2DArray vertical{{0, 1}, {5, 2}, {5, 7}, {9, 7}};
    EXPECT_EQ(vertical.InterpolateAt(5).y, 2.0);  // exact hit: the first point at x = 5 and its own y
    // Past a vertical step the later of the two points at x = 0 counts, so the curve is flat at 4
    // here.
    EXPECT_EQ((CPoint2DArray{{0, 1}, {0, 4}, {1, 4}}.InterpolateAt(0.5).y), 4.0);
}

TEST(Point2DArray, InsertPointAt)
{
    CPoint2DArray c{{0, 0}, {10, 5}, {20, 0}};
    // The two ends and an x before the curve insert nothing. An interior x that already has a
    // point does insert, which leaves (10, 5) in the array twice.
    c.InsertPointAt(0);
    c.InsertPointAt(20);
    c.InsertPointAt(-1);
    EXPECT_EQ(c.GetSize(), 3);
    c.InsertPointAt(10);
    ASSERT_EQ(c.GetSize(), 4);
    EXPECT_EQ(c[2], CPoint2D(10, 5));
    c.InsertStation(15);
    ASSERT_EQ(c.GetSize(), 5);
    // Halfway between (10, 5) and (20, 0) the curve is at 2.5. The index is 3 because the
    // duplicate of (10, 5) has already moved the tail by one.
    EXPECT_EQ(c[3], CPoint2D(15, 2.5));
}

TEST(Point2DArray, BoundingBoxAndNearestCrossing)
{
    const BoundingBox b = CPoint2DArray{{1, 2}, {3, -1}}.GetBoundingBox();
    EXPECT_EQ(b, BoundingBox(1, 3, -1, 2, 0, 0));
    EXPECT_TRUE(CPoint2DArray().GetBoundingBox().IsEmpty());

    const CPoint2DArray slope{{0, 0}, {10, 4}};
    EXPECT_EQ(slope.NearestCrossingAtY({4, 2}), CPoint2D(5, 2));
    // With no crossing the answer is x = 0 with the y asked for, so a caller can't tell it from a
    // real crossing at x = 0 by the value alone.
    EXPECT_EQ(slope.NearestCrossingAtY({4, 5}), CPoint2D(0, 5));  // above the curve
    EXPECT_EQ(CPoint2DArray().NearestCrossingAtY({4, 5}), CPoint2D(0, 5));

    const CPoint2DArray plateau{{0, 0}, {0, 2}, {10, 2}, {12, 0}};
    // On a horizontal piece at the asked height, the query point itself is the nearest hit.
    EXPECT_EQ(plateau.NearestCrossingAtY({4, 2}), CPoint2D(4, 2));
    EXPECT_EQ(plateau.NearestCrossingAtY({11.5, 1}), CPoint2D(11, 1));

    const CPoint2DArray peaks{{0, 0}, {2, 4}, {4, 0}, {6, 4}, {8, 0}};
    // Height 2 is crossed at x = 1, 3, 5 and 7; from 6.5 the nearest is 7.
    EXPECT_EQ(peaks.NearestCrossingAtY({6.5, 2}), CPoint2D(7, 2));
    EXPECT_EQ(peaks.NearestCrossingAtY({2, 4}), CPoint2D(2, 4));  // touches at a vertex
}

TEST(Point2DArray, RotationVolume)
{
    EXPECT_EQ((CPoint2DArray{{0, 0}, {10, 0}}.RotationVolume(0, 10)), 0.0);
    EXPECT_EQ((CPoint2DArray{{0, 5}, {10, 5}}.RotationVolume(0, 10)), 0.0);  // horizontal curve
    EXPECT_EQ((CPoint2DArray{{0, -1}, {10, -3}}.RotationVolume(0, 10)), 0.0);
    EXPECT_EQ((CPoint2DArray{{0, 1}, {10, 3}}.RotationVolume(20, 30)), 0.0);
    // The expected value equals 2 pi / 3 for a rise y = x from the axis to radius 1, plus 3 pi for
    // height 1 between radii 1 and 2.
    EXPECT_DOUBLE_EQ((CPoint2DArray{{1, 1}, {2, 1}, {2, 0}}.RotationVolume(0, 10)), 11 * std::numbers::pi / 3);
    // A cylinder shell: the step at x = 2 of height 1, radii 1..2 after the clip.
    const CPoint2DArray step{{0, 0}, {0, 1}, {3, 1}, {3, 0}};
    EXPECT_NEAR(step.RotationVolume(1, 2), std::numbers::pi * (4 - 1), 1e-12);
    // Swapped limits give the same volume with the same sign.
    EXPECT_NEAR(step.RotationVolume(2, 1), std::numbers::pi * (4 - 1), 1e-12);
}

TEST(Point2DArray, SimplifyAreaProfile)
{
    const double pi = std::numbers::pi;
    CPoint2DArray c{{0, pi * 1}, {10, pi * 1.00001 * 1.00001}, {20, pi * 4}};
    c.SimplifyAreaProfile();
    ASSERT_EQ(c.GetSize(), 3);
    // The y values are areas, compared through their radii: 1 and 1.00001 are close enough to be
    // levelled, and the first point takes the area of the second.
    EXPECT_NEAR(c[0].y, pi * 1.00001 * 1.00001, 1e-12);
    EXPECT_NEAR(c[1].y, c[0].y, 1e-12);

    CPoint2DArray slope{{0, pi * 1}, {10, pi * 4}, {20, pi * 9}, {30, pi * 9}};
    slope.SimplifyAreaProfile();
    // The radii are 1, 2, 3, 3. The point at x = 10 lies on the straight line of radius from 1 to
    // 3 and goes, although the areas themselves are not linear.
    ASSERT_EQ(slope.GetSize(), 3);
    EXPECT_EQ(slope[1].x, 20.0);
    EXPECT_NEAR(slope[1].y, pi * 9, 1e-12);

    CPoint2DArray negative{{0, -pi}, {10, pi}, {20, 4 * pi}};
    negative.SimplifyAreaProfile();
    // A negative area has no real square root, so its sign must survive the way to a radius and
    // back.
    EXPECT_FALSE(std::isnan(negative[0].y));
    EXPECT_NEAR(negative[0].y, -pi, 1e-12);

    CPoint2DArray two{{0, 5}, {1, 7}};
    two.SimplifyAreaProfile();
    EXPECT_EQ(two[1].y, 7.0);
}

TEST(Point2DArray, ClipPolygonToRect)
{
    const CVertexArray square{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
    CVertexArray inner = square;
    EXPECT_TRUE(ClipPolygonToRect(BoundingRect(1, 3, 1, 3), inner));
    // A closed ring stays closed after the cut, with its first corner repeated at the end.
    EXPECT_EQ(inner.Points(), (std::vector<CVertex>{{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {1, 1, 0}}));

    CVertexArray same = square;
    EXPECT_FALSE(ClipPolygonToRect(BoundingRect(-1, 5, -1, 5), same));
    EXPECT_EQ(same.Points(), square.Points());

    CVertexArray empty;
    EXPECT_FALSE(ClipPolygonToRect(BoundingRect(0, 1, 0, 1), empty));

    // An open triangle cut by x <= 1: crossings take z of the previous point,
    // the ring is not closed, each stage starts with its second point.
    CVertexArray open{{0, 0, 7}, {2, 0, 8}, {0, 2, 9}};
    EXPECT_TRUE(ClipPolygonToRect(BoundingRect(-5, 1, -5, 5), open));
    EXPECT_EQ(open.Points(), (std::vector<CVertex>{{0, 0, 7}, {1, 0, 7}, {1, 1, 8}, {0, 2, 9}}));

    // Wholly outside: no edge crosses a side, nothing is clipped (callers test extents first).
    CVertexArray outside{{10, 10, 0}, {11, 10, 0}, {11, 11, 0}};
    EXPECT_FALSE(ClipPolygonToRect(BoundingRect(0, 1, 0, 1), outside));
    EXPECT_EQ(outside.GetSize(), 3);
}
