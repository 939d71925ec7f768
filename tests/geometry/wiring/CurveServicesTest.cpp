// The curve services as the kernel's groups use them, with real curves:
// chaining lines, arcs and chains, the chain form of groups, section lines,
// and the chain forms of circles, conics and points.

#include "geometry/core/CConic.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/ChainForms.h"
#include "geometry/core/JoinCurves.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CurveServices.h"
#include "tests/geometry/groups/TestCurves.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace {


// A slot-shaped contour, counter-clockwise (x right, y up): the bottom edge
// in two pieces, the right half circle about (20, 10) in two quarter arcs,
// the top and the left edge. Area 20 x 20 + half a circle of radius 10.
std::vector<CGeo*> SlotPieces()
{
    return {
        new CEdge(CVertex(0, 0, 0), CVertex(10, 0, 0)),
        CCseg::FromLine(CVertex(10, 0, 0), CVertex(20, 0, 0)),
        new CCircle(CVertex(20, 10, 0), 10.0, -kPi / 2, 0.0),
        new CCircle(CVertex(20, 10, 0), 10.0, 0.0, kPi / 2),
        CCseg::FromLine(CVertex(20, 20, 0), CVertex(0, 20, 0)),
        new CEdge(CVertex(0, 20, 0), CVertex(0, 0, 0)),
    };
}
const double kSlotArea = 400.0 + kPi * 100.0 / 2.0;

// The area the chain forms of the pieces enclose: what a join that keeps
// every piece's shape must give (the arcs are cubic approximations).
double ChainFormArea(const std::vector<CGeo*>& pieces)
{
    double sum = 0.0;
    for (const CGeo* p : pieces) {
        std::unique_ptr<CCseg> c(p->ToCseg());
        sum += c->AreaIntegral();
    }
    return sum;
}

}  // namespace

TEST(CurveServices, AreInstalledBeforeMain)
{
    const SCurveServices& s = GetCurveServices();
    EXPECT_NE(s.join, nullptr);
    EXPECT_NE(s.toCseg, nullptr);
    EXPECT_NE(s.asCseg, nullptr);
    EXPECT_NE(s.appendCseg, nullptr);
    EXPECT_NE(s.polylineToCurve, nullptr);
    EXPECT_NE(GetChainForms().line, nullptr);
    EXPECT_NE(GetChainForms().byKind, nullptr);
}

TEST(CurveServices, ShuffledReversedLinesAndArcsChainIntoOneClosedChain)
{
    std::vector<CGeo*> reference = SlotPieces();
    const double chainArea = ChainFormArea(reference);
    for (CGeo* p : reference)
        delete p;
    // The cubic arcs stay within a ten-thousandth of the exact area.
    EXPECT_NEAR(chainArea, -kSlotArea, 1e-4 * kSlotArea);

    std::mt19937 rng(12345);
    for (int round = 0; round < 24; ++round) {
        std::vector<CGeo*> pieces = SlotPieces();
        std::shuffle(pieces.begin(), pieces.end(), rng);
        const unsigned flips = rng();
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (flips & (1u << i))
                pieces[i]->Reverse();
        CGroupArray g;
        for (CGeo* p : pieces)
            g.Add(p);
        g.JoinCurves(2, 0.001);
        ASSERT_EQ(g.GetSize(), 1) << "round " << round;
        const auto* chain = dynamic_cast<const CCseg*>(g.GetAt(0));
        ASSERT_NE(chain, nullptr);
        EXPECT_TRUE(chain->IsValid());
        EXPECT_TRUE(chain->IsClosed(1e-6));
        // Two straight bottom pieces, two cubic arcs, top, left.
        EXPECT_EQ(chain->segmentCount, 6);
        // Either sense of travel, whichever piece came first.
        EXPECT_NEAR(std::fabs(chain->AreaIntegral()), std::fabs(chainArea), 1e-9) << "round " << round;
        EXPECT_NEAR(std::fabs(chain->AreaIntegral()), kSlotArea, 1e-4 * kSlotArea);
    }
}

TEST(CurveServices, NeighbourModeClosesRealPiecesInListOrder)
{
    CGroupArray g;
    for (CGeo* p : SlotPieces())
        g.Add(p);
    g.JoinCurves(5, 0.001);
    ASSERT_EQ(g.GetSize(), 1);
    EXPECT_TRUE(g.GetAt(0)->IsCseg());
    EXPECT_NEAR(g.GetAt(0)->AreaIntegral(), -kSlotArea, 1e-4 * kSlotArea);
}

