/*
 * Checks the point entity CGeoVertex and the straight segment CEdge: creation by class name,
 * copying, integrals, parameters and trimming, intersection with planes and rays, match cost,
 * transforms, common tangents and chord hits. An edge is parametrised from 0 at its start to 1 at
 * its end, and the intersection queries answer with such a parameter or with -1 for no hit.
 * Transforming an entity also discards its cached wireframe attachment, whereas setting a point
 * directly leaves it in place. Much of the effort goes into edge cases such as zero length,
 * reversed direction and collinear rays.
 */
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/curves/CCircle.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kEps = 1e-12;

}  // namespace

TEST(GeoVertexTest, CreatedByNameAtOriginAnswersItsPoint)
{
    std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject("CGeoVertex"));
    auto* v = dynamic_cast<CGeoVertex*>(obj.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetType(), GT_VERTEX);
    EXPECT_TRUE(v->IsVertex());
    EXPECT_FALSE(v->IsCurve());
    EXPECT_EQ(v->GetStartPoint(), kOrigin);

    // A vertex holds a single point, so writing the end also moves the start, and PointAt ignores
    // its parameter.
    v->SetEndPoint(CVertex(1, 2, 3));
    EXPECT_EQ(v->GetStartPoint(), CVertex(1, 2, 3));
    EXPECT_EQ(v->PointAt(0.7), CVertex(1, 2, 3));
    const BoundingBox box = v->GetBoundingBox();
    EXPECT_EQ(box, BoundingBox(1, 1, 2, 2, 3, 3));
}

TEST(GeoVertexTest, TransformMovesThePointAndDropsTheWireframe)
{
    CGeoVertex v(1, 0, 0);
    v.AddAttachment(new CWireframeAttachment());
    CTransform t;
    t.Translate(CVektor(0, 0, 5));
    // The shift runs along the rotation axis, so the order of the two steps makes no difference to
    // this result.
    t.RotateAboutAxis(kAxisZ, M_PI / 2);
    v.Transform(t);
    ExpectNear(v.GetPoint(), CVertex(0, 1, 5), 1e-9);
    EXPECT_EQ(v.GetAttachment<CWireframeAttachment>(), nullptr);
}

TEST(EdgeTest, CreatedByNameIsTheUnitSegmentOnX)
{
    std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject("CEdge"));
    auto* e = dynamic_cast<CEdge*>(obj.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetType(), GT_EDGE);
    EXPECT_TRUE(e->IsEdge());
    EXPECT_TRUE(e->IsCurve());
    EXPECT_EQ(e->start, CVertex(0, 0, 0));
    EXPECT_EQ(e->end, CVertex(1, 0, 0));
}

TEST(EdgeTest, CopyHasNewUidAndSamePoints)
{
    CEdge a(CVertex(1, 2, 3), CVertex(4, 5, 6));
    a.SetColor(0x00FF00u);
    // The copy is an entity of its own with a fresh UID, while geometry and colour are carried
    // over.
    CEdge b(a);
    EXPECT_NE(a.GetUID(), b.GetUID());
    EXPECT_EQ(b.start, a.start);
    EXPECT_EQ(b.end, a.end);
    EXPECT_EQ(b.GetColor(), 0x00FF00u);
}

