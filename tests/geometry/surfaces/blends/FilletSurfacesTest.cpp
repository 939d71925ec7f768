// The fillet surface against the tool profile: profile distance, section
// arcs on the straight edge and in the corner, the corner fallback, the
// patch, the surface and the search for the end of the straight edge.

#include "geometry/surfaces/FilletSurfaces.h"

#include "BlendTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>


namespace {

// Profile of depth a = 0 and corner radius b = 1: x = 0 below y = -1, the
// quarter circle about (1, -1), y = 0 right of x = 1.
constexpr double kA = 0.0, kB = 1.0;
const CVertex kCorner(1.0, -1.0, 0.0);

BlendSection Section(const CVertex& param, double radius)
{
    BlendSection s;
    s.param = param;
    s.axis = 1;
    s.radius = radius;
    return s;
}

// A body slowly rising towards the edge y = 0, facing it: x = 1 + u,
// y = -1.2 + 0.1 u, z = -v.
std::unique_ptr<CBezSurf> RisingBody()
{
    return blendtest::Body(4, 2, [](double u, double v) { return CVertex(1 + u, -1.2 + 0.1 * u, -v); });
}

// A body across the corner, facing it: the line through (1, -1) + 0.2 w
// along e, w = (-1, 1) / sqrt 2 pointing into the corner, e = (1, 1) / sqrt 2.
std::unique_ptr<CBezSurf> CornerBody()
{
    return blendtest::Body(2, 2, [](double u, double v) {
        const double h = std::sqrt(0.5);
        return CVertex(1 - 0.2 * h + (u - 1) * h, -1 + 0.2 * h + (u - 1) * h, -v);
    });
}

TEST(ProfileFillet, DistanceAndNormalByRegion)
{
    struct Case {
        CVertex p;
        double distance;
        CVektor normal;
    } cases[] = {
        {{3, -2, 0}, 2, {0, -1, 0}},     // both beyond b: nearer edge y = a
        {{2, -3, 0}, 2, {1, 0, 0}},      // nearer edge x = 0
        {{0.5, -4, 0}, 0.5, {1, 0, 0}},  // beside the edge x = 0
        {{4, -0.25, 0}, 0.25, {0, -1, 0}},
        {{1, -1, 0}, 1, {0, 0, 0}},      // the corner's centre: no direction
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ProfileDistance(kA, kB, c.p), c.distance) << c.p.x << " " << c.p.y;
        if (c.normal.SquaredLength() > 0) ExpectNear(ProfileInwardNormal(kA, kB, c.p), c.normal, 0.0);
    }
    const CVertex inCorner(0.5, -0.5, 0);
    EXPECT_NEAR(ProfileDistance(kA, kB, inCorner), 1 - std::sqrt(0.5), 1e-15);
    ExpectNear(ProfileInwardNormal(kA, kB, inCorner), CVertex(std::sqrt(0.5), -std::sqrt(0.5), 0), 1e-15);
}

TEST(ProfileFillet, BallOnTheStraightEdge)
{
    const auto body = RisingBody();
    BlendSection s = Section({1.0, 0.5, 0}, 0.5);
    std::vector<CVertex> points;
    ASSERT_TRUE(body->ProfileFilletSection(kA, kB, s, points));
    ASSERT_EQ(points.size(), 4u);
    const CVertex P = body->PointAt(s.param.x, s.param.y);
    const CVertex O = P + 0.5 * body->UnitNormal(s.param.x, s.param.y);
    ExpectNear(points[0], P, 1e-12);
    EXPECT_NEAR(ProfileDistance(kA, kB, O), 0.5, 1e-6);
    EXPECT_GE(O.x, kB);
    EXPECT_DOUBLE_EQ(points[3].y, kA);  // tool contact on y = a
    EXPECT_NEAR(points[3].x, O.x, 1e-12);
    // The turn from the body normal to the edge normal (0, -1, 0).
    EXPECT_NEAR(s.pieceAngle, CVertex::AngleTo(body->UnitNormal(s.param.x, s.param.y), CVektor(0, -1, 0)), 1e-12);
    // The inner points lie on the two end tangents.
    EXPECT_NEAR(Dot(points[1] - points[0], body->UnitNormal(s.param.x, s.param.y)), 0.0, 1e-9);
    EXPECT_NEAR(points[2].y, kA, 1e-9);
}

TEST(ProfileFillet, BallInTheCorner)
{
    const auto body = CornerBody();
    BlendSection s = Section({1.2, 0.5, 0}, 0.3);
    std::vector<CVertex> points;
    ASSERT_TRUE(body->ProfileFilletSection(kA, kB, s, points));
    EXPECT_NEAR(s.param.x, 1.0 - std::sqrt(0.24), 1e-6);
    EXPECT_NEAR(std::hypot(points[3].x - kCorner.x, points[3].y - kCorner.y), kB, 1e-12);
    EXPECT_LT(points[3].x, kB);
}

TEST(ProfileFillet, ContactOnTheFirstUBoundaryLiesInZZero)
{
    // A flat body at y = -1 facing up: a ball of radius 0.5 touches y = 0 everywhere.
    const auto body = blendtest::Body(2, 2, [](double u, double v) { return CVertex(1 + u, -1, -v); });
    BlendSection s = Section({0.0, 0.5, 0}, 0.5);
    std::vector<CVertex> points;
    ASSERT_TRUE(body->ProfileFilletSection(kA, kB, s, points));
    EXPECT_EQ(s.param.x, 0.0);
    for (const CVertex& p : points) EXPECT_EQ(p.z, 0.0);
}

