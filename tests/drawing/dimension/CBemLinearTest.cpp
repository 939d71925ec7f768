/*
 * Builds horizontal, vertical and parallel dimensions from two measured points and a position
 * point, and compares the resulting drawing items with worked coordinates. CBemHorz and
 * CBemParallel build their items on construction, while CBemVert is filled field by field and then
 * rebuilt. Items are addressed by index, so their order is checked too: witness lines come first,
 * then text before line for CBemHorz and CBemVert, but line before text for CBemParallel.
 */
#include "drawing/dimension/CBemHorz.h"
#include "drawing/dimension/CBemParallel.h"
#include "drawing/dimension/CBemVert.h"

#include "BemTestHelpers.h"
#include "geometry/core/CGroupArray.h"

#include <cmath>
#include <numbers>

namespace {

// Everything but the flags stays at its default, and the literals below rest on that: text 3 high,
// 1.95 wide per character, lifted 0.75 off its line, and witness lines running 1.5 past it.
SBemStyle Style(std::uint32_t flags = 0)
{
    SBemStyle s;
    s.flags = flags;
    return s;
}

// The rebuild comes last because it makes the items from the fields set before it. The value is an
// absolute difference, so y = 0 and 20 give 20 in either order.
CBemVert MakeVert(const SBemStyle& s, const CVertex& a, const CVertex& b, const CVertex& c)
{
    CBemVert v;
    v.style = s;
    v.p1 = a;
    v.p2 = b;
    v.p3 = c;
    v.value = std::fabs(b.y - a.y);
    v.RebuildGeometry();
    return v;
}

} // namespace

TEST(CBemHorz, InsideTextStandsCentredAboveTheLineBetweenTwoArrows)
{
    const CBemHorz dim(Style(), CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(10, 10, 0));
    EXPECT_EQ(dim.kind, BEM_KIND_HORZ);
    EXPECT_EQ(dim.value, 20.0);
    EXPECT_EQ(dim.GetDisplayText(), "20");
    EXPECT_EQ(dim.style.color, kBemDimensionColor);
    ASSERT_EQ(dim.items.size(), 4u);
    ExpectLineItem(dim, 0, BEM_ITEM_LINE, 0, 0, 0, 11.5);
    ExpectLineItem(dim, 1, BEM_ITEM_LINE, 20, 0, 20, 11.5);
    ExpectTextItem(dim, 2, 10, 10.75, 30);
    ExpectLineItem(dim, 3, BEM_ITEM_TERMINATED_LINE, 0, 10, 20, 10);
    EXPECT_EQ(ItemAt(dim, 3).style.startTerminator, BEM_TERM_ARROW);
    EXPECT_EQ(ItemAt(dim, 3).style.endTerminator, BEM_TERM_ARROW);
    EXPECT_EQ(ItemAt(dim, 3).geometry->GetAt(0)->GetColor(), kBemDimensionColor);

    // The constructor puts the point with the smaller x first. CBemVert keeps the order it is
    // given.
    const CBemHorz swapped(Style(), CVertex(20, 0, 0), CVertex(0, 0, 0), CVertex(10, 10, 0));
    EXPECT_EQ(swapped.value, 20.0);
    EXPECT_EQ(swapped.p1, CVertex(0, 0, 0));
}

