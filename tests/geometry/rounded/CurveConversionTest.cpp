#include "geometry/curves/CCseg.h"
#include "tests/geometry/rounded/ChainTestUtil.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CPlane.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace chain_test;

// XY distance of p from a member: from the segment of an edge, from the
// arc of a circle member (its nearer end beyond the arc's range).
double DistanceToMember(const CGeo& m, const CVertex& p)
{
    const CVertex a = m.GetStartPoint(), b = m.GetEndPoint();
    if (m.IsCircle()) {
        const double t = m.ParamOfPoint(p);
        if (t < 0.0 || t > 1.0)
            return std::min(Distance(p, a), Distance(p, b));
        const CVertex c = m.GetCenter();
        return std::fabs(std::hypot(p.x - c.x, p.y - c.y) - std::fabs(m.GetRadius()));
    }
    const CVektor d = b - a;
    const double len2 = d.SquaredLength();
    const double s = len2 > 0.0 ? std::clamp(Dot(p - a, d) / len2, 0.0, 1.0) : 0.0;
    return Distance(p, a + s * d);
}

// Largest distance of the curve's points from the approximation.
double Deviation(const CSpline& curve, const CComposite& approx)
{
    double worst = 0.0;
    const int n = 2000;
    for (int i = 0; i <= n; ++i) {
        const double t = curve.GetStartParam() + (curve.GetEndParam() - curve.GetStartParam()) * i / n;
        const CVertex p = curve.PointAt(t);
        double best = 1e300;
        for (const CGeo* g : approx.GetMembers())
            best = std::min(best, DistanceToMember(*g, p));
        worst = std::max(worst, best);
    }
    return worst;
}

}  // namespace

TEST(SplineToArcs, ApproximationStaysWithinItsToleranceOverASetOfCurves)
{
    struct Case {
        std::string name;
        Chain curve;
    };
    std::vector<Case> cases;
    cases.push_back({"s-curve", Make({CVertex(0, 0, 0), CVertex(10, 15, 0), CVertex(20, -15, 0), CVertex(30, 0, 0)}, {3})});
    cases.push_back({"parabola", Make({CVertex(0, 0, 0), CVertex(5, 20, 0), CVertex(10, 0, 0)}, {2})});
    cases.push_back({"lines and curves",
                     Make({CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(14, 0, 0), CVertex(18, 4, 0), CVertex(18, 8, 0),
                           CVertex(18, 20, 0), CVertex(12, 26, 0), CVertex(6, 20, 0), CVertex(0, 26, 0)},
                          {1, 3, 1, 3})});
    cases.push_back({"circle", Chain(CCseg::FromCircle(CCircle(CVertex(3, 4, 0), 25.0)))});
    cases.push_back({"quartic", Make({CVertex(0, 0, 0), CVertex(3, 8, 0), CVertex(9, -6, 0), CVertex(14, 9, 0),
                                      CVertex(20, 1, 0)},
                                     {4})});

    for (const Case& c : cases) {
        ASSERT_TRUE(c.curve) << c.name;
        for (double tol : {0.1, 0.01, 0.001}) {
            SCOPED_TRACE(c.name + " tol " + std::to_string(tol));
            std::unique_ptr<CComposite> approx(c.curve->ToLinesAndArcs(tol));
            ASSERT_TRUE(approx);
            ASSERT_GT(approx->GetSize(), 0);
            // The members run from the curve's start to its end without gaps.
            ExpectNear(approx->GetStartPoint(), c.curve->GetStartPoint(), 1e-9);
            ExpectNear(approx->GetEndPoint(), c.curve->GetEndPoint(), 1e-9);
            const auto& m = approx->GetMembers();
            for (std::size_t i = 1; i < m.size(); ++i)
                ExpectNear(m[i - 1]->GetEndPoint(), m[i]->GetStartPoint(), 1e-9);
            for (const CGeo* g : m) {
                ASSERT_TRUE(g->IsEdge() || g->IsCircle());
                if (g->IsCircle()) {
                    EXPECT_TRUE(std::isfinite(g->GetRadius()));
                }
            }
            // The merging tests sample points, so between the samples the
            // curve may leave the band slightly.
            EXPECT_LE(Deviation(*c.curve, *approx), 1.25 * tol);
        }
    }
}

