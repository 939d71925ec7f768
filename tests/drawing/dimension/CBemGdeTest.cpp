/*
 * Checks the single drawn item from which dimensions are built. The constructor chosen and the
 * item type decide which members go into the item's geometry group: edges for lines and arrows,
 * circles for dots and arcs, a curve for the flag mark. The tests read the members by index, so
 * the order in which an item adds them is part of what is checked. Unlike a whole dimension, an
 * item moves its geometry together with its points, without a rebuild.
 */
#include "drawing/dimension/CBemGde.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/curves/CCseg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// A default style with only the type and colour set; the tests rely on its arrow length of 3 and
// its arrow terminators at both ends.
SBemStyle ItemStyle(std::int32_t itemType)
{
    SBemStyle s;
    s.itemType = itemType;
    s.color = kBemDimensionColor;
    return s;
}

void ExpectPoint(const CVertex& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// The index has to name a straight edge. In an arc item member 0 is the arc itself, so the edges
// begin at 1 there.
const CEdge& EdgeAt(const CBemGde& item, int i)
{
    const auto* edge = dynamic_cast<const CEdge*>(item.geometry->GetAt(i));
    EXPECT_NE(edge, nullptr);
    return *edge;
}

} // namespace

TEST(CBemGde, TerminatedLinePutsArrowTipsOnTheEndsWithBodiesAlongTheLine)
{
    const CBemGde item(ItemStyle(BEM_ITEM_TERMINATED_LINE), CVertex(0, 0, 0), CVertex(10, 0, 0));
    ASSERT_NE(item.geometry, nullptr);
    EXPECT_EQ(item.geometry->GetName(), "BemGde");
    // Three edges for each of the two arrows, then the line itself as the last member, index 6.
    ASSERT_EQ(item.geometry->GetSize(), 7);
    // Start arrow: tip, upper back corner, lower back corner.
    ExpectPoint(EdgeAt(item, 0).start, 0.0, 0.0);
    // The half width is 0.1316525 of the arrow length: 3 * 0.1316525 = 0.3949575.
    ExpectPoint(EdgeAt(item, 0).end, 3.0, -0.3949575);
    ExpectPoint(EdgeAt(item, 1).end, 3.0, 0.3949575);
    ExpectPoint(EdgeAt(item, 2).end, 0.0, 0.0);
    ExpectPoint(EdgeAt(item, 3).start, 10.0, 0.0);
    // The end arrow is the start arrow given a half turn about the middle of the line: the corner
    // (3, -0.39) becomes (7, 0.39).
    ExpectPoint(EdgeAt(item, 3).end, 7.0, 0.3949575);
    ExpectPoint(EdgeAt(item, 4).end, 7.0, -0.3949575);
    ExpectPoint(EdgeAt(item, 6).start, 0.0, 0.0);
    ExpectPoint(EdgeAt(item, 6).end, 10.0, 0.0);
    for (const CGeo* member : item.geometry->GetMembers())
        EXPECT_EQ(member->GetColor(), kBemDimensionColor);
}

TEST(CBemGde, DotTerminatorIsAHalfMarkCircleAndUnknownCodesDrawNothing)
{
    SBemStyle s = ItemStyle(BEM_ITEM_TERMINATED_LINE);
    s.startTerminator = BEM_TERM_DOT;
    s.endTerminator = 2;
    const CBemGde item(s, CVertex(0, 0, 0), CVertex(10, 0, 0));
    // One circle for the start and the line; the end code 2 adds no member.
    ASSERT_EQ(item.geometry->GetSize(), 2);
    const auto* dot = dynamic_cast<const CCircle*>(item.geometry->GetAt(0));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->radius, 0.5);
    EXPECT_TRUE(dot->IsFullCircle());
    EXPECT_EQ(dot->center, CVertex(0, 0, 0));
    EXPECT_NE(dynamic_cast<const CEdge*>(item.geometry->GetAt(1)), nullptr);
}