TEST(CBemHorz, PlacementFollowsLengthFlagsAndTheSideOfThePositionPoint)
{
    // textX is the anchor. Outside on the left it is 0 - 6 - 1.95 = -7.95, on the right 5 + 6 +
    // 1.95 = 12.95. Forced outside, "20" is 3.9 wide and gives -9.9; its position x = 10 is
    // exactly the middle, which counts as left.
    struct Case {
        const char* name;
        double x2;
        double p3x;
        std::uint32_t flags;
        std::size_t items;
        double textX;
        std::uint32_t align;
    };
    // Short distances: A2 = 6 > 5; the text "5" is 1.95 wide.
    const Case cases[] = {
        {"short, text left", 5, 1, 0, 5, -7.95, 24},
        {"short, text right", 5, 4, 0, 5, 12.95, 26},
        {"forced inside", 5, 4, BEM_TEXT_INSIDE, 4, 2.5, 30},
        {"forced outside", 20, 10, BEM_OUTSIDE, 5, -9.9, 24},
        {"no witness lines", 20, 10, BEM_NO_WITNESS1 | BEM_NO_WITNESS2, 2, 10, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CBemHorz dim(Style(c.flags), CVertex(0, 0, 0), CVertex(c.x2, 0, 0), CVertex(c.p3x, 10, 0));
        ASSERT_EQ(dim.items.size(), c.items);
        // The witness lines are the first two items, so without them the text moves from index 2
        // to 0.
        const std::size_t text = c.items == 2 ? 0 : 2;
        ExpectTextItem(dim, text, c.textX, 10.75, c.align);
    }

    // Outside, each arrow sits on its witness line and its line runs on under the text.
    const CBemHorz left(Style(), CVertex(0, 0, 0), CVertex(5, 0, 0), CVertex(1, 10, 0));
    ExpectLineItem(left, 3, BEM_ITEM_TERMINATED_LINE, 0, 10, -7.95, 10);
    ExpectLineItem(left, 4, BEM_ITEM_TERMINATED_LINE, 5, 10, 11, 10);
    EXPECT_EQ(ItemAt(left, 3).style.startTerminator, BEM_TERM_ARROW);
    EXPECT_EQ(ItemAt(left, 3).style.endTerminator, BEM_TERM_NONE);
}

TEST(CBemHorz, HalfAndShortWitnessFlags)
{
    // A short witness line covers 1.5 on either side of y = 10 instead of starting at the measured
    // point. The half flag drops the second terminator here but leaves the line at its full
    // length.
    SBemStyle s = Style(BEM_HALF | BEM_SHORT_WITNESS);
    s.startTerminator = BEM_TERM_DOT;
    const CBemHorz dim(s, CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(10, 10, 0));
    ExpectLineItem(dim, 0, BEM_ITEM_LINE, 0, 8.5, 0, 11.5);
    ExpectLineItem(dim, 3, BEM_ITEM_TERMINATED_LINE, 0, 10, 20, 10);
    EXPECT_EQ(ItemAt(dim, 3).style.startTerminator, BEM_TERM_DOT);
    EXPECT_EQ(ItemAt(dim, 3).style.endTerminator, BEM_TERM_NONE);

    // Witness lines below the dimension line point downwards.
    const CBemHorz below(Style(), CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(10, -10, 0));
    ExpectLineItem(below, 0, BEM_ITEM_LINE, 0, 0, 0, -11.5);
}

TEST(CBemVert, TextReadsUpwardsLeftOfTheLineAndEitherPointOrderWorks)
{
    // Reversed points swap the ends of the lines, which follow p1 and p2, while the text stays
    // 0.75 left of x = 10, halfway up.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const CVertex a(0, 0, 0), b(0, 20, 0);
        const CBemVert dim = MakeVert(Style(), reversed ? b : a, reversed ? a : b, CVertex(10, 10, 0));
        ASSERT_EQ(dim.items.size(), 4u);
        ExpectLineItem(dim, 0, BEM_ITEM_LINE, 0, reversed ? 20 : 0, 11.5, reversed ? 20 : 0);
        ExpectTextItem(dim, 2, 9.25, 10, 30);
        EXPECT_NEAR(ItemAt(dim, 2).style.textAngle, std::numbers::pi / 2.0, 1e-15);
        ExpectLineItem(dim, 3, BEM_ITEM_TERMINATED_LINE, 10, reversed ? 20 : 0, 10, reversed ? 0 : 20);
    }
}

TEST(CBemVert, HalfMovesTheFreeEndAndOutsideTextGoesToThePositionSide)
{
    SBemStyle s = Style(BEM_HALF);
    s.endTerminator = BEM_TERM_DOT;
    // Position y = 5 is below the middle, so the lower end keeps its arrow and the upper one moves
    // 3 outwards, from 20 to 23. With y = 15 the lower end is the free one and goes to -3.
    const CBemVert low = MakeVert(s, CVertex(0, 0, 0), CVertex(0, 20, 0), CVertex(10, 5, 0));
    ExpectLineItem(low, 3, BEM_ITEM_TERMINATED_LINE, 10, 0, 10, 23);
    EXPECT_EQ(ItemAt(low, 3).style.startTerminator, BEM_TERM_ARROW);
    EXPECT_EQ(ItemAt(low, 3).style.endTerminator, BEM_TERM_NONE);
    const CBemVert high = MakeVert(s, CVertex(0, 0, 0), CVertex(0, 20, 0), CVertex(10, 15, 0));
    ExpectLineItem(high, 3, BEM_ITEM_TERMINATED_LINE, 10, -3, 10, 20);
    EXPECT_EQ(ItemAt(high, 3).style.startTerminator, BEM_TERM_NONE);
    EXPECT_EQ(ItemAt(high, 3).style.endTerminator, BEM_TERM_DOT);

    // Position 4 is above the middle 2.5 and sends the text up to 5 + 6 + 1.95 = 12.95. A position
    // exactly in the middle sends it down to -7.95.
    const CBemVert up = MakeVert(Style(), CVertex(0, 0, 0), CVertex(0, 5, 0), CVertex(10, 4, 0));
    ASSERT_EQ(up.items.size(), 5u);
    ExpectTextItem(up, 2, 9.25, 12.95, 26);
    ExpectLineItem(up, 3, BEM_ITEM_TERMINATED_LINE, 10, 0, 10, -6);
    ExpectLineItem(up, 4, BEM_ITEM_TERMINATED_LINE, 10, 5, 10, 12.95);
    const CBemVert down = MakeVert(Style(), CVertex(0, 0, 0), CVertex(0, 5, 0), CVertex(10, 2.5, 0));
    ExpectTextItem(down, 2, 9.25, -7.95, 24);
}