TEST(EdgeTest, IntegralsBetweenLimits)
{
    const CEdge e(CVertex(2, 1, 0), CVertex(4, 3, 0));
    // The area is the integral of y over x: width 2 times mean height 2. The volume is that of the
    // solid of revolution about the x axis, pi * width * (y0² + y0*y1 + y1²) / 3 with y from 1 to
    // 3.
    EXPECT_NEAR(e.AreaIntegral(0, 10), 4.0, kEps);
    EXPECT_NEAR(e.VolumeIntegral(0, 10), M_PI * 2.0 * (1 + 3 + 9) / 3.0, kEps);
    // Touching the range at one end only gives nothing.
    EXPECT_EQ(e.AreaIntegral(4, 6), 0.0);
    EXPECT_EQ(e.AreaIntegral(-1, 2), 0.0);
    // Partial overlap: x from 3 to 4, y from 2 to 3.
    EXPECT_NEAR(e.AreaIntegral(3, 10), 2.5, kEps);
    EXPECT_NEAR(e.VolumeIntegral(3, 10), M_PI * (4 + 6 + 9) / 3.0, kEps);
    // Limits in reverse order give the negated overlap.
    EXPECT_NEAR(e.AreaIntegral(3.5, 2.5), -2.0, kEps);

    // Without limits the integral runs from start to end, so an edge heading towards -x counts
    // negative. This lets the contributions around a closed contour add up with the right sign.
    const CEdge reversed(CVertex(4, 3, 0), CVertex(2, 1, 0));
    EXPECT_NEAR(reversed.AreaIntegral(), -4.0, kEps);
    EXPECT_NEAR(e.AreaIntegral(), 4.0, kEps);
    EXPECT_NEAR(e.VolumeIntegral(), M_PI * 2.0 * 13.0 / 3.0, kEps);
    EXPECT_NEAR(reversed.VolumeIntegral(), -M_PI * 2.0 * 13.0 / 3.0, kEps);

    // There is no extent in x, so both integrals are exactly zero whatever the limits.
    const CEdge vertical(CVertex(1, 0, 0), CVertex(1, 5, 0));
    EXPECT_EQ(vertical.AreaIntegral(-10, 10), 0.0);
    EXPECT_EQ(vertical.VolumeIntegral(-10, 10), 0.0);
}

TEST(EdgeTest, PointsParametersAndMeasures)
{
    CEdge e(CVertex(0.1, 0.2, 0.3), CVertex(1.7, -2.9, 4.4));
    // The end comes back bit for bit, not as start + 1 * (end - start).
    EXPECT_EQ(e.PointAt(1.0), e.end);
    EXPECT_EQ(e.PointAt(0.0), e.start);
    ExpectNear(e.PointAt(0.5), e.GetCenter(), 1e-9);
    EXPECT_EQ(e.GetStartTangent(), e.end - e.start);
    EXPECT_EQ(e.DerivativeAt(0.3), e.end - e.start);
    EXPECT_NEAR(e.ParamOfPoint(e.PointAt(0.25)), 0.25, 1e-12);
    EXPECT_NEAR(e.ParamOfPoint(e.PointAt(1.5)), 1.5, 1e-12);  // not clamped
    EXPECT_EQ(e.GetMinY(), -2.9);
    EXPECT_EQ(e.GetMaxY(), 0.2);
    EXPECT_EQ(e.GetBoundingBox(), BoundingBox(0.1, 1.7, -2.9, 0.2, 0.3, 4.4));

    const CEdge x(CVertex(0, 0, 0), CVertex(3, 0, 0));
    // The point lies beyond the end at x = 3, yet the answer is only its height above the line.
    EXPECT_NEAR(x.DistanceTo(CVertex(10, 4, 0)), 4.0, kEps);  // infinite line
    EXPECT_NEAR(x.GetLength(), 3.0, kEps);
    const Line3D line(CVertex(0, 1, 0), kAxisY);
    EXPECT_NEAR(x.MaxDistanceToLine(line), 3.0, kEps);

    CEdge t(CVertex(0, 0, 0), CVertex(4, 0, 0));
    t.TrimStart(0.25);
    EXPECT_EQ(t.start, CVertex(1, 0, 0));
    // The parameter refers to the edge as already trimmed, from x = 1 to 4, so 0.5 gives 1 + 0.5 *
    // 3 = 2.5 and not the original middle at 2.
    t.TrimEnd(0.5);
    EXPECT_EQ(t.end, CVertex(2.5, 0, 0));
    t.Reverse();
    EXPECT_EQ(t.start, CVertex(2.5, 0, 0));
    EXPECT_EQ(t.end, CVertex(1, 0, 0));
}