TEST(CurveServices, ChainedPiecesShareOneJointByChainingMode)
{
    // Ends 0.0004 apart share one joint point: plane sections (mode 0) keep
    // the first piece's end, the other modes meet at the midpoint.
    struct Case {
        int mode;
        CVertex joint;
    } cases[] = {{0, CVertex(10, 0, 0)}, {2, CVertex(10, 0.0002, 0)}, {5, CVertex(10, 0.0002, 0)}};
    for (const Case& k : cases) {
        CGroupArray g;
        g.Add(CCseg::FromLine(CVertex(0, 0, 0), CVertex(10, 0, 0)));
        g.Add(CCseg::FromLine(CVertex(10, 0.0004, 0), CVertex(20, 0, 0)));
        g.JoinCurves(k.mode, 0.01);
        ASSERT_EQ(g.GetSize(), 1) << "mode " << k.mode;
        const auto* chain = dynamic_cast<const CCseg*>(g.GetAt(0));
        ASSERT_NE(chain, nullptr);
        ASSERT_EQ(chain->pointCount, 3) << "mode " << k.mode;
        EXPECT_EQ(chain->controlPoints(1, 0), k.joint) << "mode " << k.mode;
    }
}

TEST(CurveServices, TwoCurveJoinOfPointsAndCurves)
{
    const CGeoVertex p(CVertex(-1, 0, 0));
    const CGeoVertex q(CVertex(3, 4, 0));
    const CEdge edge(CVertex(0, 0, 0), CVertex(10, 0, 0));

    // Two points: the straight chain between them.
    std::unique_ptr<CGeo> line(JoinCurves(&p, &q, 2, 0.001));
    ASSERT_TRUE(line && line->IsCseg());
    EXPECT_EQ(line->GetStartPoint(), CVertex(-1, 0, 0));
    EXPECT_EQ(line->GetEndPoint(), CVertex(3, 4, 0));

    // A point before a line: the line's chain with a segment from the point.
    std::unique_ptr<CGeo> ext(JoinCurves(&p, &edge, 2, 0.001));
    ASSERT_TRUE(ext && ext->IsCseg());
    EXPECT_EQ(dynamic_cast<CCseg&>(*ext).segmentCount, 2);
    EXPECT_EQ(ext->GetStartPoint(), CVertex(-1, 0, 0));
    EXPECT_EQ(ext->GetEndPoint(), CVertex(10, 0, 0));

    // A point after the line, at its end: the line's chain, unextended.
    const CGeoVertex atEnd(CVertex(10, 1e-7, 0));
    std::unique_ptr<CGeo> copy(JoinCurves(&edge, &atEnd, 2, 0.001));
    ASSERT_TRUE(copy && copy->IsCseg());
    EXPECT_EQ(dynamic_cast<CCseg&>(*copy).segmentCount, 1);
    EXPECT_EQ(copy->GetEndPoint(), CVertex(10, 0, 0));

    // A point and an arc: a copy of the arc.
    const CCircle arc(CVertex(0, 0, 0), 5.0, 0.0, kPi / 2);
    std::unique_ptr<CGeo> arcCopy(JoinCurves(&arc, &q, 2, 0.001));
    ASSERT_TRUE(arcCopy && arcCopy->IsCircle());

    // Two curves: both as chains, joined at the joint; inputs unchanged.
    const CEdge next(CVertex(10, 0, 0), CVertex(10, 5, 0));
    std::unique_ptr<CGeo> both(JoinCurves(&edge, &next, 2, 0.001));
    ASSERT_TRUE(both && both->IsCseg());
    EXPECT_EQ(dynamic_cast<CCseg&>(*both).segmentCount, 2);
    EXPECT_EQ(both->GetEndPoint(), CVertex(10, 5, 0));
    EXPECT_EQ(edge.GetEndPoint(), CVertex(10, 0, 0));
}

TEST(CurveServices, CurveWithoutChainFormIsNotJoinedAndNotLost)
{
    // The conic has no Bezier form: joining it would drop it.
    const CConic conic({1, 0, 1, 0, 0, -1}, CVertex(1, 0, 0), CVertex(0, 1, 0));
    const CEdge edge(CVertex(2, 0, 0), CVertex(1, 0, 0));
    EXPECT_EQ(JoinCurves(&edge, &conic, 2, 0.001), nullptr);

    CGroupArray g;
    g.Add(new CEdge(edge));
    g.Add(new CConic(conic));
    g.JoinCurves(2, 0.01);
    ASSERT_EQ(g.GetSize(), 2);
    EXPECT_TRUE(g.GetAt(0)->IsEdge());
    EXPECT_TRUE(g.GetAt(1)->IsConic());
}