TEST(ProfileFillet, NoBallPositionLeavesTheSectionAlone)
{
    // Far below the profile: the ball never reaches it.
    const auto body = blendtest::Body(2, 2, [](double u, double v) { return CVertex(2 + u, -10 + 0.01 * u, -v); });
    BlendSection s = Section({1.0, 0.5, 0}, 0.5);
    const BlendSection before = s;
    std::vector<CVertex> points{CVertex(7, 7, 7)};
    EXPECT_FALSE(body->ProfileFilletSection(kA, kB, s, points));
    EXPECT_EQ(s.param, before.param);
    EXPECT_EQ(points.size(), 1u);
}

TEST(ProfileFillet, SectionOnTheProfileWallTakesTheCornerFallback)
{
    // x = 0.0005 along the start of v; y rises through a - b = -1 at u = 2.
    const auto body = blendtest::Body(4, 2, [](double u, double v) { return CVertex(0.0005 + 0.5 * v, -3 + u, -v); });
    BlendSection s = Section({1.0, 0.0, 0}, 0.5);
    std::vector<CVertex> points;
    ASSERT_TRUE(body->ProfileFilletSection(kA, kB, s, points));
    EXPECT_DOUBLE_EQ(s.pieceAngle, 0.1 * std::numbers::pi / 180);
    EXPECT_GE(points.size(), 2u);
}

TEST(ProfileFillet, CornerFallbackWithoutRoomForTheFilletFindsNoSection)
{
    // Along v = 0 the body runs in y up to a - b = -1 and then straight up
    // (+z) in that plane, so the fallback's step down by 1 in z folds
    // straight back along the body curve: no fillet of radius 0.2 touches
    // both, and the section has no arc.
    const auto body = blendtest::Body(2, 1, [](double u, double v) {
        const int i = int(std::lround(3 * u));
        const double y = i < 3 ? -2 + i / 3.0 : -1, z = i < 3 ? 0 : (i - 3) / 3.0;
        return CVertex(0.0005 + 0.5 * v, y, z - v);
    });
    BlendSection s = Section({0.2, 0.0, 0}, 0.5);
    const BlendSection before = s;
    std::vector<CVertex> points{CVertex(7, 7, 7)};
    EXPECT_FALSE(body->ProfileFilletSection(kA, kB, s, points));
    ASSERT_EQ(points.size(), 1u);
    ExpectNear(points[0], CVertex(7, 7, 7), 0.0);
    ExpectNear(s.param, before.param, 0.0);
    EXPECT_EQ(s.pieceAngle, before.pieceAngle);
}

TEST(ProfileFillet, TwoSectionsMakeOneBicubicPatch)
{
    const auto body = RisingBody();
    BlendSectionList sections{Section({1.0, 0.0, 0}, 0.5), Section({1.0, 2.0, 0}, 0.6)};
    const std::unique_ptr<CBezSurf> fillet(body->MakeProfileFilletSurface(kA, kB, sections));
    ASSERT_NE(fillet, nullptr);
    EXPECT_EQ(fillet->GetName(), "Fillet");
    EXPECT_EQ(fillet->nu, 1);
    EXPECT_EQ(fillet->nv, 1);
    EXPECT_EQ(fillet->Patch(0, 0).GetColumns(), 4u);
    EXPECT_EQ(fillet->Patch(0, 0).GetRows(), 4u);
    // The surface passes through the arcs of both sections and of the one between.
    std::vector<CVertex> points;
    BlendSection mid = BlendSection::Interpolate(sections[0], sections[1], 1.0 / 3.0);
    ASSERT_TRUE(body->ProfileFilletSection(kA, kB, mid, points));
    ExpectNear(fillet->Patch(0, 0).ColumnPointAt(0, 1.0 / 3.0), points[0], 1e-9);
    ExpectNear(fillet->PointAt(1.0, 1.0), fillet->Patch(0, 0).Point(3, 3), 1e-12);
    BlendSectionList one{Section({1.0, 0.0, 0}, 0.5)};
    EXPECT_EQ(body->MakeProfileFilletSurface(kA, kB, one), nullptr);
}

TEST(ProfileFillet, EndSearchWhenTheLastSectionIsAlreadyInTheCorner)
{
    const auto body = CornerBody();
    BlendSectionList sections{Section({1.2, 0.0, 0}, 0.3), Section({1.2, 1.0, 0}, 0.3), Section({1.2, 2.0, 0}, 0.3)};
    const double v = FindProfileFilletEnd(*body, kA, kB, sections);
    EXPECT_DOUBLE_EQ(v, sections.back().param.y);
    EXPECT_NEAR(sections.back().param.x, 1.0 - std::sqrt(0.24), 1e-6);
    BlendSectionList none;
    EXPECT_EQ(FindProfileFilletEnd(*body, kA, kB, none), 0.0);
}

TEST(ProfileFillet, SectionsOnTheFirstAndLastVBoundaryMarchAlongU)
{
    // Searched along u from the u end, as the product bodies place them: the
    // v boundary the section sits on does not end the march.
    const auto body = RisingBody();
    for (double v : {0.0, 2.0}) {
        BlendSection s = Section({4.0, v, 0}, 0.5);
        std::vector<CVertex> points;
        ASSERT_TRUE(body->ProfileFilletSection(kA, kB, s, points)) << v;
        EXPECT_NEAR(points[3].y, kA, 1e-12);
        EXPECT_EQ(s.param.y, v);
    }
}

}  // namespace