TEST(SplineToArcs, StraightSegmentIsOneEdgeAndArcPieceOneCircle)
{
    Chain line = Make({CVertex(1, 2, 0), CVertex(7, 5, 0)}, {1});
    line->SetColor(0x00ABCDEFu);
    std::unique_ptr<CComposite> a(line->ToLinesAndArcs(0.01));
    ASSERT_EQ(a->GetSize(), 1);
    EXPECT_TRUE(a->GetMembers()[0]->IsEdge());
    EXPECT_EQ(a->GetColor(), 0x00ABCDEFu);

    // A quarter circle of radius 10 as one cubic is within 3e-3 of the
    // circle: one arc member at that tolerance.
    const double h = 4.0 / 3.0 * std::tan(M_PI / 8.0) * 10.0;
    Chain arc = Make({CVertex(10, 0, 0), CVertex(10, h, 0), CVertex(h, 10, 0), CVertex(0, 10, 0)}, {3});
    std::unique_ptr<CComposite> b(arc->ToLinesAndArcs(0.01));
    ASSERT_EQ(b->GetSize(), 1);
    const CGeo* m = b->GetMembers()[0];
    ASSERT_TRUE(m->IsCircle());
    EXPECT_NEAR(m->GetRadius(), 10.0, 0.01);  // counter-clockwise
    ExpectNear(m->GetCenter(), CVertex(0, 0, 0), 0.01);
}

TEST(SplineToArcs, OsculatingCircleOfCurvesAndLines)
{
    // A parabola y = x^2 (from 0 to 1): at the vertex the radius is 1/2 and
    // the centre lies above.
    Chain p = Make({CVertex(-1, 1, 0), CVertex(0, -1, 0), CVertex(1, 1, 0)}, {2});
    std::unique_ptr<CCircle> c(p->OsculatingCircle(0.5));
    ASSERT_TRUE(c);
    EXPECT_NEAR(std::fabs(c->GetRadius()), 0.5, 1e-9);
    ExpectNear(c->GetCenter(), CVertex(0, 0.5, 0), 1e-9);

    // Away from the vertex the parameter does not run at constant speed
    // along the parabola (x runs linearly, the arc does not): the centre is
    // still the centre of curvature, (-4 x^3, x^2 + (1 + 4 x^2) / 2), so the
    // circle touches the curve instead of cutting it.
    for (double u : {0.1, 0.25, 0.8}) {
        const double x = 2.0 * u - 1.0;
        std::unique_ptr<CCircle> o(p->OsculatingCircle(u));
        ASSERT_TRUE(o);
        EXPECT_NEAR(std::fabs(o->GetRadius()), std::pow(1.0 + 4.0 * x * x, 1.5) / 2.0, 1e-9) << u;
        ExpectNear(o->GetCenter(), CVertex(-4.0 * x * x * x, x * x + (1.0 + 4.0 * x * x) / 2.0, 0), 1e-9);
    }

    // A straight segment takes the radius 1,000,000 on its left.
    Chain l = Make({CVertex(0, 0, 0), CVertex(4, 0, 0)}, {1});
    std::unique_ptr<CCircle> s(l->OsculatingCircle(0.5));
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->GetRadius(), 1000000.0);
    ExpectNear(s->GetCenter(), CVertex(2, 1000000.0, 0), 1e-6);
}

TEST(CsegRoundCorner, PerpendicularCornerBecomesOneCubicAtTheTangentLength)
{
    Chain c = Make({CVertex(0, 0, 0), CVertex(5, 0, 0), CVertex(5, 5, 0)}, {1, 1});
    EXPECT_TRUE(c->RoundCornerAt(1.0, 0.2));
    ASSERT_TRUE(c->IsValid());
    ASSERT_EQ(c->segmentCount, 3);
    EXPECT_EQ(c->GetSegmentOrder(1), 3);
    const double a = c->knots.GetBoundary(1);
    const double b = c->knots.GetBoundary(2);
    ExpectNear(c->PointAt(a), CVertex(4.8, 0, 0), 1e-5);
    ExpectNear(c->PointAt(b), CVertex(5, 0.2, 0), 1e-5);
    ExpectNear(c->GetStartPoint(), CVertex(0, 0, 0), 0.0);
    ExpectNear(c->GetEndPoint(), CVertex(5, 5, 0), 0.0);
    // The cubic leaves and arrives along the straight pieces and stays near
    // the fillet of radius 0.2 about (4.8, 0.2).
    for (int i = 0; i <= 10; ++i) {
        const CVertex p = c->PointAt(a + (b - a) * i / 10.0);
        EXPECT_NEAR(Distance(p, CVertex(4.8, 0.2, 0)), 0.2, 1e-3);
    }
    const CVektor t0 = Normalized(c->DerivativeAtSide(a, 1));
    const CVektor t1 = Normalized(c->DerivativeAtSide(b, 1));
    ExpectNear(t0, CVektor(1, 0, 0), 1e-6);
    ExpectNear(t1, CVektor(0, 1, 0), 1e-6);
}