TEST(CurveServices, GroupChainFormAppendsMembersAndCirclesBecomeChains)
{
    CGroupArray g("outline");
    g.SetColor(0x00123456u);
    g.Add(new CEdge(CVertex(0, 0, 0), CVertex(10, 0, 0)));
    g.Add(new CCircle(CVertex(10, 5, 0), 5.0, -kPi / 2, kPi / 2));
    g.Add(CCseg::FromLine(CVertex(10, 10, 0), CVertex(0, 10, 0)));
    std::unique_ptr<CCseg> chain(g.ToCseg());
    ASSERT_TRUE(chain);
    EXPECT_TRUE(chain->IsValid());
    EXPECT_EQ(chain->segmentCount, 1 + 2 + 1);
    EXPECT_EQ(chain->GetEndPoint(), CVertex(0, 10, 0));
    EXPECT_EQ(chain->GetName(), "outline");
    EXPECT_EQ(chain->GetColor(), 0x00123456u);

    g.CircleToCseg();
    EXPECT_TRUE(g.GetAt(0)->IsEdge());
    EXPECT_TRUE(g.GetAt(1)->IsCseg());
    EXPECT_EQ(g.GetAt(1)->GetEndPoint(), CVertex(10, 10, 0));
}

TEST(CurveServices, SectionLinesBecomeOneClosedChain)
{
    // A member with the two halves of a square's section in plane 0.
    auto* member = grouptest::Line(0, 0, 1, 1);
    CVertexMatrix cuts;
    cuts.Add(CVertexArray(std::vector<CVertex>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
    cuts.Add(CVertexArray(std::vector<CVertex>{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}}));
    member->cuts[0] = cuts;
    CGroupArray g("part");
    g.Add(member);
    std::unique_ptr<CGroupArray> section(g.SectionByPlane(0, 0.001));
    ASSERT_EQ(section->GetSize(), 1);
    const CGeo* c = section->GetAt(0);
    ASSERT_TRUE(c->IsCseg());
    EXPECT_TRUE(c->IsClosed(1e-6));
    EXPECT_NEAR(std::fabs(c->AreaIntegral()), 100.0, 1e-9);
}

// ---- chain forms of circles, conics and points ------------------------------------

TEST(ChainForms, CircleAndPointUseTheConstructions)
{
    CCircle arc(CVertex(1, 2, 3), -4.0, kPi / 3, -kPi / 2);
    arc.SetColor(0x00ABCDEFu);
    std::unique_ptr<CCseg> viaEntity(arc.CGeo::ToCseg());
    std::unique_ptr<CCseg> direct(CCseg::FromCircle(arc));
    ASSERT_TRUE(viaEntity && direct);
    EXPECT_EQ(viaEntity->controlPoints.elements, direct->controlPoints.elements);
    EXPECT_EQ(viaEntity->GetColor(), 0x00ABCDEFu);

    const CGeoVertex p(CVertex(1, 2, 3));
    std::unique_ptr<CGeo> b(p.ToBezier(0.01));
    const auto* chain = dynamic_cast<const CCseg*>(b.get());
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->segmentCount, 1);
    EXPECT_EQ(chain->GetStartPoint(), CVertex(1, 2, 3));
    EXPECT_EQ(chain->GetEndPoint(), CVertex(1, 2, 3));
}

namespace {

// x^2 / a^2 + y^2 / b^2 = 1.
CConic Ellipse(double a, double b)
{
    return CConic({1.0 / (a * a), 0, 1.0 / (b * b), 0, 0, -1}, CVertex(a, 0, 0), CVertex(0, b, 0));
}

// Distance of p from the ellipse to first order: |f| / |grad f| of
// f = x^2 / a^2 + y^2 / b^2 - 1.
double DistanceToEllipse(const CVertex& p, double a, double b)
{
    const double f = p.x * p.x / (a * a) + p.y * p.y / (b * b) - 1.0;
    return std::fabs(f) / std::hypot(2 * p.x / (a * a), 2 * p.y / (b * b));
}

}  // namespace

