/*
 * Checks the leader and text that CBemRadius builds from the arc point, a leader end point and the
 * centre, in that order. The text is item 0, the leader item 1 and an optional centre cross item
 * 2. Most expected values follow from the direction of the arc point as seen from the centre and
 * from the text width.
 */
#include "drawing/dimension/CBemRadius.h"

#include "BemTestHelpers.h"

#include <cmath>
#include <numbers>

TEST(CBemRadius, LeaderIsLongEnoughForArrowAndTextWhichStandsAboveIt)
{
    // The given leader of 10 is too short: 6 for the arrow plus 3 * 1.95 for "R10" makes 11.85, so
    // it ends at 10 - 11.85 = -1.85.
    const CBemRadius dim(SBemStyle{}, CVertex(10, 0, 0), CVertex(0, 0, 0), CVertex(0, 0, 0));
    EXPECT_EQ(dim.kind, BEM_KIND_RADIUS);
    EXPECT_EQ(dim.value, 10.0);
    EXPECT_TRUE(dim.style.HasFlag(BEM_PREFIX_RADIUS));
    EXPECT_EQ(dim.GetDisplayText(), "R10");
    ASSERT_EQ(dim.items.size(), 2u);
    ExpectTextItem(dim, 0, -1.85, 0.75, 24);
    EXPECT_EQ(ItemAt(dim, 0).style.textAngle, 0.0);
    ExpectLineItem(dim, 1, BEM_ITEM_TERMINATED_LINE, 10, 0, -1.85, 0);
    EXPECT_EQ(ItemAt(dim, 1).style.startTerminator, BEM_TERM_ARROW);
    EXPECT_EQ(ItemAt(dim, 1).style.endTerminator, BEM_TERM_NONE);
}

TEST(CBemRadius, TextNeverReadsUpsideDown)
{
    struct Case {
        double degrees;
        std::uint32_t align;
        double textAngle;
    };
    // Past 90 degrees the text is turned by half a circle and aligned at its other end, so 180
    // reads at angle 0; from 300 it is left as it is.
    const Case cases[] = {{90.0, 24, std::numbers::pi / 2}, {90.02, 26, (90.02 - 180.0 + 360.0) * std::numbers::pi / 180},
                          {180.0, 26, 0.0}, {269.9, 26, 89.9 * std::numbers::pi / 180}, {300.0, 24, 300.0 * std::numbers::pi / 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const double a = c.degrees * std::numbers::pi / 180.0;
        const CVertex u(std::cos(a), std::sin(a), 0.0);
        const CBemRadius dim(SBemStyle{}, 20.0 * u, CVertex(0, 0, 0), CVertex(0, 0, 0));
        const CBemGde& text = ItemAt(dim, 0);
        EXPECT_EQ(text.style.textAlign, c.align);
        EXPECT_NEAR(std::remainder(text.style.textAngle - c.textAngle, 2 * std::numbers::pi), 0.0, 1e-9);
        // The anchor keeps a quarter text height to the left of the leader as read.
        const CVertex end = ItemAt(dim, 1).p2;
        const CVektor lift = text.p1 - end;
        EXPECT_NEAR(lift.Length(), 0.75, 1e-9);
        // Length and projection are both 0.75, which together mean that the lift is exactly
        // perpendicular to the text.
        EXPECT_NEAR(Dot(lift, CVertex(-std::sin(text.style.textAngle), std::cos(text.style.textAngle), 0)), 0.75, 1e-9);
    }

    const CBemRadius left(SBemStyle{}, CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(10, 0, 0));
    ExpectTextItem(left, 0, 11.85, 0.75, 26);
}

TEST(CBemRadius, HalfDiameterCentreMarkAndReversedDirection)
{
    SBemStyle s;
    s.flags = BEM_HALF | BEM_PREFIX_DIAMETER | BEM_CENTER_MARK;
    const CBemRadius dim(s, CVertex(10, 0, 0), CVertex(-30, 0, 0), CVertex(0, 0, 0));
    // The literal is split because a hex escape would swallow the digits "20".
    EXPECT_EQ(dim.GetDisplayText(), "\xC3\x98" "20");
    ASSERT_EQ(dim.items.size(), 3u);
    // A half leader stops 3 beyond the centre, whatever the distant end point at -30 says.
    ExpectLineItem(dim, 1, BEM_ITEM_TERMINATED_LINE, 10, 0, -3, 0);
    ExpectLineItem(dim, 2, BEM_ITEM_CROSS, 0, 0, 0, 0);
    // The cross is not part of the dimension's box.
    EXPECT_GE(dim.GetBoundingBox().ymin, -0.5);

    s.flags = BEM_OUTSIDE;
    const CBemRadius out(s, CVertex(10, 0, 0), CVertex(0, 0, 0), CVertex(0, 0, 0));
    // Outside, the same 11.85 runs away from the centre: 10 + 11.85 = 21.85.
    ExpectLineItem(out, 1, BEM_ITEM_TERMINATED_LINE, 10, 0, 21.85, 0);
}
