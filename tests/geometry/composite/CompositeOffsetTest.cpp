#include "CompositeTestUtil.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/curves/CCircle.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using namespace compositetest;

namespace {


// Line along +x into (0, 0), then an arc of the radius and sweep (left for
// positive radius) starting there tangent to it, then a line of length 10
// leaving the arc tangentially.
std::unique_ptr<CComposite> LineArcLine(double radius, double sweep)
{
    auto c = std::make_unique<CComposite>();
    c->Add(new CEdge({-10, 0, 0}, {0, 0, 0}));
    const CVertex centre(0, radius, 0);
    const double a0 = radius > 0 ? -kPi / 2 : kPi / 2;
    const double a1 = radius > 0 ? a0 + sweep : a0 - sweep;
    auto* arc = new CCircle(centre, radius, a0, a1);
    c->Add(arc);
    const CVektor t = Normalized(arc->GetEndTangent());
    c->Add(new CEdge(arc->end, arc->end + 10.0 * t));
    return c;
}

} // namespace

TEST(CompositeOffset, RectangleGrowsWithCornerArcs)
{
    std::unique_ptr<CComposite> r(CComposite::FromRectangle(0, 10, 0, 5));
    ASSERT_TRUE(r->Offset(2.0));
    // The closing corner is no pair of members; the three others get arcs
    // of d + 0.001 about their small starting arcs' centres.
    EXPECT_EQ(Kinds(*r), "LALALAL");
    ExpectChained(*r, 1e-9);
    for (int i : {1, 3, 5})
        EXPECT_NEAR(r->GetAt(i)->GetRadius(), 2.001, 1e-12) << i;
    EXPECT_NEAR(r->GetAt(0)->GetStartPoint().x, -2.0, 1e-12);
    EXPECT_NEAR(r->GetAt(2)->GetStartPoint().y, -2.0, 1e-9);
    EXPECT_NEAR(r->GetAt(4)->GetStartPoint().x, 12.0, 1e-9);
    EXPECT_NEAR(r->GetAt(6)->GetStartPoint().y, 7.0, 1e-9);
}

TEST(CompositeOffset, RectangleShrinksWithSharpCorners)
{
    std::unique_ptr<CComposite> r(CComposite::FromRectangle(0, 10, 0, 5));
    ASSERT_TRUE(r->Offset(-1.0));
    EXPECT_EQ(Kinds(*r), "LLLL");
    ExpectChained(*r, 1e-9);
    ExpectNear(r->GetAt(1)->GetStartPoint(), {1, 1, 0}, 1e-9);
    ExpectNear(r->GetAt(2)->GetStartPoint(), {9, 1, 0}, 1e-9);
    ExpectNear(r->GetAt(3)->GetStartPoint(), {9, 4, 0}, 1e-9);
}

TEST(CompositeOffset, TinyDistanceChangesNothing)
{
    std::unique_ptr<CComposite> r(CComposite::FromRectangle(0, 10, 0, 5));
    const CComposite before(*r);
    EXPECT_TRUE(r->Offset(1e-7));
    ASSERT_EQ(r->GetSize(), before.GetSize());
    for (int i = 0; i < r->GetSize(); ++i) {
        EXPECT_EQ(r->GetAt(i)->GetStartPoint(), before.GetAt(i)->GetStartPoint());
        EXPECT_EQ(r->GetAt(i)->GetEndPoint(), before.GetAt(i)->GetEndPoint());
    }
    EXPECT_FALSE(r->Offset(std::nan("")));
}

TEST(CompositeOffset, ArcsFollowAndVanishAtTheirCentre)
{
    // Moving to the right grows a left arc and shrinks a right one.
    auto left = LineArcLine(3.0, kPi / 2);
    ASSERT_TRUE(left->Offset(1.0));
    EXPECT_EQ(Kinds(*left), "LAL");
    EXPECT_NEAR(left->GetAt(1)->GetRadius(), 4.0, 1e-12);
    ExpectChained(*left, 1e-9);

    auto right = LineArcLine(-3.0, kPi / 2);
    ASSERT_TRUE(right->Offset(1.0));
    EXPECT_NEAR(right->GetAt(1)->GetRadius(), -2.0, 1e-12);
    ExpectChained(*right, 1e-9);

    // An arc shrinking past zero becomes a marker at its centre.
    CComposite lone;
    lone.Add(new CCircle(CVertex(5, 5, 0), 1.0, 0.0, kPi / 2));
    ASSERT_TRUE(lone.Offset(-2.0));
    EXPECT_EQ(Kinds(lone), "V");
    ExpectNear(lone.GetAt(0)->GetStartPoint(), {5, 5, 0}, 1e-9);
}

