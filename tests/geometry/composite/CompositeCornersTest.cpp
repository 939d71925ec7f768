#include "CompositeTestUtil.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/curves/CCircle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

using namespace compositetest;

namespace {

// Line (0,0)-(10,0), then a marker corner and a line turning by the given
// angle (left for positive degrees).
std::unique_ptr<CComposite> Corner(double degrees, double length = 10.0)
{
    const double a = degrees * std::numbers::pi / 180.0;
    auto c = std::make_unique<CComposite>();
    const CVertex P(10, 0, 0);
    c->Add(new CEdge({0, 0, 0}, P));
    c->Add(new CGeoVertex(P));
    c->Add(new CEdge(P, P + length * CVertex(std::cos(a), std::sin(a), 0)));
    return c;
}

// A counter-clockwise square of side 10 with markers at its three inner
// corners.
std::unique_ptr<CComposite> SquareWithMarkers()
{
    auto c = std::make_unique<CComposite>();
    const std::vector<CVertex> p{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        if (i > 0)
            c->Add(new CGeoVertex(p[i]));
        c->Add(new CEdge(p[i], p[i + 1]));
    }
    return c;
}

// Distance of the arc's centre from the line through the edge.
double CentreDistance(const CGeo& arc, const CGeo& edge)
{
    const CVektor t = Normalized(edge.GetEndPoint() - edge.GetStartPoint());
    const CVektor v = arc.GetCenter() - edge.GetStartPoint();
    return std::fabs(Cross(t, v).z);
}

} // namespace