TEST(CsegRoundCorner, AlreadyRoundEnoughChangesNothing)
{
    // A quarter circle of radius 10 is rounder than a radius of 2 asks.
    const double h = 4.0 / 3.0 * std::tan(M_PI / 8.0) * 10.0;
    Chain c = Make({CVertex(10, 0, 0), CVertex(10, h, 0), CVertex(h, 10, 0), CVertex(0, 10, 0)}, {3});
    const CCseg before(*c);
    EXPECT_TRUE(c->RoundCornerAt(0.5, 2.0));
    EXPECT_EQ(c->segmentCount, 1);
    EXPECT_TRUE(c->IsEqual(before, 0.0));
}

TEST(CsegRoundCorner, FilletMustTouchBothPieces)
{
    // Two straight pieces of 10 and 5 meeting at (10, 0), the second turned
    // by the given angle. A fillet of radius 0.2 needs 0.2 tan(turn / 2) of
    // each piece: up to a turn of about 175 degrees the pieces offer it; at
    // a sharper turn, and where the chain folds straight back, no fillet of
    // that radius touches them.
    struct Case {
        double turnDegrees;
        bool fits;
    } cases[] = {{90, true}, {150, true}, {175, true}, {179, false}, {179.9, false}, {180, false}};
    for (const Case& k : cases) {
        const double a = k.turnDegrees * M_PI / 180.0;
        Chain c = Make({CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(10 + 5 * std::cos(a), 5 * std::sin(a), 0)}, {1, 1});
        const CCseg before(*c);
        EXPECT_EQ(c->RoundCornerAt(1.0, 0.2), k.fits) << k.turnDegrees;
        ASSERT_TRUE(c->IsValid()) << k.turnDegrees;
        if (!k.fits) {
            EXPECT_TRUE(c->IsEqual(before, 0.0)) << k.turnDegrees;
            continue;
        }
        // The cubic stays within the corner's neighbourhood.
        const double v = 0.2 * std::tan(a / 2.0);
        for (int i = 0; i < c->pointCount; ++i)
            EXPECT_LE(Distance(c->controlPoints(i, 0), CVertex(10, 0, 0)), std::max(v, 10.0) + 1e-6) << k.turnDegrees;
        ExpectNear(c->PointAt(c->knots.GetBoundary(1)), CVertex(10 - v, 0, 0), 1e-5);
    }
}

TEST(CsegMirror, AppendMirroredRunsOutAndBack)
{
    // Plane through the end point with normal +x.
    Chain c = Make({CVertex(0, 1, 0), CVertex(2, 3, 0), CVertex(4, 3, 0), CVertex(6, 2, 0)}, {2, 1});
    c->AppendMirrored(CPlane(CVertex(6, 0, 0), CVektor(1, 0, 0)));
    ASSERT_TRUE(c->IsValid());
    EXPECT_EQ(c->segmentCount, 4);
    ExpectNear(c->GetStartPoint(), CVertex(0, 1, 0), 1e-12);
    ExpectNear(c->GetEndPoint(), CVertex(12, 1, 0), 1e-12);
    // The joint is the common end point, shared (no connecting segment),
    // and the second half mirrors the first.
    ExpectNear(c->PointAt(c->knots.GetBoundary(2)), CVertex(6, 2, 0), 1e-12);
    for (int i = 0; i <= 8; ++i) {
        const double u = c->GetStartParam() + (c->knots.GetBoundary(2) - c->GetStartParam()) * i / 8.0;
        const CVertex p = c->PointAt(u);
        const double v = c->ProjectPoint(c->knots.GetBoundary(2), CVertex(12 - p.x, p.y, p.z));
        EXPECT_LT(Distance(c->PointAt(v), CVertex(12 - p.x, p.y, p.z)), 1e-9);
    }
}
