/*
 * Checks how chains of polynomial segments (CCseg) are extended by a point, appended to one
 * another, joined at their nearest ends and blended around a corner. The same rule runs through
 * the point, append and join cases: ends that are close enough share one control point, while a
 * wider gap is bridged by a straight segment with a parameter span of 1. The tests therefore look
 * at segment count, point count, orders and knots together, since a wrongly shared joint upsets
 * these. The small helpers build one-segment chains and copy knots and orders into vectors that
 * compare directly with literals.
 */
#include "geometry/curves/CCseg.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds a chain of one linear segment from two control points. The factory returns a raw pointer,
// which the unique_ptr takes over.
std::unique_ptr<CCseg> JoinLine(const CVertex& a, const CVertex& b)
{
    return std::unique_ptr<CCseg>(CCseg::FromPointsAndOrders({a, b}, COrder(1, 1)));
}

// A cubic quarter-ish arc to have a chain of higher order.
std::unique_ptr<CCseg> Cubic(const CVertex& p0, const CVertex& p1, const CVertex& p2, const CVertex& p3)
{
    return std::unique_ptr<CCseg>(CCseg::FromPointsAndOrders({p0, p1, p2, p3}, COrder(1, 3)));
}

std::vector<double> Knots(const CCseg& c)
{
    // A chain of n segments has n + 1 boundaries, hence the inclusive loop limit.
    std::vector<double> v;
    for (int i = 0; i <= c.segmentCount; ++i)
        v.push_back(c.knots.GetBoundary(i));
    return v;
}

std::vector<int> Orders(const CCseg& c)
{
    return std::vector<int>(c.order.orders.begin(), c.order.orders.end());
}

}  // namespace

