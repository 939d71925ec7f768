/*
 * Covers CBemRising in its linear, angle and arc length modes, and the arc radius of CBemAngular.
 * The style flags choose the mode: with none set the dimension is linear and takes the value it
 * was given, otherwise the value comes from the clockwise sweep about the centre. Fields changed
 * by hand take effect on the items with the next RebuildGeometry.
 */
#include "drawing/dimension/CBemAngular.h"
#include "drawing/dimension/CBemRising.h"

#include "BemTestHelpers.h"
#include "geometry/core/CTransform.h"

#include <cmath>
#include <numbers>

namespace {

SBemStyle RisingStyle(std::uint32_t flags)
{
    SBemStyle s;
    s.flags = flags;
    return s;
}

} // namespace

TEST(CBemRising, ValueIsTheClockwiseSweepInDegreesOrAsArcLength)
{
    EXPECT_DOUBLE_EQ(CBemRising(RisingStyle(BEM_ANGLE_DEGREES), CVertex(0, 1, 0), CVertex(1, 0, 0), CVertex(0, 2, 0)).value,
                     90.0);
    // Swapping the points gives the rest of the circle, 360 - 90 = 270, because the sweep runs
    // clockwise from p1 to p2.
    EXPECT_DOUBLE_EQ(CBemRising(RisingStyle(BEM_ANGLE_DEGREES), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, 2, 0)).value,
                     270.0);
    // The length uses the radius of the measured points, 2 * pi / 2 = pi. The position point at
    // radius 3 does not enter.
    const CBemRising arc(RisingStyle(BEM_ARC), CVertex(0, 2, 0), CVertex(2, 0, 0), CVertex(0, 3, 0));
    EXPECT_DOUBLE_EQ(arc.value, std::numbers::pi);
    EXPECT_EQ(arc.kind, BEM_KIND_RISING);
    EXPECT_EQ(arc.centre, CVertex(0, 0, 0));
}

TEST(CBemRising, LinearModeStandsTheTextUprightBesideTheSecondWitnessLine)
{
    CBemRising dim;
    dim.p1 = CVertex(0, 0, 0);
    dim.p2 = CVertex(20, 0, 0);
    dim.p3 = CVertex(0, 10, 0);
    dim.value = 20.0;
    dim.RebuildGeometry();
    ASSERT_EQ(dim.items.size(), 4u);
    ExpectLineItem(dim, 0, BEM_ITEM_LINE, 0, 0, 0, 11.5);
    ExpectLineItem(dim, 1, BEM_ITEM_LINE, 20, 0, 20, 11.5);
    // The text starts 0.75 past the witness line's end at 11.5, and its baseline is 1.2 to the
    // right of that line.
    ExpectTextItem(dim, 2, 21.2, 12.25, 24);
    EXPECT_NEAR(ItemAt(dim, 2).style.textAngle, std::numbers::pi / 2, 1e-15);
    ExpectLineItem(dim, 3, BEM_ITEM_TERMINATED_LINE, 0, 10, 20, 10);
    EXPECT_EQ(ItemAt(dim, 3).style.endTerminator, BEM_TERM_ARROW);

    // Below the points the text hangs down, right-aligned.
    dim.p3 = CVertex(0, -10, 0);
    // The text is still found at index 2, so a rebuild replaces the items instead of appending to
    // them.
    dim.RebuildGeometry();
    ExpectTextItem(dim, 2, 21.2, -12.25, 26);
}

TEST(CBemRising, AngleModeDrawsAClockwiseArcAndRadialText)
{
    const CBemRising dim(RisingStyle(BEM_ANGLE_DEGREES | BEM_SUFFIX_DEGREE), CVertex(0, 10, 0), CVertex(10, 0, 0),
                         CVertex(0, 12, 0));
    EXPECT_EQ(dim.GetDisplayText(), "90\xC2\xB0");
    ASSERT_EQ(dim.items.size(), 4u);
    ExpectLineItem(dim, 0, BEM_ITEM_LINE, 0, 10, 0, 13.5);
    ExpectLineItem(dim, 1, BEM_ITEM_LINE, 10, 0, 13.5, 0);
    ExpectTextItem(dim, 2, 14.25, -1.2, 24);
    const CBemGde& arc = ItemAt(dim, 3);
    EXPECT_EQ(arc.style.itemType, BEM_ITEM_ARC);
    // The negative radius marks a clockwise arc. Its size is the distance of p3 from the centre,
    // and the witness lines end 1.5 further out at 13.5.
    EXPECT_EQ(arc.arc.radius, -12.0);
    EXPECT_POINT_NEAR(arc.arc.start, 0, 12);
    EXPECT_POINT_NEAR(arc.arc.end, 12, 0);
}

TEST(CBemRising, AngleWithArcLengthKeepsOneBracketedLengthOverRebuilds)
{
    CBemRising dim(RisingStyle(BEM_ANGLE_DEGREES | BEM_ARC | BEM_SUFFIX_DEGREE), CVertex(0, 10, 0), CVertex(10, 0, 0),
                   CVertex(0, 12, 0));
    EXPECT_EQ(dim.GetDisplayText(), "90\xC2\xB0 (15.7)");
    // The length 10 * pi / 2 = 15.7 is added to the text during a rebuild, so repeating the
    // rebuild must not add a second bracket.
    dim.RebuildGeometry();
    dim.RebuildGeometry();
    EXPECT_EQ(dim.GetDisplayText(), "90\xC2\xB0 (15.7)");
    EXPECT_EQ(ItemAt(dim, 2).GetDisplayText(), "90\xC2\xB0 (15.7)");
}

TEST(CBemRising, TransformAndScaleMoveAllFourPoints)
{
    CBemRising dim(RisingStyle(BEM_ARC), CVertex(0, 2, 0), CVertex(2, 0, 0), CVertex(0, 3, 0));
    dim.Scale(2.0, true);
    EXPECT_EQ(dim.p3, CVertex(0, 6, 0));
    // Radius 2 becomes 4 and the quarter circle 2 * pi long: the value has to follow the scale,
    // not just the points.
    EXPECT_DOUBLE_EQ(dim.value, 2 * std::numbers::pi);
    CTransform t;
    t.Translate(CVektor(1, 1, 0));
    dim.Transform(t);
    EXPECT_EQ(dim.centre, CVertex(1, 1, 0));
    EXPECT_EQ(dim.p1, CVertex(1, 5, 0));
}

TEST(CBemAngular, ArcRadiusIsMeasuredFromTheCrossingOrTheMiddleOfParallelLines)
{
    CBemAngular crossing;
    crossing.p1 = CVertex(0, 0, 0);
    crossing.p2 = CVertex(10, 0, 0);
    crossing.p3 = CVertex(5, -5, 0);
    crossing.p4 = CVertex(5, 5, 0);
    crossing.arcPoint = CVertex(5, 7, 0);
    // The lines cross at (5, 0), 7 below the arc point.
    EXPECT_NEAR(crossing.GetArcRadius(), 7.0, 1e-12);
    crossing.RebuildGeometry();
    EXPECT_TRUE(crossing.items.empty());

    CBemAngular parallel = crossing;
    // The lines y = 0 and y = 4 have no crossing, so the radius needs another reference point.
    parallel.p3 = CVertex(0, 4, 0);
    parallel.p4 = CVertex(10, 4, 0);
    parallel.arcPoint = CVertex(0, 2, 0);
    parallel.style.textOffset = 1.0;
    EXPECT_NEAR(parallel.GetArcRadius(), 3.0, 1e-12);
}
