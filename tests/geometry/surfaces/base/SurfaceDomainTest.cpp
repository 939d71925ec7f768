#include "TestSurfaces.h"

#include "geometry/core/CVertexArray.h"

#include <gtest/gtest.h>

#include <memory>

TEST(SurfaceDomain, ParamRangeAscendingAndKnotRangeEnd)
{
    CylinderSurface s(3, 2);
    BoundingRect r = s.GetParamRange();
    EXPECT_EQ(r.xmin, 0.0);
    EXPECT_EQ(r.xmax, 3.0);
    EXPECT_EQ(r.ymin, 0.0);
    EXPECT_EQ(r.ymax, 2.0);
    EXPECT_EQ(s.GetKnotRangeEnd(), 2.0);

    // Knots stored in falling order still give ascending pairs.
    s.knotsU.uniform = false;
    s.knotsU.values = {5.0, 4.0, 2.0, 1.0};
    r = s.GetParamRange();
    EXPECT_EQ(r.xmin, 1.0);
    EXPECT_EQ(r.xmax, 5.0);

    // Clamped cubic knots in v: the range end is knot (count - order).
    s.knotsV = CKnots({0.0, 0.5, 4.0}, {4, 1, 4}, 4);
    EXPECT_EQ(s.GetKnotRangeEnd(), 4.0);
}

TEST(SurfaceDomain, ReferenceParamAndMidQuantities)
{
    CylinderSurface s(3, 2);
    EXPECT_EQ(s.GetReferenceParam(), CVertex(0, 2, 0));
    EXPECT_NEAR(Distance(s.GetMidPoint(), CVertex(1, 0, 2)), 0.0, 1e-12);
    // Outward normal of the cylinder at angle 0.
    EXPECT_NEAR(Distance(s.GetMidNormal(), CVertex(1, 0, 0)), 0.0, 1e-12);
    s.trimLoops = std::make_unique<CVertexMatrix>();
    s.trimLoops->Add(CVertexArray{{0.1, 0.1, 0}, {0.2, 0.1, 0}});
    s.trimLoops->Add(CVertexArray{{1.5, 0.25, 7}, {1.6, 0.25, 0}});
    EXPECT_EQ(s.GetReferenceParam(), CVertex(1.5, 0.25, 0));
}

TEST(SurfaceDomain, NormalAtApexTakenInsideTheSpan)
{
    ConeSurface cone;
    // UnitNormal leaves the zero cross product as it is.
    EXPECT_EQ(cone.UnitNormal(0.5, 0.0), kZeroVector);
    const CVektor n = cone.NormalAt(0.5, 0.0, 0, 0);
    EXPECT_NEAR(n.Length(), 1.0, 1e-12);
    // The cone's normal at u = 0.5 a little above the apex.
    const CVektor expected = cone.NormalAt(0.5, 0.05, 0, 0);
    EXPECT_NEAR(Distance(n, expected), 0.0, 1e-12);
}

TEST(SurfaceDomain, DirectionalDerivativeTakesSideOfDirection)
{
    KinkedSheet s;
    struct Case { double u; double dir; double expectedX; } cases[] = {
        {1.0, -1.0, -1.0},  // on the knot, pointing left: slope of span 0
        {1.0, 1.0, 3.0},    // pointing right: slope of span 1
        {0.5, -1.0, -1.0},
        {1.5, -1.0, -3.0},  // inside a span both ways use that span
        {1.5, 1.0, 3.0},
    };
    for (const Case& c : cases) {
        const CVektor d = s.DirectionalDerivative(c.u, 0.5, CVektor(c.dir, 0, 0));
        EXPECT_DOUBLE_EQ(d.x, c.expectedX) << c.u << " " << c.dir;
    }
    // The direction is normalised; a zero direction gives the zero vector.
    EXPECT_DOUBLE_EQ(s.DirectionalDerivative(1.5, 0.5, CVektor(0, 2, 0)).y, 1.0);
    EXPECT_EQ(s.DirectionalDerivative(1.5, 0.5, kZeroVector), kZeroVector);
}

TEST(SurfaceDomain, BorderFlags)
{
    CylinderSurface s(3, 2);
    EXPECT_EQ(s.BorderFlags(CVertex(0, 2, 0)), UV_BORDER_U0 | UV_BORDER_V1);
    EXPECT_EQ(s.BorderFlags(CVertex(1.5, 1, 0)), 0);
    EXPECT_EQ(s.BorderFlags(CVertex(3 - 5e-5, 0, 0)), UV_BORDER_U1 | UV_BORDER_V0);
    EXPECT_EQ(s.BorderFlags(CVertex(3 - 2e-4, 1, 0)), 0);
    // With explicit knots the tolerance follows the length of the end span.
    s.knotsU = CKnots({0.0, 100.0, 101.0, 300.0}, {1, 1, 1, 1}, 0);
    EXPECT_EQ(s.BorderFlags(CVertex(0.005, 1, 0)), UV_BORDER_U0);
    EXPECT_EQ(s.BorderFlags(CVertex(300 - 0.015, 1, 0)), UV_BORDER_U1);
    EXPECT_EQ(s.BorderFlags(CVertex(0.015, 1, 0)), 0);
}

TEST(SurfaceDomain, RegularSamplesHitSpanBoundaries)
{
    CylinderSurface s(2, 3);
    std::unique_ptr<CVertexArray> row(s.UvPolylineAlongU(0.7, 4));
    ASSERT_EQ(row->GetSize(), 9);
    EXPECT_EQ((*row)[4], CVertex(1, 0.7, 0));
    EXPECT_EQ((*row)[8], CVertex(2, 0.7, 0));

    // Knots that are not exact sums of their pieces still land exactly.
    s.knotsU = CKnots({0.1, 0.3, 0.7}, {1, 1, 1}, 0);
    row.reset(s.UvPolylineAlongU(0.0, 3));
    ASSERT_EQ(row->GetSize(), 7);
    EXPECT_EQ((*row)[0].x, 0.1);
    EXPECT_EQ((*row)[3].x, 0.3);
    EXPECT_EQ((*row)[6].x, 0.7);

    std::unique_ptr<CVertexMatrix> grid(s.UvSampleGrid(2, 1));
    ASSERT_EQ(grid->GetSize(), 5);
    for (const CVertexArray& r : *grid)
        EXPECT_EQ(r.GetSize(), 4);
    EXPECT_EQ((*grid)[4][3], CVertex(0.7, 3, 0));
}