TEST(CsegJoinTest, PointAndChainExtensions)
{
    auto c = Cubic(CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(2, 1, 0), CVertex(3, 0, 0));
    c->SetColor(0x00ABCDEFu);

    // An offset of 1e-7 counts as the same point: nothing is added and the chain's own start is
    // kept. The offset of 1e-5 below is already a gap.
    std::unique_ptr<CCseg> same(CCseg::FromPointAndCseg(CVertex(1e-7, 0, 0), *c));
    EXPECT_EQ(same->segmentCount, 1);
    EXPECT_EQ(same->pointCount, 4);
    EXPECT_EQ(same->controlPoints.elements, c->controlPoints.elements);

    std::unique_ptr<CCseg> pre(CCseg::FromPointAndCseg(CVertex(-1e-5, 0, 0), *c));
    ASSERT_TRUE(pre->IsValid());
    EXPECT_EQ(pre->segmentCount, 2);
    EXPECT_EQ(pre->pointCount, 5);
    EXPECT_EQ(Orders(*pre), (std::vector<int>{1, 3}));
    // The new segment takes the span from -1 to 0, placed before the old start, so parameters that
    // callers hold for the original piece stay valid.
    EXPECT_EQ(Knots(*pre), (std::vector<double>{-1, 0, 1}));
    EXPECT_EQ(pre->GetStartPoint(), CVertex(-1e-5, 0, 0));
    EXPECT_EQ(pre->GetColor(), 0x00ABCDEFu);
    // The original piece keeps its parameters.
    ExpectNear(pre->PointAt(0.5), c->PointAt(0.5), 1e-9);

    std::unique_ptr<CCseg> post(CCseg::FromCsegAndPoint(*c, CVertex(5, 0, 0)));
    EXPECT_EQ(Orders(*post), (std::vector<int>{3, 1}));
    EXPECT_EQ(Knots(*post), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(post->GetEndPoint(), CVertex(5, 0, 0));
    // The added line runs from (3, 0, 0) to (5, 0, 0) over parameters 1 to 2, so 1.5 is its
    // midpoint.
    ExpectNear(post->PointAt(1.5), CVertex(4, 0, 0), 1e-9);
    std::unique_ptr<CCseg> postSame(CCseg::FromCsegAndPoint(*c, CVertex(3, 5e-7, 0)));
    EXPECT_EQ(postSame->segmentCount, 1);

    // AppendPoint changes the chain in place but follows the same closeness rule as the factories
    // above.
    c->AppendPoint(CVertex(3, 5e-7, 0));
    EXPECT_EQ(c->segmentCount, 1);
    c->AppendPoint(CVertex(3, 2, 0));
    EXPECT_EQ(c->segmentCount, 2);
    EXPECT_EQ(c->GetEndPoint(), CVertex(3, 2, 0));
    EXPECT_EQ(Knots(*c), (std::vector<double>{0, 1, 2}));
}

TEST(CsegJoinTest, AppendSharesOrBridgesTheJoint)
{
    auto a = JoinLine(CVertex(0, 0, 0), CVertex(1, 0, 0));
    auto b = Cubic(CVertex(1, 5e-7, 0), CVertex(2, 1, 0), CVertex(3, 1, 0), CVertex(4, 0, 0));
    a->Append(*b);
    ASSERT_TRUE(a->IsValid());
    EXPECT_EQ(a->segmentCount, 2);
    // Two points plus four, less the shared joint, make five.
    EXPECT_EQ(a->pointCount, 5);
    EXPECT_EQ(a->controlPoints(1, 0), CVertex(1, 0, 0));  // this chain's end stays
    EXPECT_EQ(Knots(*a), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(a->GetEndPoint(), CVertex(4, 0, 0));

    auto c = JoinLine(CVertex(10, 0, 0), CVertex(11, 0, 0));
    a->Append(*c);
    ASSERT_TRUE(a->IsValid());
    // The gap from x = 4 to x = 10 adds a linear bridge between the cubic and the new line. The
    // bridge reuses both end points, so only the two points of the appended chain are added: 5 + 2
    // = 7.
    EXPECT_EQ(Orders(*a), (std::vector<int>{1, 3, 1, 1}));
    EXPECT_EQ(a->pointCount, 7);
    EXPECT_EQ(Knots(*a), (std::vector<double>{0, 1, 2, 3, 4}));
    ExpectNear(a->PointAt(2.5), CVertex(7, 0, 0), 1e-9);  // the bridge has span 1
    EXPECT_EQ(a->GetEndPoint(), CVertex(11, 0, 0));

    // Appending a chain to itself doubles it without reading freed memory.
    auto d = JoinLine(CVertex(0, 0, 0), CVertex(1, 0, 0));
    d->Append(*d);
    // The end (1, 0, 0) and the start (0, 0, 0) are one unit apart, so the doubled chain is the
    // line, a bridge back and the line again.
    EXPECT_EQ(d->segmentCount, 3);
    EXPECT_EQ(d->GetEndPoint(), CVertex(1, 0, 0));
}

TEST(CsegJoinTest, JoinAtNearestEndsForEachPairing)
{
    // Every way two segments can meet: the result always runs through both,
    // shares the joint and has two straight segments and three points.
    struct Case {
        CVertex a0, a1, b0, b1;
        CVertex start, joint, end;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {3, 0, 0}, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}},  // Ae-Bs
        {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}},  // Ae-Be
        {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {3, 0, 0}, {1, 0, 0}, {0, 0, 0}},  // As-Bs
        {{1, 0, 0}, {0, 0, 0}, {3, 0, 0}, {1, 0, 0}, {3, 0, 0}, {1, 0, 0}, {0, 0, 0}},  // As-Be
    };
    // Where A's start is the meeting end, the result begins with B, so that A can keep its
    // direction. B is reversed only when like ends meet, as in Ae-Be and As-Bs.
    for (const Case& c : cases) {
        auto a = JoinLine(c.a0, c.a1);
        auto b = JoinLine(c.b0, c.b1);
        std::unique_ptr<CCseg> j(CCseg::FromJoin(a.get(), b.get(), 0, 1e-6));
        ASSERT_TRUE(j);
        ASSERT_TRUE(j->IsValid());
        EXPECT_EQ(j->segmentCount, 2);
        EXPECT_EQ(j->pointCount, 3);
        EXPECT_EQ(j->GetStartPoint(), c.start);
        EXPECT_EQ(j->controlPoints(1, 0), c.joint);
        EXPECT_EQ(j->GetEndPoint(), c.end);
        EXPECT_EQ(j->name, "Spline");
        // The inputs are not changed.
        EXPECT_EQ(b->GetStartPoint(), c.b0);
    }
}