TEST(CompositeCorners, TurnSignAndCornerAngle)
{
    struct Case {
        double degrees;
        int sign;
    };
    for (const Case k : {Case{90, 1}, Case{-30, -1}, Case{0.005, 0}, Case{0, 0}}) {
        auto c = Corner(k.degrees);
        EXPECT_EQ(c->TurnSign(1, 1), k.sign) << k.degrees;
        EXPECT_EQ(c->TurnSign(0, 2), k.sign) << k.degrees;
        EXPECT_NEAR(c->CornerAngle(1, 1), std::fabs(k.degrees) * std::numbers::pi / 180.0, 1e-12);
        EXPECT_NEAR(c->CornerAngle(0, 2), c->CornerAngle(1, 1), 1e-15);
    }
    auto c = Corner(90);
    EXPECT_EQ(c->TurnSign(3, 3), 0);
    // On a line: the corner from it to the next curve.
    EXPECT_NEAR(c->CornerAngle(0, 0), std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(c->CornerAngle(2, 2), 0.0);
    EXPECT_EQ(c->PrevCurveIndex(0), 3);
    EXPECT_EQ(c->NextCurveIndex(2), 3);
    EXPECT_EQ(c->NextCurveIndex(0), 2);
    EXPECT_EQ(c->PrevCurveIndex(2), 0);
    // An arc's own turn.
    CComposite arc;
    arc.Add(new CCircle(CVertex(0, 0, 0), -2.0, 0.0, -std::numbers::pi / 2));
    EXPECT_EQ(arc.TurnSign(0, 0), -1);
    EXPECT_NEAR(arc.CornerAngle(0, 0), std::numbers::pi / 2, 1e-12);
}

TEST(CompositeCorners, ReplacementsKeepIdentAndSnapMarkers)
{
    auto c = Corner(90);
    c->GetAt(2)->SetIdent(77);
    c->ReplaceByVertex(2, {3, 3, 0});
    ASSERT_TRUE(c->GetAt(2)->IsVertex());
    EXPECT_EQ(c->GetAt(2)->GetIdent(), 77);
    CGeo* marker = c->GetAt(1);
    c->ReplaceByVertex(1, {5, 5, 0});
    EXPECT_EQ(c->GetAt(1), marker);  // a marker just moves
    ExpectNear(marker->GetStartPoint(), {5, 5, 0}, 1e-9);

    CComposite d;
    d.Add(new CGeoVertex(CVertex(9, 9, 9)));
    d.Add(new CEdge({1, 0, 0}, {1, 0, 0}));
    d.Add(new CEdge({1, 0, 0}, {2, 0, 0}));
    d.Add(new CGeoVertex(CVertex(7, 7, 7)));
    EXPECT_TRUE(d.CollapseIfDegenerate(1));
    EXPECT_FALSE(d.CollapseIfDegenerate(2));
    EXPECT_FALSE(d.CollapseIfDegenerate(4));
    d.SnapVertices();
    // The leading marker goes to the first curve's start, the others to the
    // end of the member before them.
    ExpectNear(d.GetAt(0)->GetStartPoint(), {1, 0, 0}, 1e-9);
    ExpectNear(d.GetAt(3)->GetStartPoint(), {2, 0, 0}, 1e-9);

    CComposite lone;
    lone.Add(new CGeoVertex(CVertex(4, 4, 4)));
    lone.SnapVertices();
    ExpectNear(lone.GetAt(0)->GetStartPoint(), {4, 4, 4}, 1e-9);
}

TEST(CompositeCorners, SetCornerRadiusOnMarkersAndArcs)
{
    auto c = SquareWithMarkers();
    c->GetAt(1)->SetIdent(5);
    EXPECT_EQ(c->SetCornerRadius(1, 2.0), 1);
    EXPECT_EQ(Kinds(*c), "LALVLVL");
    const CGeo* arc = c->GetAt(1);
    EXPECT_EQ(arc->GetIdent(), 5);
    EXPECT_NEAR(arc->GetRadius(), 2.0, 1e-9);
    ExpectNear(arc->GetCenter(), {8, 2, 0}, 1e-9);
    ExpectChained(*c);

    // The same radius within 0.001 changes nothing; a new one rebuilds.
    EXPECT_EQ(c->SetCornerRadius(1, 2.0005), 1);
    EXPECT_EQ(c->GetAt(1), arc);
    EXPECT_EQ(c->SetCornerRadius(1, 3.0), 1);
    EXPECT_NEAR(c->GetAt(1)->GetRadius(), 3.0, 1e-9);
    EXPECT_NEAR(CentreDistance(*c->GetAt(1), *c->GetAt(0)), 3.0, 1e-9);
    EXPECT_NEAR(CentreDistance(*c->GetAt(1), *c->GetAt(2)), 3.0, 1e-9);
    ExpectChained(*c);

    // The radius must turn the way the corner turns; lines are no corners.
    EXPECT_EQ(c->SetCornerRadius(3, -1.0), -1);
    EXPECT_EQ(c->SetCornerRadius(0, 1.0), -1);
    auto right = Corner(-90);
    EXPECT_EQ(right->SetCornerRadius(1, 1.0), -1);
    EXPECT_EQ(right->SetCornerRadius(1, -1.0), 1);
    ExpectChained(*right);
    EXPECT_THROW(c->SetCornerRadius(99, 1.0), std::out_of_range);
}

TEST(CompositeCorners, SetCornerRadiusTooLargeForTheEdges)
{
    // Legs of length 3 cannot hold a radius of 5 at a right angle. The arc
    // stops at the end of the first leg instead of turning the legs around.
    auto c = Corner(90, 3.0);
    c->GetAt(0)->SetStartPoint({7, 0, 0});
    EXPECT_EQ(c->SetCornerRadius(1, 5.0), 1);
    EXPECT_EQ(Kinds(*c), "VAV");
    const CGeo* arc = c->GetAt(1);
    EXPECT_NEAR(arc->GetRadius(), 3.0, 1e-9);
    ExpectNear(arc->GetStartPoint(), {7, 0, 0}, 1e-9);
    ExpectNear(arc->GetEndPoint(), {10, 3, 0}, 1e-9);
    ExpectChained(*c);
}

TEST(CompositeCorners, InsertFilletBetweenTwoLines)
{
    auto c = Corner(90);
    EXPECT_EQ(c->InsertFillet(0, 2, 0.0), -1);
    EXPECT_EQ(Corner(0)->InsertFillet(0, 2, 1.0), -1);  // straight
    EXPECT_THROW(c->InsertFillet(0, 7, 1.0), std::out_of_range);
    // The marker between the lines is replaced by the fillet.
    EXPECT_EQ(c->InsertFillet(0, 2, 1.0), 1);
    EXPECT_EQ(Kinds(*c), "LAL");
    ExpectNear(c->GetAt(1)->GetCenter(), {9, 1, 0}, 1e-9);
    ExpectChained(*c);

    // Without a marker the fillet is inserted.
    std::unique_ptr<CComposite> d(CComposite::FromCorner({0, 0, 0}, {10, 0, 0}, {10, -10, 0}));
    EXPECT_EQ(d->InsertFillet(0, 1, -2.0), 1);
    EXPECT_EQ(Kinds(*d), "LAL");
    ExpectChained(*d);
    EXPECT_NEAR(d->GetAt(1)->GetLength(), std::numbers::pi, 1e-9);

    // A larger arc of the same turn between them refuses a smaller fillet.
    CComposite e;
    e.Add(new CEdge({-5, -2, 0}, {0, -2, 0}));
    e.Add(new CCircle(CVertex(0, 0, 0), 2.0, -std::numbers::pi / 2, 0.0));
    e.Add(new CEdge({2, 0, 0}, {2, 5, 0}));
    EXPECT_EQ(e.InsertFillet(1, 1, 1.0), -1);
    EXPECT_NEAR(e.GetAt(1)->GetRadius(), 2.0, 1e-12);
    // A larger one replaces it, tangent to both lines.
    EXPECT_EQ(e.InsertFillet(1, 1, 3.0), 1);
    EXPECT_EQ(Kinds(e), "LAL");
    ExpectNear(e.GetAt(1)->GetCenter(), {-1, 1, 0}, 1e-9);
    ExpectChained(e);
}

// An arc that begins or ends the chain is a corner with a curve on one
// side only: no fillet, the chain as it was (a section read from a file with
// asymmetric halves ended the program here).
TEST(CompositeCorners, AnArcAtAnEndOfTheChainTakesNoFillet)
{
    CComposite c;
    c.Add(new CEdge({-5, -2, 0}, {0, -2, 0}));
    c.Add(new CCircle(CVertex(0, 0, 0), 2.0, -std::numbers::pi / 2, 0.0));
    const std::string before = Kinds(c);
    for (const int at : {1, 0}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(c.InsertFillet(at, at, 3.0), -1);
        EXPECT_EQ(c.SetCornerRadius(at, 3.0), -1);
        EXPECT_EQ(Kinds(c), before);
        EXPECT_NEAR(c.GetAt(1)->GetRadius(), 2.0, 1e-12);
    }
    CComposite leading;
    leading.Add(new CCircle(CVertex(0, 0, 0), 2.0, -std::numbers::pi / 2, 0.0));
    leading.Add(new CEdge({2, 0, 0}, {2, 5, 0}));
    EXPECT_EQ(leading.InsertFillet(0, 0, 3.0), -1);
    EXPECT_EQ(leading.SetCornerRadius(0, 3.0), -1);
    EXPECT_EQ(Kinds(leading), "AL");
}

TEST(CompositeCorners, InsertFilletBetweenOverlappingOppositeArcs)
{
    // A left arc (radius 10) meets a right arc (radius -1) where their
    // circles cross (g = 10.5 - 10 - 1 = -0.5): the fillet radius is limited
    // to 0.9 (|R| - g / 2) = 9.225, R being the left arc's radius.
    const double x = 209.25 / 21.0;
    const CVertex X(x, -std::sqrt(100.0 - x * x), 0.0);
    CComposite c;
    auto* P = new CCircle(CVertex(0, 0, 0), 10.0, -std::numbers::pi / 2, 0.0);
    P->SetEndPoint(X);
    auto* N = new CCircle(CVertex(10.5, 0, 0), -1.0, std::numbers::pi, std::numbers::pi / 2);
    N->SetStartPoint(X);
    c.Add(P);
    c.Add(new CGeoVertex(X));
    c.Add(N);
    EXPECT_EQ(c.TurnSign(1, 1), 1);
    const int at = c.InsertFillet(1, 1, 50.0);
    ASSERT_EQ(at, 1);
    EXPECT_NEAR(c.GetAt(1)->GetRadius(), 9.225, 1e-9);
    ExpectChained(c);

    // Where the limited radius leaves no room the construction closes on
    // itself; such a fillet would be a whole circle and is refused.
    const double y = 10.75 / 6.0;
    const CVertex Y(y, -std::sqrt(4.0 - y * y), 0.0);
    CComposite d;
    auto* Q = new CCircle(CVertex(0, 0, 0), 2.0, -std::numbers::pi / 2, 0.0);
    Q->SetEndPoint(Y);
    auto* M = new CCircle(CVertex(3, 0, 0), -1.5, std::numbers::pi, std::numbers::pi / 2);
    M->SetStartPoint(Y);
    d.Add(Q);
    d.Add(new CGeoVertex(Y));
    d.Add(M);
    EXPECT_EQ(d.InsertFillet(1, 1, 5.0), -1);
    EXPECT_EQ(Kinds(d), "AVA");
    ExpectChained(d);
}

TEST(CompositeCorners, FilletBeforeTheNeighboursStartStartsThere)
{
    // A short first line: the fillet of radius 5 would start before it, so
    // the arc starts exactly at its start, tangent to it.
    CComposite c;
    c.Add(new CEdge({9, 0, 0}, {10, 0, 0}));
    c.Add(new CGeoVertex(CVertex(10, 0, 0)));
    c.Add(new CEdge({10, 0, 0}, {10, 20, 0}));
    const int at = c.InsertFillet(1, 1, 5.0);
    ASSERT_EQ(at, 1);
    const CGeo* arc = c.GetAt(1);
    ExpectNear(arc->GetStartPoint(), {9, 0, 0}, 1e-9);
    EXPECT_NEAR(Cross(Normalized(arc->GetStartTangent()), CVektor(1, 0, 0)).z, 0.0, 1e-12);
    EXPECT_TRUE(c.GetAt(0)->IsVertex());
    ExpectChained(c);
}

TEST(CompositeCorners, RoundCornersFollowsTheTurn)
{
    // Left, right, a 0.05 degree kink, left: only the left corners turning
    // by more than 0.1 degrees get arcs.
    std::unique_ptr<CComposite> c(CComposite::FromPoints(
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {30, 10 + 10 * std::tan(0.05 * std::numbers::pi / 180), 0},
         {30, 20, 0}}));
    c->InsertAt(2, new CGeoVertex(CVertex(10, 10, 0)));
    c->GetAt(2)->SetIdent(9);
    c->RoundCorners(1.0);
    EXPECT_EQ(Kinds(*c), "LALVLLAL");
    EXPECT_EQ(c->GetAt(1)->GetIdent(), 0);
    EXPECT_NEAR(c->GetAt(1)->GetRadius(), 1.0, 1e-12);
    ExpectChained(*c);

    std::unique_ptr<CComposite> d(CComposite::FromPoints({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}}));
    d->InsertAt(2, new CGeoVertex(CVertex(10, 10, 0)));
    d->GetAt(2)->SetIdent(9);
    d->RoundCorners(-1.0);
    // The right turn's marker gives way to the arc, which takes its ident.
    EXPECT_EQ(Kinds(*d), "LLAL");
    EXPECT_EQ(d->GetAt(2)->GetIdent(), 9);
    ExpectChained(*d);
}