TEST(EdgeTest, DegenerateEdgeAnswersWithoutDividingByZero)
{
    const CEdge d(CVertex(1, 1, 1), CVertex(1, 1, 1));
    EXPECT_EQ(d.GetLength(), 0.0);
    // A zero-length edge has no direction to measure from, so the distance is 0 even for a point
    // well away from it.
    EXPECT_EQ(d.DistanceTo(CVertex(5, 5, 5)), 0.0);
    EXPECT_EQ(d.ParamOfPoint(CVertex(5, 5, 5)), 0.0);
    // This ray passes through (1, 1, 0) and misses the point in z. The next one goes through (1,
    // 1, 1) and reports the start parameter.
    EXPECT_EQ(d.RayIntersectParam(Line3D(CVertex(0, 0, 0), CVektor(1, 1, 0))), -1.0);
    EXPECT_EQ(d.RayIntersectParam(Line3D(CVertex(0, 1, 1), CVektor(1, 0, 0))), 0.0);
}

TEST(EdgeTest, PlaneIntersectParam)
{
    const CEdge e(CVertex(0, 0, 0), CVertex(0, 0, 10));
    struct Case {
        // -1 marks a plane that misses the segment. The plane at 1e-10 would give a parameter of
        // 1e-11, which is outside the test's 1e-12, so the case passes only if a hit this close to
        // the end snaps to 0.
        double z;
        double expected;
    } cases[] = {{2.5, 0.25}, {0.0, 0.0}, {10.0, 1.0}, {20.0, -1.0}, {-1.0, -1.0}, {1e-10, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(e.PlaneIntersectParam(CPlane(CVertex(0, 0, c.z), kAxisZ)), c.expected, 1e-12) << c.z;
    // A segment lying in the plane: the start wins.
    const CEdge flat(CVertex(0, 0, 0), CVertex(5, 0, 0));
    EXPECT_EQ(flat.PlaneIntersectParam(CPlane(kOrigin, kAxisZ)), 0.0);
}

TEST(EdgeTest, RayIntersectParam)
{
    // The edge runs from y = -1 to y = 3, so a crossing at y = 0 has the parameter 1 / 4.
    const CEdge e(CVertex(0, -1, 0), CVertex(0, 3, 0));
    // Crossing ahead of the ray's start.
    EXPECT_NEAR(e.RayIntersectParam(Line3D(CVertex(-5, 0, 0), kAxisX)), 0.25, 1e-12);
    // Crossing behind it.
    EXPECT_EQ(e.RayIntersectParam(Line3D(CVertex(5, 0, 0), kAxisX)), -1.0);
    // Missing the segment.
    EXPECT_EQ(e.RayIntersectParam(Line3D(CVertex(-5, 5, 0), kAxisX)), -1.0);
    // Along the segment's own line: the nearer end ahead of the start.
    EXPECT_EQ(e.RayIntersectParam(Line3D(CVertex(0, -5, 0), kAxisY)), 0.0);
    EXPECT_EQ(e.RayIntersectParam(Line3D(CVertex(0, 5, 0), kAxisNegY)), 1.0);
    // Starting between the ends, the ray has only the upper end ahead of it, so the answer is 1.
    // From y = 10 in the next case both ends lie behind.
    EXPECT_EQ(e.RayIntersectParam(Line3D(CVertex(0, 1, 0), kAxisY)), 1.0);
    EXPECT_EQ(e.RayIntersectParam(Line3D(CVertex(0, 10, 0), kAxisY)), -1.0);
}

TEST(EdgeTest, MatchCostOfLines)
{
    const CEdge a(CVertex(0, 0, 0), CVertex(2, 0, 0));
    const CEdge same(CVertex(5, 5, 0), CVertex(7, 5, 0));
    const CEdge perpendicular(CVertex(0, 0, 0), CVertex(0, 4, 0));
    const CEdge opposite(CVertex(0, 0, 0), CVertex(-2, 0, 0));
    // Position does not matter: the shifted copy costs nothing. The opposite edge has the same
    // length as a, so its cost comes from direction and not from size.
    EXPECT_NEAR(a.MatchCost(&same), 0.0, 1e-12);
    EXPECT_NEAR(a.MatchCost(&perpendicular), 3.0, 1e-12);
    EXPECT_NEAR(a.MatchCost(&opposite), 4.0, 1e-12);
    const CGeoVertex v;
    // Something that is not a line, or null, also costs 0, so the result alone does not tell a
    // perfect match from an impossible comparison.
    EXPECT_EQ(a.MatchCost(&v), 0.0);
    EXPECT_EQ(a.MatchCost(nullptr), 0.0);
    // A line without extent in XY has no direction to compare.
    const CEdge upright(CVertex(0, 0, 0), CVertex(0, 0, 1));
    EXPECT_EQ(a.MatchCost(&upright), 0.0);
}

TEST(EdgeTest, TransformMovesBothEndsAndDropsTheWireframe)
{
    CEdge e(CVertex(1, 0, 0), CVertex(2, 0, 0));
    e.AddAttachment(new CWireframeAttachment());
    CTransform t;
    t.Scale(2, 3, 4);
    // The step added last acts on the points first: (1, 0, 0) moves to (1, 1, 0) and is then
    // scaled to (2, 3, 0). Scaling first would have left y at 1.
    t.Translate(CVektor(0, 1, 0));
    e.Transform(t);
    EXPECT_EQ(e.start, CVertex(2, 3, 0));
    EXPECT_EQ(e.end, CVertex(4, 3, 0));
    EXPECT_EQ(e.GetAttachment<CWireframeAttachment>(), nullptr);

    // Setting points directly keeps the wireframe.
    e.AddAttachment(new CWireframeAttachment());
    e.SetStartPoint(CVertex(9, 9, 9));
    EXPECT_NE(e.GetAttachment<CWireframeAttachment>(), nullptr);
}

TEST(EdgeTest, CommonTangentOfTwoCircles)
{
    // With two counterclockwise circles the tangent leaves along the direction of travel, which at
    // the bottom of the circle is +x. That is why the lower of the two outer tangents is expected.
    const CEdge equal(CCircle(CVertex(0, 0, 0), 1.0), CCircle(CVertex(10, 0, 0), 1.0));
    ExpectNear(equal.start, CVertex(0, -1, 0), 1e-12);
    ExpectNear(equal.end, CVertex(10, -1, 0), 1e-12);
    EXPECT_EQ(equal.GetColor(), kColorNone);

    // Radii 1 and 3, and signs picking outer and crossing tangents: each
    // result touches both circles (distance from the centre = |r|) at right
    // angles to the radius.
    const double radii[][2] = {{1, 3}, {-1, -3}, {1, -3}, {-1, 3}, {2, 0.5}};
    // Equal signs ask for an outer tangent and differing signs for a crossing one. The centres are
    // about 10.2 apart, more than the largest radius sum of 4, so each pair has both kinds.
    for (const auto& r : radii) {
        const CCircle a(CVertex(0, 0, 0), r[0]);
        const CCircle b(CVertex(10, 2, 0), r[1]);
        const CEdge t(a, b);
        EXPECT_NEAR(Distance(t.start, a.GetCenter()), std::fabs(r[0]), 1e-9) << r[0] << " " << r[1];
        EXPECT_NEAR(Distance(t.end, b.GetCenter()), std::fabs(r[1]), 1e-9) << r[0] << " " << r[1];
        const CVektor dir = t.end - t.start;
        EXPECT_NEAR(Dot(dir, t.start - a.GetCenter()), 0.0, 1e-9);
        EXPECT_NEAR(Dot(dir, t.end - b.GetCenter()), 0.0, 1e-9);
    }
}

TEST(EdgeTest, IsHitByChord)
{
    const CEdge e(CVertex(0, -1, 0), CVertex(0, 3, 0));
    const CEdge crossing(CVertex(-2, 1, 0), CVertex(2, 1, 0));
    const CEdge apart(CVertex(1, -1, 0), CVertex(2, 3, 0));
    // Extended, this chord would cross the edge at (0, 1), but it stops at x = -1. Only the
    // stretch between its ends counts.
    const CEdge shortOfIt(CVertex(-3, 1, 0), CVertex(-1, 1, 0));
    EXPECT_TRUE(e.IsHitByChord(&crossing));
    EXPECT_FALSE(e.IsHitByChord(&apart));
    EXPECT_FALSE(e.IsHitByChord(&shortOfIt));
    EXPECT_FALSE(e.IsHitByChord(nullptr));
}
