/*
 * Checks how a box grows from empty by points and other boxes, and when two boxes count as
 * overlapping.
 */
#include "drawing/core/BoundingBox2D.h"

#include <gtest/gtest.h>

TEST(BoundingBox2D, EmptyBoxTakesTheFirstPointOrBoxExactly)
{
    BoundingBox2D box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.Width(), 0.0);
    box.Add(BoundingBox2D{});
    EXPECT_TRUE(box.IsEmpty());

    box.Add(3.0, -2.0);
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_EQ(box, (BoundingBox2D{3.0, 3.0, -2.0, -2.0}));

    box.Add(BoundingBox2D{-1.0, 0.0, 5.0, 6.0});
    // The fields run min x, max x, min y, max y, so x becomes min(3, -1) to max(3, 0) and y
    // min(-2, 5) to max(-2, 6).
    EXPECT_EQ(box, (BoundingBox2D{-1.0, 3.0, -2.0, 6.0}));
    EXPECT_EQ(box.Width(), 4.0);
    EXPECT_EQ(box.Height(), 8.0);
}

TEST(BoundingBox2D, OverlapCountsTouchingEdgesAndNeverAnEmptyBox)
{
    const BoundingBox2D a{0, 10, 0, 10};
    EXPECT_TRUE(a.Overlaps(BoundingBox2D{10, 20, 5, 6}));
    EXPECT_FALSE(a.Overlaps(BoundingBox2D{10.5, 20, 5, 6}));
    EXPECT_FALSE(a.Overlaps(BoundingBox2D{}));
    EXPECT_FALSE(BoundingBox2D{}.Overlaps(a));
}
