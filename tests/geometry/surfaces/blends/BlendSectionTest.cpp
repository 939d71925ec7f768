// Blend sections, their list operations and the tangent surface against
// the plane x = 0.

#include "geometry/surfaces/BlendSection.h"
#include "geometry/surfaces/TangentSurfaces.h"

#include "BlendTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>


namespace {

BlendSection Section(const CVertex& param, int axis, double radius = 1.0)
{
    BlendSection s;
    s.param = param;
    s.axis = axis;
    s.radius = radius;
    return s;
}

TEST(BlendSection, InterpolateNearTheEndsCopiesThatEnd)
{
    BlendSection a = Section({1, 2, 0}, 1), b = Section({3, 4, 0}, 2, 2.0);
    a.lineStart = {5, 5, 0};
    a.lineEnd = {6, 6, 0};
    a.pieceAngle = 0.3;
    a.order = 4;
    b.pieceCount = 3;
    b.order = 3;
    b.pieceAngle = 0.7;
    const BlendSection first = BlendSection::Interpolate(a, b, 0.0000009);
    EXPECT_EQ(first.lineStart, a.lineStart);
    EXPECT_EQ(first.lineEnd, a.lineEnd);
    EXPECT_EQ(first.pieceAngle, 0.3);
    EXPECT_EQ(first.pieceCount, 3);
    const BlendSection second = BlendSection::Interpolate(a, b, 0.9999995);
    EXPECT_EQ(second.param, b.param);
    EXPECT_EQ(second.pieceAngle, 0.7);
    EXPECT_EQ(second.order, 4);  // always the first section's order
    EXPECT_EQ(second.pieceCount, 3);
}

TEST(BlendSection, InterpolateBlendsDirectionsRadiusAndParameters)
{
    BlendSection a = Section({0, 0, 0}, 1, 1.0), b = Section({2, 4, 0}, 2, 3.0);
    a.lineEnd = {1, 1, 0};
    a.pieceAngle = 0.5;
    const BlendSection m = BlendSection::Interpolate(a, b, 0.5);
    EXPECT_EQ(m.axis, 0);
    EXPECT_NEAR(m.direction.x, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(m.direction.y, std::sqrt(0.5), 1e-15);
    EXPECT_EQ(m.direction.z, 0.0);
    EXPECT_DOUBLE_EQ(m.radius, 2.0);
    ExpectNear(m.param, CVertex(1, 2, 0), 0.0);
    EXPECT_EQ(m.lineEnd, CVertex());
    EXPECT_EQ(m.pieceAngle, 0.0);
    // Equal axes stay; an axis-free section uses its own direction.
    BlendSection c = Section({0, 0, 0}, 0);
    c.direction = {0, -3, 0};
    const BlendSection d = BlendSection::Interpolate(c, c, 0.25);
    EXPECT_EQ(d.axis, 0);
    ExpectNear(d.direction, CVertex(0, -1, 0), 0.0);
}

TEST(BlendSection, ArcErrorByOrder)
{
    BlendSection s;
    s.order = 3;
    s.pieceAngle = 0.0;
    EXPECT_EQ(s.ArcError(), 0.0);
    s.pieceAngle = std::numbers::pi / 2;
    s.radius = -2.0;
    const double t = std::tan(std::numbers::pi / 8);
    EXPECT_NEAR(s.ArcError(), std::pow(std::cos(std::numbers::pi / 8), 4) * 2 * 0.0741 * std::pow(t, 6), 1e-18);
    s.order = 4;
    EXPECT_NEAR(s.ArcError(), std::pow(std::numbers::pi / 4, 8) * 2 * 0.0008665517772215026 / 256, 1e-18);
    s.order = 5;
    EXPECT_EQ(s.ArcError(), 1.0);
}

TEST(BlendSectionList, NearestByU)
{
    BlendSectionList list;
    EXPECT_EQ(list.NearestByU(1.0), -1);
    list.push_back(Section({5, 0, 0}, 1));
    EXPECT_EQ(list.NearestByU(-100.0), 0);
    list.push_back(Section({1, 0, 0}, 1));
    list.push_back(Section({3, 0, 0}, 1));
    EXPECT_EQ(list.NearestByU(2.9), 2);
    EXPECT_EQ(list.NearestByU(2.0), 1);  // tie between 1 and 3: the first
}

TEST(BlendSectionList, ExtendLinesByAxis)
{
    BlendSectionList list{Section({}, 1), Section({}, 2), Section({}, 5)};
    list[2].direction = {0, 1, 0.5};
    list.ExtendLines(0.1, 0.2);
    ExpectNear(list[0].lineStart, CVertex(-0.1, 0, 0), 0.0);
    ExpectNear(list[0].lineEnd, CVertex(0.2, 0, 0), 0.0);
    ExpectNear(list[1].lineStart, CVertex(0, -0.1, 0), 0.0);
    ExpectNear(list[1].lineEnd, CVertex(0, 0.2, 0), 0.0);
    ExpectNear(list[2].lineStart, CVertex(0, -0.1, -0.05), 1e-9);
    ExpectNear(list[2].lineEnd, CVertex(0, 0.2, 0.1), 1e-9);
    const CVertexArray ends = list.CollectLineEnds(2), starts = list.CollectLineEnds(4), none = list.CollectLineEnds(3);
    ASSERT_EQ(ends.GetSize(), 3);
    EXPECT_EQ(ends[1], list[1].lineEnd);
    EXPECT_EQ(starts[2], list[2].lineStart);
    EXPECT_EQ(none[0], CVertex());
}

TEST(BlendSectionList, PreparePlaneFilletTrimOnStraightContacts)
{
    // Contacts along u at v = 0.5 .. 0.7; the lines run along v (axis 2).
    BlendSectionList list;
    for (int i = 0; i <= 4; ++i) list.push_back(Section({double(i), 0.5 + 0.05 * i, 0}, 2));
    list.PreparePlaneFilletTrim(0.1, 1.0, 3.0);
    // Sections up to the one nearest u = 1 start at v = a = 0.1, those from
    // u = 3 on at vMin - 0.02 = 0.48; all end at vMax + 0.02 = 0.72 (up to
    // u = 1) or at their own v + 0.02 (from u = 3). The envelopes smooth
    // sections 1 .. 3 between their neighbours.
    EXPECT_NEAR(list[0].lineStart.y, 0.1, 1e-12);
    EXPECT_NEAR(list[4].lineStart.y, 0.48, 1e-12);
    EXPECT_NEAR(list[0].lineEnd.y, 0.72, 1e-12);
    EXPECT_NEAR(list[4].lineEnd.y, 0.72, 1e-12);
    for (const BlendSection& s : list) {
        EXPECT_LE(s.lineStart.y, s.param.y);
        EXPECT_GE(s.lineEnd.y, s.param.y);
        EXPECT_EQ(s.lineStart.x, s.param.x);
    }
}

// The floor z = 0 with a ball of radius r: the contact lies at x = r and
// the arc is the quarter circle about (r, y, r).
TEST(PlaneFillet, ArcOnTheFloorIsTheQuarterCircleToThePlane)
{
    const auto floor = blendtest::Floor(4, 2);
    BlendSection s = Section({0.5, 1.0, 0}, 1, 1.0);
    std::vector<CVertex> points;
    const CVertex c = floor->PlaneFilletArc(s, points);
    EXPECT_NEAR(c.x, 1.0, 1e-9);
    EXPECT_NEAR(c.y, 1.0, 0.0);
    EXPECT_EQ(s.param, c);
    EXPECT_NEAR(s.pieceAngle, std::numbers::pi / 2, 1e-9);
    ASSERT_EQ(points.size(), 4u);
    const double h = 4.0 / 3.0 * std::tan(std::numbers::pi / 8);
    ExpectNear(points[0], CVertex(1, 1, 0), 1e-9);
    ExpectNear(points[1], CVertex(1 - h, 1, 0), 1e-9);
    ExpectNear(points[2], CVertex(0, 1, 1 - h), 1e-9);
    ExpectNear(points[3], CVertex(0, 1, 1), 1e-9);
    EXPECT_EQ(points[3].x, 0.0);

    // Two quartic pieces: 9 points, the joint at 45 degrees on the circle.
    BlendSection q = Section({1.5, 0.5, 0}, 1, 1.0);
    q.pieceCount = 2;
    q.order = 4;
    floor->PlaneFilletArc(q, points);
    ASSERT_EQ(points.size(), 9u);
    ExpectNear(points[4], CVertex(1 - std::sqrt(0.5), 0.5, 1 - std::sqrt(0.5)), 1e-9);
    EXPECT_NEAR(q.pieceAngle, std::numbers::pi / 4, 1e-9);

    // The polyline runs on the true circle and leaves the section alone.
    const BlendSection before = s;
    floor->PlaneFilletPolyline(s, points);
    ASSERT_EQ(points.size(), 11u);
    for (const CVertex& p : points) EXPECT_NEAR(Distance(p, CVertex(1, 1, 1)), 1.0, 1e-9);
    ExpectNear(points[10], CVertex(0, 1, 1), 1e-9);
    EXPECT_EQ(s.param, before.param);
}

TEST(PlaneFillet, ContactAtABracketEndStopsAtOnce)
{
    // The bracket end u = 0.9 + 0.1 lies on the contact: F1 = 0 there.
    const auto floor = blendtest::Floor(4, 2);
    BlendSection s = Section({0.75, 1.0, 0}, 1, 1.0);
    s.param.x = 1.0 - 0.1;
    std::vector<CVertex> points;
    const CVertex c = floor->PlaneFilletArc(s, points);
    EXPECT_NEAR(c.x, 1.0, 1e-12);
    // A search that never finds a sign change keeps the section's param.
    BlendSection far = Section({0.5, 1.0, 0}, 1, 10.0);
    EXPECT_EQ(floor->PlaneFilletArc(far, points), CVertex(0.5, 1.0, 0));
}

TEST(PlaneFillet, TangentPatchOnTheFloorFollowsTheArcs)
{
    const auto floor = blendtest::Floor(4, 2);
    BlendSection a = Section({0.2, 0.0, 0}, 1, 1.5), b = Section({2.5, 2.0, 0}, 1, 1.5);
    const CPatch p = MakeTangentPatch(*floor, a, b, 3, 0.001);
    ASSERT_EQ(p.GetColumns(), 4u);
    ASSERT_GE(p.GetRows(), 4u);
    EXPECT_NEAR(a.param.x, 1.5, 1e-9);
    EXPECT_NEAR(b.param.x, 1.5, 1e-9);
    // The patch lies on the cylinder of radius 1.5 about (1.5, y, 1.5),
    // within the error of a cubic quarter circle.
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
        for (double s : {0.0, 0.3, 0.6, 1.0}) {
            const CVertex X = p.PointAt(s, t);
            EXPECT_NEAR(std::hypot(X.x - 1.5, X.z - 1.5), 1.5, 1e-3) << s << " " << t;
        }
    EXPECT_LE(TangentPatchDeviation(*floor, a, b, p), 1e-3);
    EXPECT_TRUE(MakeTangentPatch(*floor, a, b, 7, 0.001).net.IsEmpty());
}

TEST(PlaneFillet, SectionStartingOnTheFirstUBoundaryKeepsItsArcInZZero)
{
    // On a body whose u start is its plane of symmetry z = 0.
    const auto body = blendtest::Body(2, 2, [](double u, double v) { return CVertex(v, u, 0.5 * u); });
    BlendSection a = Section({0.0, 0.5, 0}, 2, 1.0), b = Section({1.0, 0.5, 0}, 2, 1.0);
    const CPatch p = MakeTangentPatch(*body, a, b, 3, 0.001);
    ASSERT_EQ(p.GetColumns(), 4u);
    for (std::uint32_t c = 0; c < 4; ++c) EXPECT_EQ(p.Point(c, 0).z, 0.0);
    EXPECT_NE(p.Point(1, p.GetRows() - 1).z, 0.0);
}

TEST(PlaneFillet, SurfaceOfThreeSections)
{
    const auto floor = blendtest::Floor(4, 2);
    BlendSectionList sections;
    for (int j = 0; j <= 2; ++j) {
        BlendSection s = Section({0.5, double(j), 0}, 1, 1.0);
        s.order = 3;
        sections.push_back(s);
    }
    const std::unique_ptr<CBezSurf> fillet(floor->MakePlaneFilletSurface(sections));
    ASSERT_NE(fillet, nullptr);
    EXPECT_EQ(fillet->GetName(), "Fillet");
    EXPECT_EQ(fillet->nu, 1);
    EXPECT_EQ(fillet->nv, 2);
    EXPECT_TRUE(fillet->CheckPatchMatch());
    for (const BlendSection& s : sections) EXPECT_NEAR(s.param.x, 1.0, 1e-9);
    for (double v : {0.0, 0.4, 1.0, 1.7, 2.0})
        for (double u : {0.0, 0.5, 1.0}) {
            const CVertex X = fillet->PointAt(u, v);
            EXPECT_NEAR(std::hypot(X.x - 1.0, X.z - 1.0), 1.0, 1e-3) << u << " " << v;
        }
    BlendSectionList one{Section({0.5, 0, 0}, 1)};
    EXPECT_EQ(floor->MakePlaneFilletSurface(one), nullptr);
}

}  // namespace
