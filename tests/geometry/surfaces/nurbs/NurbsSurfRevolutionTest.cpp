// Surfaces of revolution, spheres, tori and cones; iso and boundary curves;
// ruled and extruded surfaces.

#include "NurbsSurfTestUtil.h"

#include "geometry/core/CConical.h"
#include "geometry/curves/CCnurb.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace nurbssurftest;

namespace {


// Measures from the z axis, so it suits surfaces turned about that axis through the origin. The
// cone below is turned about x and works from y and z instead.
double AxisDistance(const CVertex& p) { return std::hypot(p.x, p.y); }

} // namespace

TEST(NurbsSurfRevolution, LineParallelToTheAxisGivesACylinder)
{
    const std::unique_ptr<CCnurb> line(CCnurb::FromTwoPoints(CVertex(5, 0, 0), CVertex(5, 0, 3)));
    // The last field of the axis is the layout: 1 runs the arc along u and the profile along v.
    // The straight profile has order 2, while a circle needs rational quadratics, order 3.
    const CNurbsSurf s(*line, RevolutionAxis{kOrigin, kAxisZ, 0.0, 2 * kPi, 1}, "cyl");
    EXPECT_EQ(s.orderU, 3);
    EXPECT_EQ(s.orderV, 2);
    EXPECT_TRUE(s.rational);
    EXPECT_TRUE(s.closedU);
    EXPECT_FALSE(s.closedV);
    const BoundingRect r = s.GetParamRange();
    EXPECT_NEAR(r.xmax - r.xmin, 2 * kPi, 1e-12);
    // A rational quadratic arc agrees with its angle exactly just at the ends and the middle of a
    // span. Nine samples step u by 45 degrees, which on quarter-turn spans hits those points; the
    // default of seven would step by 60 degrees and miss them.
    for (const CVertex& uv : Samples(s, 9)) {
        const CVertex p = s.PointAt(uv.x, uv.y);
        EXPECT_NEAR(AxisDistance(p), 5.0, 1e-12);
        EXPECT_NEAR(p.z, 3.0 * uv.y, 1e-12);
        // The arc direction is parameterised by the angle itself.
        EXPECT_NEAR(std::atan2(p.y, p.x), std::remainder(uv.x, 2 * kPi), 1e-9);
    }
}

TEST(NurbsSurfRevolution, PartialArcsRunFromStartToEndAngle)
{
    const std::unique_ptr<CCnurb> line(CCnurb::FromTwoPoints(CVertex(2, 0, 0), CVertex(2, 0, 1)));
    const CNurbsSurf quarter(*line, RevolutionAxis{kOrigin, kAxisZ, 0.0, kPi / 2, 1}, "");
    // An end angle below the start turns the sweep round, while the parameter still rises from 0
    // to pi/2. Parameter 0 is then the point at 90 degrees.
    const CNurbsSurf back(*line, RevolutionAxis{kOrigin, kAxisZ, kPi / 2, 0.0, 1}, "");
    EXPECT_EQ(quarter.nu, 1);
    ExpectNear(quarter.PointAt(0.0, 0.0), CVertex(2, 0, 0), 1e-12);
    ExpectNear(quarter.PointAt(kPi / 2, 0.0), CVertex(0, 2, 0), 1e-12);
    ExpectNear(back.PointAt(0.0, 0.0), CVertex(0, 2, 0), 1e-12);
    ExpectNear(back.PointAt(kPi / 2, 0.0), CVertex(2, 0, 0), 1e-12);
    // Layout 2: the profile along u, the arc along v.
    const CNurbsSurf swapped(*line, RevolutionAxis{kOrigin, kAxisZ, 0.0, kPi / 2, 2}, "");
    EXPECT_EQ(swapped.orderU, 2);
    EXPECT_EQ(swapped.orderV, 3);
    ExpectNear(swapped.PointAt(1.0, kPi / 2), CVertex(0, 2, 1), 1e-12);
}

TEST(NurbsSurfRevolution, ProfilePointsBehindTheAxisAreMirrored)
{
    // The profile crosses the axis: x from 3 to -1 (radial direction +x).
    const std::unique_ptr<CCnurb> line(CCnurb::FromTwoPoints(CVertex(3, 0, 0), CVertex(-1, 0, 2)));
    // The radius keeps its sign: x = 3 - 4v passes zero at v = 0.75 and ends at -1. A quarter turn
    // carries (-1, 0) to (0, -1), where an unsigned radius would give (0, 1).
    const CNurbsSurf s(*line, RevolutionAxis{kOrigin, kAxisZ, 0.0, kPi / 2, 1}, "");
    // At angle 0 the far end lies at x = -1, on the opposite side.
    ExpectNear(s.PointAt(0.0, 1.0), CVertex(-1, 0, 2), 1e-12);
    ExpectNear(s.PointAt(kPi / 2, 1.0), CVertex(0, -1, 2), 1e-12);
}

