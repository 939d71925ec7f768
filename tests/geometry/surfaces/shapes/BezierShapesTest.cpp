// Bezier surfaces of elementary shapes and sweeps: flat patches, the planar
// polygon in its own frame, extrusions, ruled pairs, revolutions and the
// sphere.

#include "geometry/core/CEdge.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include "../bezsurf/BezSurfTestUtil.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using bezsurf_test::Orders;


// A chain of a straight segment and a cubic.
std::unique_ptr<CCseg> LineAndCubic()
{
    // The orders 1 and 3 need five points: the line takes points 0 and 1, and the cubic starts
    // from the shared point 1 and runs to point 4. Changing an order means changing the number of
    // points too.
    const std::vector<CVertex> pts{{0, 0, 0}, {1, 0, 0}, {1.5, 1, 0}, {2.5, 1, 0}, {3, 0, 0}};
    return std::unique_ptr<CCseg>(CCseg::FromPointsAndOrders(pts, Orders({1, 3})));
}

// The three arguments are corner points, so the patch is completed to a parallelogram whose fourth
// corner is (2, 0, 0) + (0, 1, 0) = (2, 1, 0). The trim loop then keeps the triangular half. Its
// points are (u, v) values, not positions in space, and the first is repeated at the end, which
// makes four.
TEST(BezierShapes, TriangleIsTheTrimmedParallelogram)
{
    const CBezSurf s(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 1, 0), "T");
    EXPECT_EQ(s.GetName(), "T");
    ASSERT_EQ(s.nu, 1);
    ASSERT_EQ(s.nv, 1);
    ExpectNear(s.Patch(0, 0).Point(1, 1), CVertex(2, 1, 0), 1e-12);
    ASSERT_TRUE(s.trimLoops);
    ASSERT_EQ(s.trimLoops->GetSize(), 1);
    const CVertexArray& loop = (*s.trimLoops)[0];
    ASSERT_EQ(loop.GetSize(), 4);
    ExpectNear(loop.Points()[1], CVertex(1, 0, 0), 1e-12);
    ExpectNear(loop.Points()[2], CVertex(0, 1, 0), 1e-12);
    ExpectNear(loop.Points()[3], loop.Points()[0], 1e-12);
    EXPECT_TRUE(s.IsValid());
}

// Here the second and third arguments are edge vectors, not corners, and that type difference
// selects the constructor. The far corner is (1, 2, 3) + (2, 0, 0) + (1, 1, 0) = (4, 3, 3), and no
// trimming is needed.
TEST(BezierShapes, ParallelogramAndCentredRectangle)
{
    const CBezSurf p(CVertex(1, 2, 3), CVektor(2, 0, 0), CVektor(1, 1, 0), "P");
    ExpectNear(p.PointAt(1.0, 1.0), CVertex(4, 3, 3), 1e-12);
    EXPECT_FALSE(p.trimLoops);

    // The point is the centre, so a 4 by 2 rectangle around (1, 1, 5) spans x from -1 to 3 and y
    // from 0 to 2 at constant z.
    const std::unique_ptr<CBezSurf> r(CBezSurf::CBezSurfRect(CVertex(1, 1, 5), 4, 2, "R"));
    ExpectNear(r->PointAt(0.0, 0.0), CVertex(-1, 0, 5), 1e-12);
    ExpectNear(r->PointAt(1.0, 1.0), CVertex(3, 2, 5), 1e-12);
    ExpectNear(r->PointAt(1.0, 0.0), CVertex(3, 0, 5), 1e-12);
    EXPECT_EQ(r->GetName(), "R");
}

// One polygon with its expected extents in the plane. The name becomes the suffix of the generated
// test name, so it must be unique and usable in an identifier.
struct PolygonCase {
    const char* name;
    std::vector<CVertex> points;
    double width, height;  // the parameter ranges
};

class PlanarPolygon : public ::testing::TestWithParam<PolygonCase> {};

