#include "TestSurfaces.h"

#include <gtest/gtest.h>

TEST(SurfaceProjection, PointOfTheSurfaceGivesItsParameters)
{
    CylinderSurface s(3, 2);
    for (CVertex uv : {CVertex(0.4, 0.3, 0), CVertex(1.7, 1.2, 0), CVertex(2.2, 1.9, 0)}) {
        CVertex result(uv.x + 0.3, uv.y - 0.2, 0);
        EXPECT_TRUE(s.ProjectPoint(s.PointAtUv(uv), result, result));
        EXPECT_NEAR(result.x, uv.x, 1e-6);
        EXPECT_NEAR(result.y, uv.y, 1e-6);
    }
    // A point off the surface lands on its foot point.
    CVertex result;
    EXPECT_TRUE(s.ProjectPoint(CVertex(2 * std::cos(0.5), 2 * std::sin(0.5), 1.0), CVertex(0.2, 0.5, 0), result));
    EXPECT_NEAR(result.x * s.K(), 0.5, 1e-6);
    EXPECT_NEAR(result.y, 1.0, 1e-6);
}

TEST(SurfaceProjection, ClosedSurfaceWrapsAcrossTheSeam)
{
    CylinderSurface s(3, 2);
    // Target just past the seam (small u), start close below the last boundary.
    const CVertex target = s.PointAt(0.2, 1.0);
    CVertex result(2.8, 1.0, 0);
    EXPECT_TRUE(s.ProjectPoint(target, result, result));
    EXPECT_NEAR(result.x, 0.2, 1e-6);
    // Open in u, the search stops on the last boundary instead.
    s.closedU = 0;
    result = CVertex(2.8, 1.0, 0);
    s.ProjectPoint(target, result, result);
    EXPECT_NEAR(result.x, 3.0, 1e-6);
}

TEST(SurfaceProjection, PoleFallsBackToGridSearch)
{
    ConeSurface cone;
    // Near the apex S_u vanishes; the grid search finds the point.
    const CVertex target = cone.PointAt(1.3, 0.0);
    CVertex result(1.2, 0.0, 0);
    EXPECT_TRUE(cone.ProjectPoint(target, result, result));
    EXPECT_LT(Distance(cone.PointAtUv(result), target), 1e-4);

    CVertex grid(7, 7, 7);
    EXPECT_TRUE(cone.GridSearchProjection(cone.PointAt(1.4, 0.6), CVertex(1.5, 0.5, 0), grid));
    EXPECT_LT(Distance(cone.PointAtUv(grid), cone.PointAt(1.4, 0.6)), 1e-4);
    // The window walks out of the start cell, growing while it keeps its
    // direction, and stops at the surface's last boundary.
    CVertex top;
    CylinderSurface cyl(3, 2);
    EXPECT_TRUE(cyl.GridSearchProjection(CVertex(0, 0, 50), CVertex(1.5, 0.1, 0), top));
    EXPECT_EQ(top.y, 2.0);
}

TEST(SurfaceProjection, DampedProjection)
{
    CylinderSurface s(3, 2);
    const CVertex uv = s.ProjectPointDamped(s.PointAt(1.25, 0.75), CVertex(1.1, 0.6, 0));
    EXPECT_NEAR(uv.x, 1.25, 1e-5);
    EXPECT_NEAR(uv.y, 0.75, 1e-5);
    EXPECT_EQ(uv.z, 0.0);
}

TEST(SurfaceProjection, SeamPointBetween)
{
    CylinderSurface s(3, 2);
    // From u = 2.7 over the seam to u = 0.3: the crossing lies on the last boundary.
    const CVertex seam = s.SeamPointBetween(CVertex(2.7, 0.5, 0), CVertex(0.3, 1.5, 0));
    EXPECT_EQ(seam.x, 3.0);
    EXPECT_NEAR(seam.y, 1.0, 1e-3);
    // The other way round it lies on the first boundary.
    const CVertex back = s.SeamPointBetween(CVertex(0.3, 1.5, 0), CVertex(2.7, 0.5, 0));
    EXPECT_EQ(back.x, 0.0);
    EXPECT_NEAR(back.y, 1.0, 1e-3);
    KinkedSheet open;
    EXPECT_EQ(open.SeamPointBetween(CVertex(0.2, 0.3, 0), CVertex(1.5, 0.1, 0)), CVertex(0.2, 0.3, 0));
}

TEST(SurfaceProjection, SnapUvToKnotLines)
{
    CylinderSurface s(3, 2);
    CVertex a(0.9999999995, 0.5, 0);
    EXPECT_TRUE(s.SnapUvToKnotLines(a));
    EXPECT_EQ(a, CVertex(1, 0.5, 0));
    CVertex b(0.9995, 0.5, 0);
    EXPECT_FALSE(s.SnapUvToKnotLines(b));
    EXPECT_EQ(b, CVertex(0.9995, 0.5, 0));
    CVertex c(2.0, 1.0000000001, 0);
    EXPECT_TRUE(s.SnapUvToKnotLines(c));
    EXPECT_EQ(c.y, 1.0);
    EXPECT_FALSE(s.SnapUvToKnotLines(c));
}

TEST(SurfaceProjection, PlaneCrossingOnUvSegment)
{
    KinkedSheet s;
    const CPlane middle(CVertex(0.5, 0, 0), CVektor(1, 0, 0));
    CVertex x = s.PlaneCrossingOnUvSegment(middle, CVertex(0, 0.2, 0), CVertex(1, 0.6, 0));
    EXPECT_EQ(x.z, 0.0);
    EXPECT_NEAR(x.x, 0.5, 1e-9);
    EXPECT_NEAR(x.y, 0.4, 1e-9);
    // Across the kink: x = 2.5 is u = 1.5.
    x = s.PlaneCrossingOnUvSegment(CPlane(CVertex(2.5, 0, 0), CVektor(1, 0, 0)), CVertex(0, 0, 0), CVertex(2, 0, 0));
    EXPECT_NEAR(x.x, 1.5, 1e-6);
    EXPECT_EQ(s.PlaneCrossingOnUvSegment(middle, CVertex(0.6, 0, 0), CVertex(1.8, 1, 0)), CVertex(0, 0, 1));
    // Both ends on the plane: the first end.
    const CPlane sheet(CVertex(0, 0, 0), CVektor(0, 0, 1));
    EXPECT_EQ(s.PlaneCrossingOnUvSegment(sheet, CVertex(0.1, 0.2, 0), CVertex(1.5, 0.7, 0)), CVertex(0.1, 0.2, 0));
}