TEST(NurbsSurfRevolution, SphereTorusAndCone)
{
    const CNurbsSurf sphere(CVertex(1, 2, 3), 10.0, "ball");
    EXPECT_EQ(sphere.orderU, 3);
    EXPECT_EQ(sphere.orderV, 3);
    EXPECT_EQ(sphere.GetName(), "ball");
    for (const CVertex& uv : Samples(sphere, 9))
        EXPECT_NEAR(Distance(sphere.PointAt(uv.x, uv.y), CVertex(1, 2, 3)), 10.0, 1e-9);
    const BoundingRect r = sphere.GetParamRange();
    // The surface starts 0.01 beside the axis, so a tiny ring stays open at the pole instead of a
    // row collapsing to one point. The height there is 3 + sqrt(100 - 0.0001), about 12.999995.
    const CVertex pole = sphere.PointAt(r.xmin, r.ymin);
    EXPECT_NEAR(std::hypot(pole.x - 1, pole.y - 2), 0.01, 1e-4);
    EXPECT_GT(pole.z, 12.9);

    const std::unique_ptr<CNurbsSurf> torus(CNurbsSurf::MakeTorus(10.0, 2.0, "ring"));
    ASSERT_TRUE(torus);
    const BoundingRect t = torus->GetParamRange();
    // With u fixed, v runs round the tube. This section lies in the plane y = 0, and its points
    // are 2 away from the tube centre at axis distance 10, which gives the limits 8 and 12.
    for (int k = 0; k <= 8; ++k) {
        const CVertex p = torus->PointAt(t.xmin, t.ymin + (t.ymax - t.ymin) * k / 8);
        EXPECT_NEAR(p.y, 0.0, 1e-12);
        EXPECT_GE(AxisDistance(p), 8.0 - 1e-9);
        EXPECT_LE(AxisDistance(p), 12.0 + 1e-9);
        EXPECT_NEAR(std::hypot(AxisDistance(p) - 10.0, p.z), 2.0, 1e-9);
    }

    // Apex at the origin, half angle 30 degrees, axis along +x.
    const CConical cone(CVertex(0, 0, 0), CVektor(1, 0, 0), 0.0, kPi / 6, CVektor(0, 1, 0));
    // The length 100 is measured along the axis from the apex. The profile starts at radius 0.001
    // rather than in the apex itself, so x begins at about 0.00173; at the far end the radius is
    // 100 * tan(30 degrees), about 57.735.
    const std::unique_ptr<CNurbsSurf> rot(cone.ToRotSurf(100.0));
    ASSERT_TRUE(rot);
    EXPECT_EQ(rot->GetName(), "Rotsurf");
    const BoundingRect c = rot->GetParamRange();
    const CVertex start = rot->PointAt(c.xmin, c.ymin);
    EXPECT_NEAR(std::hypot(start.y, start.z), 0.001, 1e-9);
    EXPECT_NEAR(start.x, 0.001 / std::tan(kPi / 6), 1e-9);
    const CVertex end = rot->PointAt(c.xmin, c.ymax);
    EXPECT_NEAR(end.x, 100.0, 1e-9);
    EXPECT_NEAR(std::hypot(end.y, end.z), 100.0 * std::tan(kPi / 6), 1e-9);
}