TEST(CsegJoinTest, JointModesAndGaps)
{
    auto a = JoinLine(CVertex(0, 0, 0), CVertex(1, 0, 0));
    auto b = JoinLine(CVertex(1, 1e-7, 0), CVertex(2, 0, 0));
    // Indexed by mode: 0 keeps the first chain's end, 1 takes the second chain's start, and 2 uses
    // the midpoint of the two.
    const CVertex joints[] = {{1, 0, 0}, {1, 1e-7, 0}, {1, 0.5e-7, 0}};
    for (int mode = 0; mode < 3; ++mode) {
        std::unique_ptr<CCseg> j(CCseg::FromJoin(a.get(), b.get(), mode, 1e-6));
        EXPECT_EQ(j->pointCount, 3) << mode;
        EXPECT_EQ(j->controlPoints(1, 0), joints[mode]) << mode;
    }

    // Ends farther apart than the tolerance: refused as a shared joint, a
    // straight segment of parameter span 1 bridges them.
    auto far = JoinLine(CVertex(1, 1e-5, 0), CVertex(2, 0, 0));
    std::unique_ptr<CCseg> j(CCseg::FromJoin(a.get(), far.get(), 2, 1e-6));
    ASSERT_TRUE(j->IsValid());
    // The gap of 1e-5 exceeds the tolerance of 1e-6, so the midpoint mode has no effect and both
    // original ends survive as control points 1 and 2.
    EXPECT_EQ(j->segmentCount, 3);
    EXPECT_EQ(j->pointCount, 4);
    EXPECT_EQ(Orders(*j), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Knots(*j), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(j->controlPoints(1, 0), CVertex(1, 0, 0));
    EXPECT_EQ(j->controlPoints(2, 0), CVertex(1, 1e-5, 0));

    // One chain given: a copy of it; none: null.
    std::unique_ptr<CCseg> onlyA(CCseg::FromJoin(a.get(), nullptr, 0, 1e-6));
    EXPECT_EQ(onlyA->controlPoints.elements, a->controlPoints.elements);
    EXPECT_NE(onlyA.get(), a.get());
    std::unique_ptr<CCseg> onlyB(CCseg::FromJoin(nullptr, b.get(), 0, 1e-6));
    EXPECT_EQ(onlyB->controlPoints.elements, b->controlPoints.elements);
    EXPECT_EQ(CCseg::FromJoin(nullptr, nullptr, 0, 1e-6), nullptr);
}

TEST(CsegJoinTest, BlendOfPerpendicularLinesIsAQuarterCircle)
{
    auto a = JoinLine(CVertex(0, 0, 0), CVertex(10, 0, 0));
    auto b = JoinLine(CVertex(10, 0, 0), CVertex(10, 10, 0));
    std::unique_ptr<CCseg> r(CCseg::FromJoin(a.get(), b.get(), 3, 5.0));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->IsValid());
    EXPECT_EQ(Orders(*r), (std::vector<int>{1, 3, 1}));
    // The pieces have 2, 4 and 2 points and share two joints, which leaves 6. The cubic therefore
    // runs from point 1 to point 4.
    EXPECT_EQ(r->pointCount, 6);
    ExpectNear(r->controlPoints(1, 0), CVertex(5, 0, 0), 1e-6);
    ExpectNear(r->controlPoints(4, 0), CVertex(10, 5, 0), 1e-6);
    // The cubic stays within a small fraction of the fillet circle about
    // (5, 5) of radius 5.
    for (double t = 1.0; t <= 2.0; t += 0.05)
        EXPECT_NEAR(Distance(r->PointAt(t), CVertex(5, 5, 0)), 5.0, 0.01) << t;
    EXPECT_EQ(r->GetStartPoint(), CVertex(0, 0, 0));
    EXPECT_EQ(r->GetEndPoint(), CVertex(10, 10, 0));

    // Distance 0: both blend ends are the corner.
    std::unique_ptr<CCseg> sharp(CCseg::FromJoin(a.get(), b.get(), 4, 5.0));
    ASSERT_TRUE(sharp);
    ExpectNear(sharp->PointAt(1.5), CVertex(10, 0, 0), 1e-6);

    // Lines that stop short of the corner are extended to the blend.
    auto c = JoinLine(CVertex(0, 0, 0), CVertex(2, 0, 0));
    auto d = JoinLine(CVertex(10, 8, 0), CVertex(10, 10, 0));
    std::unique_ptr<CCseg> ext(CCseg::Blend(*c, *d, 5.0));
    ASSERT_TRUE(ext);
    ASSERT_TRUE(ext->IsValid());
    // The order list reads: line c, its extension from x = 2 to 5, the cubic, the extension from y
    // = 5 to 8, line d. That puts the ends of the cubic at control points 2 and 5.
    EXPECT_EQ(Orders(*ext), (std::vector<int>{1, 1, 3, 1, 1}));
    ExpectNear(ext->controlPoints(2, 0), CVertex(5, 0, 0), 1e-6);
    ExpectNear(ext->controlPoints(5, 0), CVertex(10, 5, 0), 1e-6);
}