TEST(CBemGde, MarksCrossAndPlainItemsByItemType)
{
    struct Case {
        std::int32_t type;
        int members;
    };
    // Type 3 stands for a code that draws nothing. Such items, like the arc and text types built
    // from two points, still get a group, only an empty one.
    const Case cases[] = {{BEM_ITEM_CROSS, 2}, {BEM_ITEM_FLAG_MARK, 1}, {BEM_ITEM_LINE, 1},
                          {BEM_ITEM_DOT, 1},   {BEM_ITEM_ARC, 0},       {BEM_ITEM_TEXT, 0}, {3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const CBemGde item(ItemStyle(c.type), CVertex(1, 2, 0), CVertex(4, 6, 0));
        ASSERT_NE(item.geometry, nullptr);
        EXPECT_EQ(item.geometry->GetSize(), c.members);
    }

    SBemStyle s = ItemStyle(BEM_ITEM_CROSS);
    s.markSize = 2.0;
    const CBemGde cross(s, CVertex(5, 5, 0), CVertex());
    // The arms reach the full mark size to either side of the first point: 5 + 2 = 7 and 5 - 2 =
    // 3, first vertical, then horizontal.
    ExpectPoint(EdgeAt(cross, 0).start, 5.0, 7.0);
    ExpectPoint(EdgeAt(cross, 0).end, 5.0, 3.0);
    ExpectPoint(EdgeAt(cross, 1).start, 3.0, 5.0);
    ExpectPoint(EdgeAt(cross, 1).end, 7.0, 5.0);
}

TEST(CBemGde, FlagMarkStemFollowsTheLeftNormalOfItsDirection)
{
    SBemStyle s = ItemStyle(BEM_ITEM_FLAG_MARK);
    s.markSize = 2.0;
    const CBemGde item(s, CVertex(5, 5, 0), CVertex(5, 15, 0));
    const auto* mark = dynamic_cast<const CCseg*>(item.geometry->GetAt(0));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->order.GetSize(), 6u);
    ExpectPoint(mark->GetStartPoint(), 5.0, 5.0);
    // The direction is +Y, so its left normal is -X, and the stem of mark size 2 ends at x 5 - 2 =
    // 3.
    ExpectPoint(mark->GetEndPoint(), 3.0, 5.0);
}

TEST(CBemGde, ArcArrowsLieAlongTheArcAndNoArcKeepsOnlyTerminators)
{
    // Clockwise quarter from (0, 10) to (10, 0), as the angle dimensions draw it.
    const CCircle circle(CVertex(0, 0, 0), CVertex(0, 10, 0), CVertex(10, 0, 0), -10.0);
    SBemStyle s = ItemStyle(0);
    const CBemGde item(s, circle);
    // The arc constructor sets the item type itself; the style passed in had 0.
    EXPECT_EQ(item.style.itemType, BEM_ITEM_ARC);
    EXPECT_EQ(item.p1, circle.start);
    EXPECT_EQ(item.p2, circle.end);
    ASSERT_EQ(item.geometry->GetSize(), 7);
    ASSERT_NE(dynamic_cast<const CCircle*>(item.geometry->GetAt(0)), nullptr);
    // Each arrow is turned off the tangent by half the angle it covers on
    // the arc (0.15 here), its body running towards the other end.
    const double delta = 0.15;
    const CVertex expected[] = {{3.0 * std::cos(delta), 10.0 + 3.0 * std::sin(delta), 0.0},
                                {10.0 + 3.0 * std::sin(delta), 3.0 * std::cos(delta), 0.0}};
    for (int k = 0; k < 2; ++k) {
        // Member 0 is the arc, so the start arrow takes the indices 1 to 3 and the end arrow 4 to
        // 6.
        const CEdge& e1 = EdgeAt(item, 1 + 3 * k);
        const CEdge& e2 = EdgeAt(item, 2 + 3 * k);
        ExpectPoint(e1.start, k == 0 ? 0.0 : 10.0, k == 0 ? 10.0 : 0.0);
        // Averaging the two back corners cancels the half width and leaves the end of the arrow's
        // axis, about (2.966, 10.448) for the start and (10.448, 2.966) for the end.
        const CVertex backMiddle = 0.5 * (e1.end + e2.end);
        ExpectPoint(backMiddle, expected[k].x, expected[k].y);
    }

    s.flags = BEM_NO_ARC;
    const CBemGde bare(s, circle);
    // The two arrows of three edges remain. The arc is left out of the group only; the item still
    // stores it with its signed radius.
    EXPECT_EQ(bare.geometry->GetSize(), 6);
    EXPECT_EQ(bare.arc.radius, -10.0);
}