// The (u, v) loop of the trimmed patch lies on the polygon: every loop point
// evaluates to its polygon point, and u, v are lengths in the plane.
TEST_P(PlanarPolygon, LoopMapsOntoThePolygon)
{
    const PolygonCase& c = GetParam();
    const CVertexArray polygon(c.points);
    const CBezSurf s(polygon, "poly");
    const BoundingRect range = s.GetParamRange();
    EXPECT_NEAR(range.xmin, 0.0, 1e-12);
    EXPECT_NEAR(range.xmax, c.width, 1e-9);
    EXPECT_NEAR(range.ymin, 0.0, 1e-12);
    EXPECT_NEAR(range.ymax, c.height, 1e-9);
    ASSERT_TRUE(s.trimLoops);
    const CVertexArray& loop = (*s.trimLoops)[0];
    // The loop may hold more points than the polygon, but not fewer: the indexing below relies on
    // point i of the loop belonging to point i of the polygon.
    ASSERT_GE(loop.GetSize(), int(c.points.size()));
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        const CVertex& uv = loop.Points()[i];
        EXPECT_GE(uv.x, -1e-12);
        EXPECT_LE(uv.x, c.width + 1e-9);
        ExpectNear(s.PointAt(uv.x, uv.y), c.points[i], 1e-9);
    }
    // u and v run at unit speed.
    EXPECT_NEAR(s.DerivU(0.5 * c.width, 0.5 * c.height).Length(), 1.0, 1e-9);
    EXPECT_NEAR(s.DerivV(0.5 * c.width, 0.5 * c.height).Length(), 1.0, 1e-9);
}

