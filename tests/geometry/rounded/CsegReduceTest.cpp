#include "geometry/curves/CCseg.h"
#include "tests/geometry/rounded/ChainTestUtil.h"

#include "geometry/core/CPlane.h"
#include "geometry/core/JoinCurves.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace chain_test;

// The reduced chain passes through the same points: compare the two
// curves at many parameters of the original (the reduced chain keeps the
// parameter range; merged straight pieces are reparametrised, so compare
// by distance to the other curve's polyline point set instead).
void ExpectSameShape(const CCseg& before, const CCseg& after)
{
    for (int i = 0; i <= 50; ++i) {
        const double t = before.GetStartParam() + (before.GetEndParam() - before.GetStartParam()) * i / 50.0;
        const CVertex p = before.PointAt(t);
        const double u = after.ProjectPoint(t, p);
        EXPECT_LT(Distance(after.PointAt(u), p), 1e-7) << "t = " << t;
    }
}

}  // namespace

TEST(CsegReduce, EvenlySpacedCubicOnALineBecomesOneStraightSegment)
{
    Chain c = Make({CVertex(0, 0, 0), CVertex(1, 2, 3), CVertex(2, 4, 6), CVertex(3, 6, 9)}, {3});
    Chain before = std::make_unique<CCseg>(*c);
    c->Reduce();
    ASSERT_EQ(c->segmentCount, 1);
    EXPECT_EQ(c->GetSegmentOrder(0), 1);
    EXPECT_EQ(c->pointCount, 2);
    EXPECT_EQ(c->GetStartPoint(), CVertex(0, 0, 0));
    EXPECT_EQ(c->GetEndPoint(), CVertex(3, 6, 9));
    ExpectSameShape(*before, *c);
}

TEST(CsegReduce, ElevatedQuadraticComesBackWithItsMiddlePoint)
{
    const CVertex mid(1, 4, -1);
    Chain c = Make({CVertex(0, 0, 0), mid, CVertex(2, 0, 1), CVertex(3, 0, 0), CVertex(5, 1, 0)}, {2, 1, 1});
    ASSERT_TRUE(c->ElevateSegmentOrder(0, 3));
    ASSERT_TRUE(c->ElevateSegmentOrder(0, 5));
    Chain before = std::make_unique<CCseg>(*c);
    c->Reduce();
    EXPECT_EQ(c->GetSegmentOrder(0), 2);
    ExpectNear(c->controlPoints(1, 0), mid, 1e-9);
    ExpectSameShape(*before, *c);
}

TEST(CsegReduce, ThirdDifferenceDecidesAtTheTolerance)
{
    // An elevated quadratic with Q2 moved by delta in y: the third
    // difference is 3 delta against sqrt(1e-8) times the chord 3 = 3e-4.
    for (const auto& [delta, order] : {std::pair{1.05e-4, 3}, std::pair{0.95e-4, 2}}) {
        Chain c = Make({CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(2, 1 + delta, 0), CVertex(3, 0, 0)}, {3});
        c->Reduce();
        EXPECT_EQ(c->GetSegmentOrder(0), order) << delta;
    }
}

TEST(CsegReduce, CollinearStraightSegmentsMergeAcrossTheirWholeRange)
{
    Chain c = Make({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(3, 0, 0), CVertex(4, 0, 0), CVertex(4, 2, 0)},
                   {1, 1, 1, 1});
    Chain before = std::make_unique<CCseg>(*c);
    c->Reduce();
    ASSERT_EQ(c->segmentCount, 2);
    EXPECT_EQ(c->pointCount, 3);
    EXPECT_DOUBLE_EQ(c->GetStartParam(), 0.0);
    EXPECT_DOUBLE_EQ(c->GetEndParam(), 4.0);
    EXPECT_DOUBLE_EQ(c->knots.GetBoundary(1), 3.0);
    EXPECT_FALSE(c->knots.uniform);
    EXPECT_EQ(c->controlPoints(1, 0), CVertex(4, 0, 0));
    ExpectSameShape(*before, *c);
    EXPECT_TRUE(c->IsValid());
}

TEST(CsegReduce, StraightSegmentsAtAFiftiethOfADegreeStayApart)
{
    const double a = 0.02 * M_PI / 180.0;
    Chain c = Make({CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(10 + 10 * std::cos(a), 10 * std::sin(a), 0)},
                   {1, 1});
    c->Reduce();
    EXPECT_EQ(c->segmentCount, 2);

    Chain one = Make({CVertex(0, 0, 0), CVertex(10, 0, 0)}, {1});
    one->Reduce();
    EXPECT_EQ(one->segmentCount, 1);
    EXPECT_EQ(one->pointCount, 2);
}