TEST(CBemGde, ArcOfRadiusZeroKeepsFiniteArrows)
{
    // The turn of an arrow comes from its length divided by the radius, which at radius 0 would
    // put infinities or NaN into the corners.
    const CCircle point(CVertex(2, 3, 0), CVertex(2, 3, 0), CVertex(2, 3, 0), 0.0);
    const CBemGde item(ItemStyle(0), point);
    ASSERT_EQ(item.geometry->GetSize(), 7);
    for (int i = 1; i < 7; ++i) {
        EXPECT_TRUE(EdgeAt(item, i).start.IsFinite());
        EXPECT_TRUE(EdgeAt(item, i).end.IsFinite());
    }
}

TEST(CBemGde, TextItemHasNoGeometryAndCarriesTheTexts)
{
    // The line type is set on purpose: the constructor taking texts has to replace it with the
    // text type.
    SBemStyle s = ItemStyle(BEM_ITEM_LINE);
    const CBemGde text(s, CVertex(3, 4, 0), std::array<std::string, 4>{"1", "R", "", ""});
    EXPECT_EQ(text.style.itemType, BEM_ITEM_TEXT);
    EXPECT_EQ(text.kind, BEM_KIND_GDE);
    EXPECT_EQ(text.geometry, nullptr);
    EXPECT_EQ(text.p2, CVertex());
    // The second text is put in front of the first, so "1" and "R" read "R1".
    EXPECT_EQ(text.GetDisplayText(), "R1");

    // A copy of a text item gets an empty group of its own.
    std::unique_ptr<CBem> copy(text.Clone());
    const auto* item = KsDynamicDowncast<CBemGde>(copy.get());
    ASSERT_NE(item, nullptr);
    // A null group therefore does not survive copying, and the copy of a text item differs from
    // its source here.
    ASSERT_NE(item->geometry, nullptr);
    EXPECT_TRUE(item->geometry->IsEmpty());
}

TEST(CBemGde, CopyHoldsIndependentLeafCopiesAndTheSameArc)
{
    const CCircle circle(CVertex(1, 1, 0), CVertex(1, 11, 0), CVertex(11, 1, 0), -10.0);
    const CBemGde item(ItemStyle(0), circle);
    const CBemGde copy(item);
    EXPECT_EQ(copy.id, item.id);
    EXPECT_EQ(copy.arc.center, item.arc.center);
    EXPECT_EQ(copy.arc.radius, item.arc.radius);
    ASSERT_EQ(copy.geometry->GetSize(), item.geometry->GetSize());
    // The copy's group is a new one without the name "BemGde" that a constructed item gives its
    // group.
    EXPECT_TRUE(copy.geometry->GetName().empty());
    for (int i = 0; i < copy.geometry->GetSize(); ++i) {
        // Different pointers with equal points: the members are duplicated, so changing one item
        // leaves the other alone.
        EXPECT_NE(copy.geometry->GetAt(i), item.geometry->GetAt(i));
        EXPECT_EQ(copy.geometry->GetAt(i)->GetStartPoint(), item.geometry->GetAt(i)->GetStartPoint());
    }
}

TEST(CBemGde, TransformMovesPointsAndGeometryAndScaleScalesValueOnRequest)
{
    CBemGde item(ItemStyle(BEM_ITEM_LINE), CVertex(1, 2, 0), CVertex(3, 2, 0));
    item.value = 2.0;
    CTransform t;
    t.Translate(CVektor(10, 0, 0));
    item.Transform(t);
    EXPECT_EQ(item.p1, CVertex(11, 2, 0));
    EXPECT_EQ(item.p2, CVertex(13, 2, 0));
    // No rebuild was called: the edge has already moved with the points, from x 3 to 13.
    ExpectPoint(EdgeAt(item, 0).end, 13.0, 2.0);

    item.Scale(2.0, false);
    // Scaling is about the origin, so (11, 2) becomes (22, 4).
    EXPECT_EQ(item.p1, CVertex(22, 4, 0));
    ExpectPoint(EdgeAt(item, 0).start, 22.0, 4.0);
    EXPECT_EQ(item.value, 2.0);
    item.Scale(0.5, true);
    // Only this call asks for the value to be scaled, so 2 * 0.5 = 1; the doubling before it left
    // no trace in the value.
    EXPECT_EQ(item.value, 1.0);
    EXPECT_EQ(item.style.arrowLength, 3.0);
}