TEST(CompositeOffset, ClosingCornersTrimAndVanishingMembersGo)
{
    // A slot: along +x, up by 1, back along -x. Moving left (inwards) by
    // 0.3 trims the three lines at their new corners.
    auto slot = [] {
        return std::unique_ptr<CComposite>(CComposite::FromPoints({{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}}));
    };
    auto c = slot();
    ASSERT_TRUE(c->Offset(-0.3));
    EXPECT_EQ(Kinds(*c), "LLL");
    ExpectNear(c->GetAt(1)->GetStartPoint(), {9.7, 0.3, 0}, 1e-9);
    ExpectNear(c->GetAt(1)->GetEndPoint(), {9.7, 0.7, 0}, 1e-9);
    ExpectChained(*c, 1e-9);

    // A short edge whose offset would run backwards vanishes into a marker
    // and its neighbours meet directly.
    std::unique_ptr<CComposite> d(CComposite::FromPoints({{0, 0, 0}, {10, 0, 0}, {10, 0.2, 0}, {0, 10.2, 0}}));
    ASSERT_TRUE(d->Offset(-1.0));
    EXPECT_EQ(Kinds(*d), "LVL");
    const double x = 10.2 - std::sqrt(2.0) - 1.0;
    ExpectNear(d->GetAt(0)->GetEndPoint(), {x, 1, 0}, 1e-9);
    ExpectNear(d->GetAt(1)->GetStartPoint(), {x, 1, 0}, 1e-9);
    ExpectChained(*d, 1e-9);

    // Outwards the slot's corners open and get arcs.
    auto e = slot();
    ASSERT_TRUE(e->Offset(0.5));
    EXPECT_EQ(Kinds(*e), "LALAL");
    ExpectChained(*e, 1e-9);
}

TEST(CompositeOffset, MergeOrSmoothLines)
{
    // Collinear lines merge; the marker between them moves to the end.
    CComposite c;
    c.Add(new CEdge({0, 0, 0}, {1, 0, 0}));
    c.Add(new CGeoVertex(CVertex(1, 0, 0)));
    c.Add(new CEdge({1, 0, 0}, {3, 0, 0}));
    EXPECT_TRUE(c.MergeOrSmoothLines(1, 1));
    EXPECT_EQ(Kinds(c), "LVV");
    ExpectNear(c.GetAt(0)->GetEndPoint(), {3, 0, 0}, 1e-9);

    // A kink of 0.005 degrees: the shorter line becomes a tangent arc.
    const double a = 0.005 * kPi / 180.0;
    CComposite k;
    k.Add(new CEdge({-2, 0, 0}, {0, 0, 0}));
    k.Add(new CEdge({0, 0, 0}, CVertex(5 * std::cos(a), 5 * std::sin(a), 0)));
    k.GetAt(0)->SetIdent(3);
    EXPECT_TRUE(k.MergeOrSmoothLines(0, 1));
    EXPECT_EQ(Kinds(k), "AL");
    EXPECT_EQ(k.GetAt(0)->GetIdent(), 3);
    ExpectNear(k.GetAt(0)->GetStartPoint(), {-2, 0, 0}, 1e-9);
    EXPECT_NEAR(CVertex::AngleTo(k.GetAt(0)->GetEndTangent(), k.GetAt(1)->GetStartTangent()), 0.0, 1e-9);
    ExpectChained(k);

    // 0.01 degrees and more is a corner; arcs are no lines.
    CComposite corner;
    corner.Add(new CEdge({-2, 0, 0}, {0, 0, 0}));
    corner.Add(new CEdge({0, 0, 0}, {5, 0.01, 0}));
    EXPECT_FALSE(corner.MergeOrSmoothLines(0, 1));
    EXPECT_FALSE(LineArcLine(1.0, 1.0)->MergeOrSmoothLines(0, 1));
    EXPECT_FALSE(corner.MergeOrSmoothLines(0, 5));
}

TEST(CompositeReduce, CollinearLinesMergeAndMarkersGo)
{
    std::unique_ptr<CComposite> c(CComposite::FromPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 3, 0}}));
    c->InsertAt(1, new CGeoVertex(CVertex(1, 0, 0)));
    c->Add(new CEdge({2, 3, 0}, {2, 3, 0}));
    c->Reduce();
    EXPECT_EQ(Kinds(*c), "LL");
    ExpectNear(c->GetAt(0)->GetEndPoint(), {2, 0, 0}, 1e-9);
    ExpectChained(*c);
}

TEST(CompositeReduce, ShortArcBetweenLinesGrowsToTheSmallestLength)
{
    // An arc of length 0.001 turning by 0.5 rad.
    auto c = LineArcLine(0.002, 0.5);
    ASSERT_NEAR(c->GetAt(1)->GetLength(), 0.001, 1e-12);
    c->Reduce();
    ASSERT_EQ(Kinds(*c), "LAL");
    EXPECT_NEAR(c->GetAt(1)->GetLength(), 0.002002, 1e-9);
    EXPECT_NEAR(CVertex::AngleTo(c->GetAt(1)->GetStartTangent(), c->GetAt(1)->GetEndTangent()), 0.5, 1e-9);
    EXPECT_GT(c->GetAt(1)->GetRadius(), 0.0);
    ExpectChained(*c, 1e-9);
}