TEST(CsegChordDistance, FindsTheParameterAtTheStraightDistance)
{
    // A quarter-like cubic: search both ways from an inner parameter.
    Chain c = Make({CVertex(0, 0, 0), CVertex(5, 0, 0), CVertex(10, 5, 0), CVertex(10, 10, 0), CVertex(10, 20, 0)},
                   {3, 1});
    const double t0 = 0.6;
    const CVertex p0 = c->PointAt(t0);
    for (double s : {1.0, -1.0, 2.5, -3.0, 7.0}) {
        const double t = c->ParamAtChordDistance(t0, s);
        EXPECT_NEAR(Distance(c->PointAt(t), p0), std::fabs(s), 1e-4) << s;
        EXPECT_EQ(t > t0, s > 0) << s;
    }
    EXPECT_DOUBLE_EQ(c->ParamAtChordDistance(t0, 0.0), t0);
}

TEST(CsegChordDistance, ChainThatNeverGetsFarEnoughEndsTheWalk)
{
    Chain c = Make({CVertex(1, 1, 1), CVertex(1, 1, 1)}, {1});
    const double t = c->ParamAtChordDistance(0.5, 1.0);
    EXPECT_TRUE(std::isfinite(t));
}

TEST(CsegPlaneCrossing, FindsCrossingsAndSkipsSegmentsOnOneSide)
{
    // Straight pieces along x; the plane x = 2.5 lies in the third segment.
    Chain c = Make({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(3, 1, 0), CVertex(4, 1, 0)},
                   {1, 1, 1, 1});
    const CPlane plane(CVertex(2.5, 0, 0), CVektor(1, 0, 0));
    double t = 0.0;
    ASSERT_TRUE(c->FindPlaneCrossing(plane, t));
    EXPECT_NEAR(t, 2.5, 1e-6);
    EXPECT_NEAR(c->PointAt(t).x, 2.5, 1e-6);

    // A crossing exactly at a sample point (zero counts as -1) is still found.
    const CPlane atSample(CVertex(2.05, 0, 0), CVektor(1, 0, 0));
    t = 1.5;
    ASSERT_TRUE(c->FindPlaneCrossing(atSample, t));
    EXPECT_NEAR(c->PointAt(t).x, 2.05, 1e-6);

    // In the last twentieth of a segment, and exactly at the joint of two
    // segments (the next one starts on the plane and is skipped).
    for (double x : {2.97, 3.0}) {
        SCOPED_TRACE(x);
        t = 0.0;
        ASSERT_TRUE(c->FindPlaneCrossing(CPlane(CVertex(x, 0, 0), CVektor(1, 0, 0)), t));
        EXPECT_NEAR(c->PointAt(t).x, x, 1e-6);
    }

    // On the plane already: true at once, t unchanged.
    t = 2.5;
    EXPECT_TRUE(c->FindPlaneCrossing(plane, t));
    EXPECT_EQ(t, 2.5);

    // Outside the range, or no crossing after t's segment.
    t = 5.0;
    EXPECT_FALSE(c->FindPlaneCrossing(plane, t));
    EXPECT_EQ(t, 5.0);
    const CPlane none(CVertex(0, 5, 0), CVektor(0, 1, 0));
    t = 0.0;
    EXPECT_FALSE(c->FindPlaneCrossing(none, t));
    EXPECT_EQ(t, 0.0);
}

TEST(CsegRadialDirection, PointsToTheFarthestPointAndFallsBackOnTheAxis)
{
    Chain c = Make({CVertex(0, 1, 0), CVertex(5, 3, 0), CVertex(10, 1, 0)}, {1, 1});
    const Line3D xAxis(CVertex(0, 0, 0), CVektor(1, 0, 0));
    const CVektor r = c->GetRadialDirection(xAxis);
    EXPECT_NEAR(r.x, 0.0, 1e-12);
    EXPECT_NEAR(r.y, 1.0, 1e-12);
    EXPECT_NEAR(r.z, 0.0, 1e-12);

    Chain onZ = Make({CVertex(0, 0, 0), CVertex(0, 0, 10)}, {1});
    const CVektor f = onZ->GetRadialDirection(Line3D(CVertex(0, 0, 0), CVektor(0, 0, 1)));
    EXPECT_NEAR(f.x, 0.0, 1e-12);
    EXPECT_NEAR(f.y, 1.0, 1e-12);
    EXPECT_NEAR(f.z, 0.0, 1e-12);
}

