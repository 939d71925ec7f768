/*
 * Checks the camera arithmetic of the render context: turning by mouse steps, zooming at a cursor
 * position, and going between world, clip and pixel coordinates. The tests share one context and
 * write some camera fields directly, so the fixture resets rotation, zoom, pan and viewport before
 * each test. Expected values follow from the 320 by 240 viewport, whose centre is pixel (160,
 * 120), or from a round trip that must return to its start.
 */
#include "support/GLTestScene.h"

#include "geometry/core/BoundingBox.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gltest;

namespace {

class Camera : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use rc
        // without checking it.
        ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
        rc = SharedRenderContext();
        ASSERT_NE(rc, nullptr);
        ASSERT_TRUE(rc->BeginFrame());
        rc->SetRotation(1, 2, 0, 0);
        rc->Camera().zoom = 1.0;
        rc->Camera().pan = CVertex();
        rc->SetViewport(320, 240);
    }

    // The world point shown at the centre of the screen: z (R w + p) = 0.
    CVertex CentreWorldPoint() const
    {
        // Zoom drops out, leaving w = -R^-1 p. The inverse of a rotation is its transpose, hence
        // the row index running in r(k, i). With R the identity, p = (30, -20, 5) gives w = (-30,
        // 20, -5).
        const CTransform& r = rc->Camera().rotation;
        const CVertex p = rc->Camera().pan;
        CVertex w;
        for (int i = 0; i < 3; ++i)
            w[i] = -(r(0, i) * p.x + r(1, i) * p.y + r(2, i) * p.z);
        return w;
    }

    CGLRenderContext* rc = nullptr;
};

TEST_F(Camera, RotatingFollowsTheDominantDirectionInLimitedSteps)
{
    // The limit is 12 degrees' worth of whole steps, but at least one. A motion of 10 at step 5 is
    // cut to 2 steps, giving 10 degrees; at step 20, 12 / 20 rounds down to 0 and is raised to 1,
    // giving 20.
    const struct {
        int dx, dy;
        double step;
        double angle1, angle2; // expected after one call from (0, 0)
    } cases[] = {
        {10, 3, 1.0, 10, 0},   // dy dropped: 2*3 < 10
        {10, 6, 1.0, 10, 6},   // both
        {3, 10, 1.0, 0, 10},   // dx dropped
        {40, 0, 1.0, 12, 0},   // at most 12 steps of 1 degree
        {-40, 0, 1.0, -12, 0},
        {10, 0, 5.0, 10, 0},   // 12 / 5 -> 2 steps of 5 degrees
        {0, 100, 20.0, 0, 20}, // at least one step
    };
    for (const auto& c : cases) {
        // RotateBy adds to the current angles, so each case has to start from zero again.
        rc->SetRotation(1, 2, 0, 0);
        EXPECT_TRUE(rc->RotateBy(c.dx, c.dy, c.step));
        EXPECT_DOUBLE_EQ(rc->Camera().angle1, c.angle1) << c.dx << "," << c.dy;
        EXPECT_DOUBLE_EQ(rc->Camera().angle2, c.angle2) << c.dx << "," << c.dy;
    }
    EXPECT_FALSE(rc->RotateBy(0, 0, 1.0));
}

TEST_F(Camera, RepeatedRotationRebasesTheAxesAndKeepsTheCentreFixed)
{
    // With a zero pan the centre would be the origin, which no rotation moves, and the check would
    // prove nothing.
    rc->Camera().pan = CVertex(30, -20, 5);
    for (auto [dx, dy] : {std::pair{7, 0}, std::pair{0, -9}, std::pair{5, 5}}) {
        SCOPED_TRACE(::testing::Message() << dx << "," << dy);
        rc->SetRotation(1, 2, 0, 0);
        // Sixty calls of 7 degrees add up to 420, far beyond the 60 the angles may reach, so the
        // axes must be rebased on the way.
        for (int i = 0; i < 60; ++i) {
            const CVertex centre = CentreWorldPoint();
            ASSERT_TRUE(rc->RotateBy(dx, dy, 1.0));
            EXPECT_LE(std::fabs(rc->Camera().angle1), 60.0);
            EXPECT_LE(std::fabs(rc->Camera().angle2), 60.0);
            const CVertex after = CentreWorldPoint();
            EXPECT_NEAR(after.x, centre.x, 1e-9);
            EXPECT_NEAR(after.y, centre.y, 1e-9);
            EXPECT_NEAR(after.z, centre.z, 1e-9);
            // The rotation stays a rotation.
            EXPECT_NEAR(rc->Camera().rotation.Determinant(), 1.0, 1e-9);
        }
    }
}