TEST(CBemParallel, AlongXItDrawsWhatTheHorizontalDimensionDraws)
{
    const CBemParallel par(Style(), CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(10, 10, 0), 0.0);
    const CBemHorz horz(Style(), CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(10, 10, 0));
    EXPECT_EQ(par.kind, BEM_KIND_PARALLEL);
    EXPECT_EQ(par.value, 20.0);
    ASSERT_EQ(par.items.size(), 4u);
    // Witness lines, dimension line, text (the text comes last here).
    for (std::size_t i : {0u, 1u})
        ExpectLineItem(par, i, BEM_ITEM_LINE, horz.items[i]->p1.x, horz.items[i]->p1.y, horz.items[i]->p2.x,
                       horz.items[i]->p2.y);
    ExpectLineItem(par, 2, BEM_ITEM_TERMINATED_LINE, 0, 10, 20, 10);
    ExpectTextItem(par, 3, 10, 10.75, 30);
}

TEST(CBemParallel, ObliqueDistanceAndWitnessLinesOfPointsOnTheLine)
{
    const double r = std::sqrt(0.5);
    // The points are sqrt(200) = 14.142 apart, shown with one decimal. The text is lifted 0.75
    // along the normal (-r, r), away from the witness lines.
    const CBemParallel dim(Style(), CVertex(10, 0, 0), CVertex(0, -10, 0), CVertex(5, -5, 0), std::numbers::pi / 4);
    EXPECT_NEAR(dim.value, 14.142135623730951, 1e-12);
    EXPECT_EQ(dim.GetDisplayText(), "14.1");
    ASSERT_EQ(dim.items.size(), 4u);
    // The measured points lie on the dimension line: witness lines stand out along -m.
    ExpectLineItem(dim, 0, BEM_ITEM_LINE, 10, 0, 10 + 1.5 * r, -1.5 * r);
    ExpectLineItem(dim, 1, BEM_ITEM_LINE, 0, -10, 1.5 * r, -10 - 1.5 * r);
    ExpectLineItem(dim, 2, BEM_ITEM_TERMINATED_LINE, 10, 0, 0, -10);
    ExpectTextItem(dim, 3, 5 - 0.75 * r, -5 + 0.75 * r, 30);
    EXPECT_NEAR(ItemAt(dim, 3).style.textAngle, std::numbers::pi / 4, 1e-15);
}

TEST(CBemParallel, OutsideEndsAndHalfLinesFollowTheSideOfThePositionPoint)
{
    // d points from p2 towards p1: the outside ends lie beyond the witness lines.
    const CBemParallel out(Style(), CVertex(0, 0, 0), CVertex(5, 0, 0), CVertex(1, 10, 0), std::numbers::pi);
    ASSERT_EQ(out.items.size(), 5u);
    ExpectLineItem(out, 2, BEM_ITEM_TERMINATED_LINE, 0, 10, -7.95, 10);
    ExpectLineItem(out, 3, BEM_ITEM_TERMINATED_LINE, 5, 10, 11, 10);
    EXPECT_EQ(ItemAt(out, 2).style.endTerminator, BEM_TERM_NONE);
    ExpectTextItem(out, 4, -7.95, 9.25, 26);

    // Position 15 is past the middle, so the end at 20 keeps its arrow. Here the half line is
    // shortened as well, starting at 13 instead of 0.
    const CBemParallel half(Style(BEM_HALF), CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(15, 10, 0), 0.0);
    ASSERT_EQ(half.items.size(), 4u);
    ExpectLineItem(half, 2, BEM_ITEM_TERMINATED_LINE, 13, 10, 20, 10);
    EXPECT_EQ(ItemAt(half, 2).style.startTerminator, BEM_TERM_NONE);
    EXPECT_EQ(ItemAt(half, 2).style.endTerminator, BEM_TERM_ARROW);
    ExpectTextItem(half, 3, 15, 10.75, 30);
}