TEST(ChainForms, ConicQuarterFitsWithinTolerance)
{
    struct Case {
        double a, b;
    };
    for (const Case c : {Case{20, 10}, Case{10, 10}, Case{3, 50}}) {
        const CConic conic = Ellipse(c.a, c.b);
        std::unique_ptr<CCseg> chain(CCseg::FromConic(conic));
        ASSERT_TRUE(chain);
        EXPECT_TRUE(chain->IsValid());
        EXPECT_LE(chain->segmentCount, 12);
        EXPECT_NEAR(chain->GetStartParam(), 0.0, 1e-12);
        EXPECT_NEAR(chain->GetEndParam(), kPi / 2, 1e-12);
        EXPECT_LT(Distance(chain->GetStartPoint(), CVertex(c.a, 0, 0)), 1e-12);
        EXPECT_LT(Distance(chain->GetEndPoint(), CVertex(0, c.b, 0)), 1e-12);
        for (int s = 0; s < chain->segmentCount; ++s) {
            EXPECT_EQ(chain->GetSegmentOrder(s), 3);
            // Joints lie on the conic at their breakpoint.
            const double t = chain->knots.GetBoundary(s);
            EXPECT_LT(Distance(chain->PointAt(t), conic.PointAt(t)), 1e-9);
        }
        // The refinement measures the middle of every piece; between, a
        // piece keeps the error of a cubic arc (a quarter circle of radius
        // 10 strays 0.0027).
        for (int s = 0; s < chain->segmentCount; ++s) {
            const double m = chain->knots.SpanMid(s);
            EXPECT_LT(Distance(chain->PointAt(chain->ProjectPoint(m, conic.PointAt(m))), conic.PointAt(m)), 0.001);
        }
        for (int i = 0; i <= 64; ++i) {
            const double t = kPi / 2 * i / 64.0;
            EXPECT_LT(DistanceToEllipse(chain->PointAt(t), c.a, c.b), 0.003) << c.a << " " << c.b << " " << t;
        }
        // The quarter's area integral (right to left along the top).
        EXPECT_NEAR(chain->AreaIntegral(), -kPi * c.a * c.b / 4, 1e-3 * kPi * c.a * c.b / 4);

        std::unique_ptr<CCseg> viaEntity(conic.ToCseg());
        ASSERT_TRUE(viaEntity);
        EXPECT_EQ(viaEntity->controlPoints.elements, chain->controlPoints.elements);
    }
}

TEST(ChainForms, ConicRefinementStopsAtTwelvePieces)
{
    std::unique_ptr<CCseg> chain(CCseg::FromConic(Ellipse(1e6, 1)));
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->segmentCount, 12);
    EXPECT_TRUE(chain->IsValid());
}

TEST(ChainForms, ConicWithoutRealPointsHasNoChain)
{
    // x^2 + y^2 + 1 = 0 has no real points.
    const CConic none({1, 0, 1, 0, 0, 1}, CVertex(0, 0, 0), CVertex(0, 0, 0));
    EXPECT_EQ(CCseg::FromConic(none), nullptr);
    EXPECT_EQ(none.ToCseg(), nullptr);
}

// ---- copies -----------------------------------------------------------------------------

TEST(GroupCopies, CompositeStaysACompositeAlsoInsideAGroup)
{
    auto* composite = new CComposite();
    composite->SetName("outline");
    composite->Add(new CEdge(CVertex(0, 0, 0), CVertex(5, 0, 0)));
    composite->Add(new CCircle(CVertex(5, 5, 0), 5.0, -kPi / 2, 0.0));
    CGroupArray g("part");
    g.Add(composite);

    std::unique_ptr<CGeo> clone(composite->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetType(), GT_COMPOSITE);
    EXPECT_TRUE(clone->IsComposite());
    EXPECT_FALSE(clone->IsCurve());
    EXPECT_EQ(clone->GetName(), "outline");
    EXPECT_NE(clone->GetUID(), composite->GetUID());
    EXPECT_EQ(clone->GetEndPoint(), composite->GetEndPoint());
    const auto& members = dynamic_cast<const CComposite&>(*clone).GetMembers();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_NE(members[0], composite->GetAt(0));

    std::unique_ptr<CGeo> groupClone(g.Clone());
    const auto* copy = dynamic_cast<const CGroupArray*>(groupClone.get());
    ASSERT_TRUE(copy && copy->GetSize() == 1);
    EXPECT_TRUE(copy->GetAt(0)->IsComposite());
    EXPECT_EQ(copy->GetAt(0)->GetType(), GT_COMPOSITE);
}