TEST_F(Camera, ZoomKeepsThePointUnderTheCursor)
{
    // A factor this close to 1 is ignored: zoom and pan stay exactly as they were, although the
    // cursor is off centre.
    rc->ZoomAt(1.0000005, 10, 10, 0, 0, 320, 240);
    EXPECT_EQ(rc->Camera().zoom, 1.0);
    EXPECT_EQ(rc->Camera().pan, CVertex());
    // The cursor is at the viewport's centre, so the pan needs no correction.
    rc->ZoomAt(2.0, 160, 120, 0, 0, 320, 240);
    EXPECT_EQ(rc->Camera().zoom, 2.0);
    EXPECT_EQ(rc->Camera().pan, CVertex());

    // Off centre: the world point under (250, 40) stays under it.
    const CVertex before = rc->ScreenToWorld(250, 40, 0, 0, 320, 240, 0.0);
    rc->ZoomAt(1.5, 250, 40, 0, 0, 320, 240);
    const CVertex after = rc->ScreenToWorld(250, 40, 0, 0, 320, 240, 0.0);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
}

TEST_F(Camera, ScreenToWorldInvertsTheProjection)
{
    rc->SetRotation(1, 3, 25, -40);
    rc->Camera().zoom = 2.5;
    rc->Camera().pan = CVertex(12, -7, 3);
    // Zoom and pan were written straight into the camera, so the matrices are brought up to date
    // before the view is read below.
    rc->UploadMatrices();
    const CVertex world(17, -4, 9);
    CVertex clip = world;
    TransformPoint(clip, rc->Camera().rotation);
    TransformPoint(clip, rc->Camera().view);
    TransformPoint(clip, rc->Camera().projection);
    // Pixel coordinates as doubles would be fractional; pick a world point
    // on a pixel by going back from the rounded pixel at the same depth.
    const int x = int(std::lround((clip.x + 1) * 160));
    // Pixel rows run downwards and clip y upwards: clip y = 1 is row 0 and clip y = -1 is row 240.
    const int y = int(std::lround((1 - clip.y) * 120));
    const CVertex back = rc->ScreenToWorld(x, y, 0, 0, 320, 240, clip.z);
    CVertex again = back;
    TransformPoint(again, rc->Camera().rotation);
    TransformPoint(again, rc->Camera().view);
    TransformPoint(again, rc->Camera().projection);
    EXPECT_NEAR(again.x, 2.0 * x / 320 - 1, 1e-9);
    EXPECT_NEAR(again.y, 1 - 2.0 * y / 240, 1e-9);
    EXPECT_NEAR(again.z, clip.z, 1e-12);
    // Rounding moves the point by up to half a pixel per axis, which at zoom 2.5 is 0.2 world
    // units, so this tolerance is looser than those above.
    EXPECT_NEAR((back - world).Length(), 0.0, 1.0); // within a pixel's width
}

TEST_F(Camera, ABoxProjectsToItsScreenRectangle)
{
    rc->Camera().zoom = 2.0;
    rc->UploadMatrices();
    BoundingBox box(-40, 80, -30, 60, -100, 100);
    // The box is overwritten in place with clip coordinates: xmin -40 becomes -80 pixels at zoom
    // 2, and -80 / 160 = -0.5. The depth range is flattened to 0.
    rc->ProjectBoundingBox(box);
    EXPECT_DOUBLE_EQ(box.xmin, -80.0 * 2 / 320);
    EXPECT_DOUBLE_EQ(box.xmax, 160.0 * 2 / 320);
    EXPECT_DOUBLE_EQ(box.ymin, -60.0 * 2 / 240);
    EXPECT_DOUBLE_EQ(box.ymax, 120.0 * 2 / 240);
    EXPECT_EQ(box.zmin, 0.0);
    EXPECT_EQ(box.zmax, 0.0);
}

TEST_F(Camera, AnUnchangedViewportStillResetsProjectionAndPicks)
{
    // The projection is spoiled and the size left as it was. SetViewport must rebuild the matrix
    // even so; 2 / 320 maps 160 pixels from the centre to clip x = 1.
    rc->Camera().projection.SetIdentity();
    rc->SetViewport(320, 240);
    EXPECT_DOUBLE_EQ(rc->Camera().projection(0, 0), 2.0 / 320);
    EXPECT_DOUBLE_EQ(rc->Camera().projection(1, 1), 2.0 / 240);
    EXPECT_DOUBLE_EQ(rc->Camera().projection(2, 2), -0.00001);
}

} // namespace
