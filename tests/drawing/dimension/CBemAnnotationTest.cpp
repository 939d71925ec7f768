/*
 * Checks the two annotation kinds that carry a caption, text and flag. The tests set points, style
 * and texts directly, and the items appear only once RebuildGeometry has run.
 */
#include "drawing/dimension/CBemFlag.h"
#include "drawing/dimension/CBemText.h"

#include "BemTestHelpers.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/curves/CCseg.h"

#include <numbers>

TEST(CBemText, AnchorIsOffsetAlongTheLeftNormalOfTheDirection)
{
    CBemText text;
    text.position = CVertex(10, 20, 0);
    text.style.textOffset = 1.0;
    text.style.color = 0x01000017;
    text.texts[0] = "Pass 3";
    text.RebuildGeometry();
    ASSERT_EQ(text.items.size(), 1u);
    // Direction 0 has its left normal along +Y, so the anchor moves 3 units from y 20 to 23.
    ExpectTextItem(text, 0, 10, 23, 24);
    EXPECT_EQ(text.style.color, 0x01000017u);

    text.direction = std::numbers::pi / 2;
    text.RebuildGeometry();
    // Still one item: a second rebuild replaces the earlier item instead of adding to it. The left
    // normal now points along -X, hence x 10 - 3 = 7.
    ASSERT_EQ(text.items.size(), 1u);
    EXPECT_EQ(ItemAt(text, 0).p1, CVertex(7, 20, 0));
}

TEST(CBemText, EmptyTextHasNoItemsWhateverElseIsSet)
{
    CBemText text;
    // The first text decides: while it is empty, neither the prefix nor the requested override
    // produces an item.
    text.texts = {"", "R", "", "override"};
    text.style.useOverrideText = 1;
    text.RebuildGeometry();
    EXPECT_TRUE(text.items.empty());
    EXPECT_EQ(text.alignWord, 8);
}

TEST(CBemFlag, MarkStemAndCaptionFollowTheDirectionOrItsReverse)
{
    struct Case {
        std::uint32_t flags;
        double tipY;
        double textAngle;
    };
    // From p1 to p2 the direction is +X with its left normal +Y, so the tip is at y 1; BEM_OUTSIDE
    // reverses it and the tip lands at y -1.
    for (const Case& c : {Case{0, 1.0, std::numbers::pi}, Case{BEM_OUTSIDE, -1.0, 0.0}}) {
        SCOPED_TRACE(c.flags);
        CBemFlag flag;
        flag.p1 = CVertex(0, 0, 0);
        flag.p2 = CVertex(10, 0, 0);
        flag.style.flags = c.flags;
        flag.texts[0] = "7";
        flag.RebuildGeometry();
        ASSERT_EQ(flag.items.size(), 2u);
        const CBemGde& mark = ItemAt(flag, 0);
        EXPECT_EQ(mark.style.itemType, BEM_ITEM_FLAG_MARK);
        EXPECT_POINT_NEAR(mark.geometry->GetAt(0)->GetEndPoint(), 0.0, c.tipY);
        const CBemGde& caption = ItemAt(flag, 1);
        ExpectTextItem(flag, 1, 0.0, c.tipY, 6);
        EXPECT_EQ(caption.GetDisplayText(), "7");
        EXPECT_NEAR(caption.style.textAngle, c.textAngle, 1e-12);
        EXPECT_EQ(caption.style.textHeight, 2.5);
        EXPECT_EQ(caption.style.carriedWord3, 1);
    }
}

TEST(CBemAnnotation, ScalingMovesPointsButNeverTheValueOrTextHeight)
{
    CBemText text;
    text.position = CVertex(2, 4, 0);
    text.value = 5.0;
    // Even with the value scaling requested, an annotation keeps its value, unlike the linear
    // dimension in the transform test.
    text.Scale(0.5, true);
    EXPECT_EQ(text.position, CVertex(1, 2, 0));
    EXPECT_EQ(text.value, 5.0);
    EXPECT_EQ(text.style.textHeight, 3.0);

    CBemFlag flag;
    flag.p1 = CVertex(2, 0, 0);
    flag.p2 = CVertex(4, 0, 0);
    flag.value = 5.0;
    flag.Scale(2.0, true);
    EXPECT_EQ(flag.p2, CVertex(8, 0, 0));
    EXPECT_EQ(flag.value, 5.0);
}