TEST(NurbsSurfCurves, IsoCurvesLieOnTheSurface)
{
    for (bool weighted : {false, true}) {
        const CNurbsSurf s = CubicQuadratic(weighted);
        // The given points differ in v, 2.0 and 2.4, and the curve is taken at their mean 2.2.
        // Their u values bound the piece, and the curve keeps the u of the surface as its own
        // parameter.
        const std::unique_ptr<CCnurb> cu(s.IsoCurveU(CVertex(0.2, 2.0, 0), CVertex(1.7, 2.4, 0)));
        ASSERT_TRUE(cu);
        EXPECT_EQ(cu->IsWeighted(), weighted);
        EXPECT_NEAR(cu->GetStartParam(), 0.2, 1e-12);
        EXPECT_NEAR(cu->GetEndParam(), 1.7, 1e-12);
        for (double u : {0.2, 0.5, 1.1, 1.7}) ExpectNear(cu->PointAt(u), s.PointAt(u, 2.2), 1e-10);
        // Reversed request: the same piece traversed backwards.
        const std::unique_ptr<CCnurb> back(s.IsoCurveU(CVertex(1.7, 2.2, 0), CVertex(0.2, 2.2, 0)));
        ExpectNear(back->GetStartPoint(), s.PointAt(1.7, 2.2), 1e-10);
        ExpectNear(back->GetEndPoint(), s.PointAt(0.2, 2.2), 1e-10);
        const std::unique_ptr<CCnurb> cv(s.IsoCurveV(CVertex(0.9, 1.0, 0), CVertex(0.9, 4.0, 0)));
        for (double v : {1.0, 1.7, 3.2, 4.0}) ExpectNear(cv->PointAt(v), s.PointAt(0.9, v), 1e-10);
    }
}

TEST(NurbsSurfCurves, BoundaryRunsAroundTheDomain)
{
    const CNurbsSurf s = CubicQuadratic(true);
    // A side takes up as much curve parameter as its width in the domain [0, 2] x [1, 4]. The
    // first side is therefore 2 long, which puts the corner (2, 1) at the start parameter plus 2.
    const std::unique_ptr<CCnurb> loop(s.BoundaryCurve());
    ASSERT_TRUE(loop);
    ExpectNear(loop->GetStartPoint(), s.PointAt(0, 1), 1e-10);
    ExpectNear(loop->GetEndPoint(), s.PointAt(0, 1), 1e-10);
    // The corners come in counter-clockwise parameter order.
    ExpectNear(loop->PointAt(loop->GetStartParam() + 2.0), s.PointAt(2, 1), 1e-10);

    // Closed in u: still four sides, the u0 and u1 sides coincide.
    const std::unique_ptr<CCnurb> line(CCnurb::FromTwoPoints(CVertex(5, 0, 0), CVertex(5, 0, 3)));
    const CNurbsSurf cyl(*line, RevolutionAxis{kOrigin, kAxisZ, 0.0, 2 * kPi, 1}, "");
    const std::unique_ptr<CCnurb> ring(cyl.BoundaryCurve());
    ASSERT_TRUE(ring);
    // Two arc sides of 2 pi and two profile sides of 1 add up to about 14.566; a seam side dropped
    // because of the closed direction would leave less.
    EXPECT_NEAR(ring->GetEndParam() - ring->GetStartParam(), 2 * (2 * kPi) + 2 * 1.0, 1e-9);
}

TEST(NurbsSurfCurves, RuledAndExtrudedSurfaces)
{
    const std::unique_ptr<CCnurb> arc(CCnurb::FromArc(kOrigin, 0.0, kPi / 2, 1.0));
    const std::unique_ptr<CCnurb> chord(CCnurb::FromTwoPoints(CVertex(1, 0, 1), CVertex(0, 1, 1)));
    ASSERT_TRUE(arc && chord);
    // Raises the straight line to order 3, the order of the arc, without changing its shape, so
    // that both rows of the net can share one order in u.
    chord->ElevateOrder(3);
    const CNurbsSurf ruled(*arc, *chord, "ruled");
    EXPECT_TRUE(ruled.rational);
    EXPECT_EQ(ruled.weights(1, 1), 1.0);  // the polynomial curve's row
    ExpectNear(ruled.PointAt(kPi / 4, 0.0), arc->PointAt(kPi / 4), 1e-12);
    // The compatible rows share the arc's knots: the chord runs over [0, pi/2].
    ExpectNear(ruled.PointAt(kPi / 4, 1.0), chord->PointAt(0.5), 1e-12);

    const CNurbsSurf ext(*arc, CVektor(0, 0, 2), "ext");
    EXPECT_TRUE(ext.rational);
    EXPECT_FALSE(ext.closedV);
    for (double u : {0.0, 0.4, kPi / 2}) {
        ExpectNear(ext.PointAt(u, 1.0), arc->PointAt(u) + CVektor(0, 0, 2), 1e-12);
        // The extrusion runs along z, so points halfway up keep the distance 1 of the arc from the
        // axis.
        EXPECT_NEAR(AxisDistance(ext.PointAt(u, 0.5)), 1.0, 1e-12);
    }
}