TEST(CsegTrim, OpenChainKeepsThePartBetweenThePoints)
{
    Chain c = Make({CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(10, 10, 0)}, {1, 1});
    c->TrimBetweenPoints(CVertex(4, 0, 0), CVertex(10, 6, 0));
    ExpectNear(c->GetStartPoint(), CVertex(4, 0, 0), 1e-6);
    ExpectNear(c->GetEndPoint(), CVertex(10, 6, 0), 1e-6);

    // Reversed points on an open chain leave it unchanged.
    Chain d = Make({CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(10, 10, 0)}, {1, 1});
    d->TrimBetweenPoints(CVertex(10, 6, 0), CVertex(4, 0, 0));
    EXPECT_EQ(d->GetStartPoint(), CVertex(0, 0, 0));
    EXPECT_EQ(d->GetEndPoint(), CVertex(10, 10, 0));
}

TEST(CsegTrim, ClosedChainTrimsThroughTheSeam)
{
    if (!GetCurveJoinFunction())
        GTEST_SKIP() << "no two-curve join installed";
    Chain c = Make({CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(10, 10, 0), CVertex(0, 10, 0), CVertex(0, 0, 0)},
                   {1, 1, 1, 1});
    c->TrimBetweenPoints(CVertex(0, 5, 0), CVertex(5, 0, 0));
    ExpectNear(c->GetStartPoint(), CVertex(0, 5, 0), 1e-6);
    ExpectNear(c->GetEndPoint(), CVertex(5, 0, 0), 1e-6);
    const double t = c->ProjectPoint(c->GetStartParam(), CVertex(0, 0, 0));
    EXPECT_LT(Distance(c->PointAt(t), CVertex(0, 0, 0)), 1e-6);
}

// Every kind of closed spline is trimmed through its seam, stays of its
// kind and keeps what it carries as an entity (colour, name).
TEST(CsegTrim, ClosedCurvesOfEveryKindTrimThroughTheSeamAndKeepTheirEntityFields)
{
    if (!GetCurveJoinFunction())
        GTEST_SKIP() << "no two-curve join installed";
    const Chain square = Make({CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(10, 10, 0), CVertex(0, 10, 0),
                               CVertex(0, 0, 0)},
                              {1, 1, 1, 1});
    const CCircle circle(CVertex(0, 0, 0), 10.0);
    struct Case {
        const char* kind;
        std::unique_ptr<CSpline> curve;
        CVertex from, to, seam;
    };
    Case cases[] = {
        {"chain", std::make_unique<CCseg>(*square), {0, 5, 0}, {5, 0, 0}, {0, 0, 0}},
        {"polynomial", std::unique_ptr<CSpline>(CCpoly::FromBezierSegments(*square)), {0, 5, 0}, {5, 0, 0}, {0, 0, 0}},
        {"nurbs", std::unique_ptr<CSpline>(CCnurb::FromCseg(*square)), {0, 5, 0}, {5, 0, 0}, {0, 0, 0}},
        {"rational nurbs", std::unique_ptr<CSpline>(CCnurb::FromCircle(circle)), {0, -10, 0}, {0, 10, 0},
         {10, 0, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(c.curve);
        ASSERT_TRUE(c.curve->IsClosed(1e-6));
        const GeoType type = c.curve->GetType();
        c.curve->SetColor(0x00123456u);
        c.curve->SetName("rim");
        c.curve->TrimBetweenPoints(c.from, c.to);
        EXPECT_EQ(c.curve->GetType(), type);
        EXPECT_TRUE(c.curve->IsValid());
        ExpectNear(c.curve->GetStartPoint(), c.from, 1e-6);
        ExpectNear(c.curve->GetEndPoint(), c.to, 1e-6);
        const double t = c.curve->ParamOfPoint(c.seam);
        EXPECT_LT(Distance(c.curve->PointAt(t), c.seam), 1e-6);
        EXPECT_EQ(c.curve->GetColor(), 0x00123456u);
        EXPECT_EQ(c.curve->GetName(), "rim");
    }
}