// The extents follow from the edges. In "tilted" the edge (2, 0, 2) has length sqrt(8) = 2 *
// sqrt(2) and the other has length 1. In "x2" v follows Y, so the height is 3 and the width is the
// Z extent, 1.
INSTANTIATE_TEST_SUITE_P(
    Polygons, PlanarPolygon,
    ::testing::Values(PolygonCase{"z3", {{1, 1, 3}, {4, 1, 3}, {4, 3, 3}, {1, 3, 3}}, 3.0, 2.0},
                      // Normal along X: the frame takes the world Y axis.
                      PolygonCase{"x2", {{2, 0, 0}, {2, 3, 0}, {2, 3, 1}, {2, 0, 1}}, 1.0, 3.0},
                      PolygonCase{"tilted", {{0, 0, 0}, {2, 0, 2}, {2, 1, 2}, {0, 1, 0}}, 2.0 * std::sqrt(2.0), 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BezierShapes, PolygonWithNormalAlongXUsesTheWorldYAxis)
{
    const CVertexArray polygon{{2, 0, 0}, {2, 3, 0}, {2, 3, 1}, {2, 0, 1}};
    const CBezSurf s(polygon, "poly");
    // Frame Y = world Y, X = Y x Z: u runs along -Z or +Z, v along Y.
    const CVektor du = Normalized(s.DerivU(0.5, 1.5));
    // The absolute values below accept either sign, so the test fixes the line each direction runs
    // along but not which way it points.
    const CVektor dv = Normalized(s.DerivV(0.5, 1.5));
    EXPECT_NEAR(std::fabs(du.z), 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(dv.y), 1.0, 1e-12);
}

TEST(BezierShapes, ExtrudedChainHasOnePatchPerSegment)
{
    // The chain covers u from 0 to 2, one unit per segment, so the samples below include the joint
    // at u = 1 (i = 5) as well as both ends.
    const auto chain = LineAndCubic();
    const CVektor d(0, 0, 2);
    const CBezSurf s(*chain, d, "E");
    ASSERT_EQ(s.nu, 2);
    ASSERT_EQ(s.nv, 1);
    EXPECT_EQ(s.Patch(0, 0).DegreeU(), 1);
    EXPECT_EQ(s.Patch(1, 0).DegreeU(), 3);
    EXPECT_EQ(s.Patch(1, 0).DegreeV(), 1);
    for (int i = 0; i <= 10; ++i) {
        const double u = 2.0 * i / 10.0;
        ExpectNear(s.PointAt(u, 0.0), chain->PointAt(u), 1e-12);
        ExpectNear(s.PointAt(u, 1.0), chain->PointAt(u) + d, 1e-12);
    }
    EXPECT_TRUE(s.IsValid());

    const CEdge line(CVertex(0, 0, 0), CVertex(1, 0, 0));
    // The cast picks the constructor taking general geometry instead of a chain. The far corner is
    // the line's end moved by d: (1, 0, 0) + (0, 0, 2).
    const CBezSurf l(static_cast<const CGeo&>(line), d, "L");
    ExpectNear(l.PointAt(1.0, 1.0), CVertex(1, 0, 2), 1e-12);
}

TEST(BezierShapes, RuledPairDropsTheExtraSegmentsAndRaisesDegrees)
{
    const std::vector<CVertex> p3{{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}};
    const std::unique_ptr<CCseg> three(CCseg::FromPointsAndOrders(p3, Orders({1, 1, 1})));
    // Three equal spans over 0 to 6 put the knots at 0, 2, 4 and 6. The second curve has two
    // segments, so the surface keeps two spans and ends at u = 4, not 6.
    three->knots.Reparametrize(0.0, 6.0);
    const auto two = LineAndCubic();
    const CBezSurf s(*three, *two, "R");
    ASSERT_EQ(s.nu, 2);
    EXPECT_EQ(s.Patch(0, 0).DegreeU(), 1);
    // Each patch takes the higher degree of its two segments. Here a line meets a cubic, so the
    // line is raised to degree 3 without changing its shape.
    EXPECT_EQ(s.Patch(1, 0).DegreeU(), 3);
    // The u knots are the first curve's, cut to the patches.
    EXPECT_EQ(s.knotsU.spans, 2);
    EXPECT_DOUBLE_EQ(s.SpanBoundaryU(2), 4.0);
    EXPECT_TRUE(s.IsValid());
    // u = 3 is halfway through the second span (2 to 4), which on the first curve is the middle of
    // the segment from x = 1 to x = 2. At v = 1 the surface follows the second curve instead.
    ExpectNear(s.PointAt(3.0, 0.0), CVertex(1.5, 1, 0), 1e-12);
    ExpectNear(s.PointAt(4.0, 1.0), CVertex(3, 0, 0), 1e-12);
}

// Both chains return to their first point, which closes u. The v direction runs from z = 0 to z =
// 1 and stays open.
TEST(BezierShapes, RuledPairClosesWhereBothCurvesClose)
{
    const std::vector<CVertex> a{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
    const std::vector<CVertex> b{{1, 0, 1}, {0, 1, 1}, {-1, 0, 1}, {0, -1, 1}, {1, 0, 1}};
    const std::unique_ptr<CCseg> c1(CCseg::FromPointsAndOrders(a, Orders({1, 1, 1, 1})));
    const std::unique_ptr<CCseg> c2(CCseg::FromPointsAndOrders(b, Orders({1, 1, 1, 1})));
    const CBezSurf s(*c1, *c2, "R");
    EXPECT_EQ(s.closedU, 1);
    EXPECT_EQ(s.closedV, 0);
}

// The straight segment (1, 0, 0) - (1, 0, 2) about the Z axis over a
// quarter turn: a quarter cylinder of radius 1.
TEST(BezierShapes, RevolvedSegmentIsAQuarterCylinder)
{
    const std::unique_ptr<CCseg> profile(CCseg::FromLine(CVertex(1, 0, 0), CVertex(1, 0, 2)));
    // The fields are a point on the axis, its direction, the start and end angles in radians, and
    // the number of the parameter layout. Layout 1 puts the angle on u and the profile on v.
    const RevolutionAxis axis{kOrigin, kAxisZ, 0.0, kPi / 2.0, 1};
    const CBezSurf s(*profile, axis, "Rotsurf");
    ASSERT_EQ(s.nu, 1);
    ASSERT_EQ(s.nv, 1);
    // Four columns make a cubic in the angle, and two rows keep the profile straight.
    EXPECT_EQ(s.Patch(0, 0).GetColumns(), 4u);
    EXPECT_EQ(s.Patch(0, 0).GetRows(), 2u);
    EXPECT_NEAR(s.SpanBoundaryU(1), kPi / 2.0, 1e-12);
    ExpectNear(s.PointAt(0.0, 0.0), CVertex(1, 0, 0), 1e-12);
    ExpectNear(s.PointAt(0.0, 1.0), CVertex(1, 0, 2), 1e-12);
    ExpectNear(s.PointAt(kPi / 2.0, 0.0), CVertex(0, 1, 0), 1e-12);
    for (int i = 0; i <= 8; ++i) {
        const CVertex p = s.PointAt(kPi / 2.0 * i / 8.0, 0.5);
        // A polynomial cubic cannot follow a circle exactly. The usual quarter arc strays by about
        // 2.7e-4 of the radius, just inside this tolerance.
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 3e-4);
        EXPECT_NEAR(p.z, 1.0, 1e-12);
    }
    EXPECT_TRUE(s.IsValid());
}

// Layout 2 swaps the directions, so u follows the profile and v the angle. Layout 5 keeps the
// angle on u but runs it backwards: its u = pi/2 matches u = 0 of layout 1.
TEST(BezierShapes, RevolutionLayoutsExchangeAndReverseTheDirections)
{
    const std::unique_ptr<CCseg> profile(CCseg::FromLine(CVertex(1, 0, 0), CVertex(1, 0, 2)));
    const CBezSurf s1(*profile, RevolutionAxis{kOrigin, kAxisZ, 0.0, kPi / 2.0, 1}, "1");
    const CBezSurf s2(*profile, RevolutionAxis{kOrigin, kAxisZ, 0.0, kPi / 2.0, 2}, "2");
    const CBezSurf s5(*profile, RevolutionAxis{kOrigin, kAxisZ, 0.0, kPi / 2.0, 5}, "5");
    EXPECT_EQ(s2.Patch(0, 0).GetColumns(), 2u);
    EXPECT_EQ(s2.Patch(0, 0).GetRows(), 4u);
    EXPECT_NEAR(s2.SpanBoundaryU(1), 1.0, 1e-12);
    EXPECT_NEAR(s2.SpanBoundaryV(1), kPi / 2.0, 1e-12);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const double a = kPi / 2.0 * i / 4.0, t = j / 4.0;
            ExpectNear(s2.PointAt(t, a), s1.PointAt(a, t), 1e-12);
            ExpectNear(s5.PointAt(kPi / 2.0 - a, t), s1.PointAt(a, t), 1e-12);
        }
}

TEST(BezierShapes, RevolutionAboutAShiftedTiltedAxis)
{
    // The profile lies in a plane through the axis x = 1, y = 0 (direction
    // Y rotated towards Z); every ring point keeps its distance from it.
    const CVektor d = Normalized(CVektor(0, 1, 1));
    const CVertex O(1, 0, 0);
    // d is perpendicular to X, so the distances can be read off directly: the profile starts 2
    // from the axis and ends 3 from it, 2 further along d.
    const std::unique_ptr<CCseg> profile(CCseg::FromLine(O + CVektor(2, 0, 0), O + CVektor(3, 0, 0) + 2.0 * d));
    const CBezSurf s(*profile, RevolutionAxis{O, d, 0.0, 2.0 * kPi, 1}, "R");
    // A full turn is split into quarter turns, one patch each.
    EXPECT_EQ(s.nu, 4);
    EXPECT_EQ(s.closedU, 1);
    ExpectNear(s.PointAt(0.0, 0.0), profile->GetStartPoint(), 1e-12);
    ExpectNear(s.PointAt(0.0, 1.0), profile->GetEndPoint(), 1e-12);
    for (int i = 0; i <= 16; ++i) {
        const CVertex p = s.PointAt(2.0 * kPi * i / 16.0, 1.0);
        const CVektor rel = p - O;
        EXPECT_NEAR(Dot(rel, d), 2.0, 1e-9);
        // Removing the part along d leaves the radial part. The arc error grows with the radius,
        // to about 3 * 2.7e-4 = 8e-4, hence the wider tolerance.
        EXPECT_NEAR((rel - Dot(rel, d) * d).Length(), 3.0, 1e-3);
    }
}

TEST(BezierShapes, AProfilePointOnTheAxisBecomesATinyRing)
{
    const std::unique_ptr<CCseg> profile(CCseg::FromLine(CVertex(0, 0, 1), CVertex(1, 0, 0)));
    const CBezSurf s(*profile, RevolutionAxis{kOrigin, kAxisZ, 0.0, 2.0 * kPi, 1}, "cone");
    for (int i = 0; i <= 8; ++i) {
        const CVertex p = s.PointAt(2.0 * kPi * i / 8.0, 0.0);
        // The ring has radius 1e-6 instead of collapsing to a single point, while its height stays
        // that of the profile point.
        EXPECT_NEAR(std::hypot(p.x, p.y), 1e-6, 1e-9);
        EXPECT_NEAR(p.z, 1.0, 1e-12);
    }
}

TEST(BezierShapes, SphereOfFourByTwoPatches)
{
    const std::unique_ptr<CBezSurf> s(CBezSurf::CBezSurfRound(10.0, "ball"));
    EXPECT_EQ(s->nu, 4);
    EXPECT_EQ(s->nv, 2);
    EXPECT_EQ(s->GetName(), "ball");
    for (const CPatch& p : s->patchNet.elements) {
        const int c = int(p.GetColumns()) - 1, r = int(p.GetRows()) - 1;
        // Only the corners are checked, because the corner control points lie on the surface
        // itself while the inner ones generally do not.
        for (const auto& [i, j] : {std::pair{0, 0}, {c, 0}, {0, r}, {c, r}})
            EXPECT_NEAR(Distance(p.Point(i, j), kOrigin), 10.0, 1e-9);
    }
    // The poles stay open by about 0.001 rad.
    const BoundingRect range = s->GetParamRange();
    // 10 * cos(0.001) is about 9.999995, which is 5e-6 below the pole. The tolerance of 1e-6 is
    // tight enough to tell this opening from a closed pole at z = 10.
    EXPECT_NEAR(s->PointAt(range.xmin, range.ymin).z, 10.0 * std::cos(0.001), 1e-6);
    EXPECT_EQ(s->closedU, 1);
    EXPECT_TRUE(s->IsValid());
}

TEST(BezierShapes, AnAngleRangeBeyondThePatchLimitMakesNoSurface)
{
    const std::unique_ptr<CCseg> profile(CCseg::FromLine(CVertex(1, 0, 0), CVertex(1, 0, 2)));
    // At one patch per quarter turn, an angle of 1e9 would need over 600 million patches. The
    // constructor gives an empty surface instead, which shows as a patch count of zero.
    const CBezSurf s(*profile, RevolutionAxis{kOrigin, kAxisZ, 0.0, 1e9, 1}, "huge");
    EXPECT_EQ(s.nu * s.nv, 0);
    // A NaN angle counts as an empty range: one degenerate patch at most.
    const CBezSurf t(*profile, RevolutionAxis{kOrigin, kAxisZ, 0.0, std::nan(""), 1}, "nan");
    EXPECT_LE(t.nu * t.nv, 1);
}

}  // namespace