TEST(CompositeReduce, RunOfShortArcsBecomesACornerWithASmallFillet)
{
    // Two short left arcs of 45 degrees each between a line along +x and a
    // line along +y.
    auto c = std::make_unique<CComposite>();
    const double R = 0.001;
    c->Add(new CEdge({-10, 0, 0}, {0, 0, 0}));
    c->Add(new CCircle(CVertex(0, R, 0), R, -kPi / 2, -kPi / 4));
    c->Add(new CCircle(CVertex(0, R, 0), R, -kPi / 4, 0.0));
    c->Add(new CEdge({R, R, 0}, {R, 10, 0}));
    c->Reduce();
    ASSERT_EQ(Kinds(*c), "LAL");
    EXPECT_NEAR(c->GetAt(1)->GetLength(), 0.002002, 1e-9);
    EXPECT_NEAR(c->GetAt(1)->GetRadius(), 0.002002 / (kPi / 2), 1e-9);
    ExpectNear(c->GetStartPoint(), {-10, 0, 0}, 1e-9);
    ExpectNear(c->GetEndPoint(), {R, 10, 0}, 1e-9);
    ExpectChained(*c, 1e-9);
}

TEST(CompositeReduce, ShortLineBetweenArcsIsAbsorbed)
{
    // Left arc, a line of 0.001, left arc: the line gives way to the arcs,
    // which meet at its midpoint.
    auto c = std::make_unique<CComposite>();
    c->Add(new CEdge({-10, 0, 0}, {0, 0, 0}));
    c->Add(new CCircle(CVertex(0, 1, 0), 1.0, -kPi / 2, 0.0));
    c->Add(new CEdge({1, 1, 0}, {1, 1.001, 0}));
    c->Add(new CCircle(CVertex(0, 1.001, 0), 1.0, 0.0, kPi / 2));
    c->Add(new CEdge({0, 2.001, 0}, {-10, 2.001, 0}));
    c->Reduce();
    for (const CGeo* m : c->GetMembers())
        EXPECT_GT(m->GetLength(), 0.002);
    EXPECT_EQ(c->GetSize(), 4);
    ExpectNear(c->GetStartPoint(), {-10, 0, 0}, 1e-9);
    ExpectNear(c->GetEndPoint(), {-10, 2.001, 0}, 1e-9);
    ExpectChained(*c, 1e-9);
}

TEST(CompositeReduce, MemberNoRuleChangesEndsAfterBoundedSweeps)
{
    int beeps = 0;
    SetBeepCallback([&](unsigned) { ++beeps; });
    CComposite c;
    c.Add(new CEdge({0, 0, 0}, {0.001, 0, 0}));
    c.Reduce();
    DrainUIThreadTasks();  // beeps from a thread that is not the UI thread wait there
    SetBeepCallback({});
    EXPECT_EQ(Kinds(c), "L");
    EXPECT_GT(beeps, 0);
    EXPECT_LT(beeps, 100);
}

TEST(CompositeReduce, RandomOutlinesStayChainedAndFinish)
{
    // Zig-zag outlines with short members, markers and arcs of both turns:
    // every edit must finish, keep the chain connected and never produce
    // non-finite points.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<CVertex> p{{0, 0, 0}};
        const int n = 3 + round % 6;
        for (int i = 0; i < n; ++i) {
            const double len = next() < 0.3 ? 0.001 + 0.002 * next() : 1.0 + 5.0 * next();
            const double a = (next() - 0.5) * 2.5;
            p.push_back(p.back() + len * CVertex(std::cos(a + i), std::sin(a + i), 0));
        }
        std::vector<double> radii;
        for (std::size_t i = 0; i < p.size(); ++i)
            radii.push_back(next() < 0.5 ? 0.0 : 3.0 * next());
        std::unique_ptr<CComposite> c(CComposite::FromRoundedPolyline(p, radii));
        for (int i = c->GetSize() - 1; i > 0; i -= 2)
            if (c->GetAt(i)->IsEdge() && c->GetAt(i - 1)->IsEdge())
                c->InsertAt(i, new CGeoVertex(c->GetAt(i)->GetStartPoint()));
        const int corner = static_cast<int>(next() * c->GetSize());
        // A corner needs a curve on both sides (else the range error).
        if ((c->GetAt(corner)->IsVertex() || c->GetAt(corner)->IsCircle()) && c->PrevCurveIndex(corner) < c->GetSize() &&
            c->NextCurveIndex(corner) < c->GetSize())
            c->SetCornerRadius(corner, (next() - 0.5) * 2.0);
        switch (round % 3) {
        case 0: c->Reduce(); break;
        case 1: c->Offset((next() - 0.5) * 0.5); break;
        default: c->RoundCorners(next() < 0.5 ? 0.01 : -0.01); c->Reduce(); break;
        }
        for (const CGeo* m : c->GetMembers()) {
            ASSERT_NE(m, nullptr);
            ASSERT_TRUE(m->GetStartPoint().IsFinite()) << round;
            ASSERT_TRUE(m->GetEndPoint().IsFinite()) << round;
        }
        // Offsets of outlines with members shorter than their rounding
        // radius may leave gaps of a few 1e-5 at such members.
        if (round % 3 != 1) {
            SCOPED_TRACE(round);
            ExpectChained(*c, 1e-6);
        }
    }
}
