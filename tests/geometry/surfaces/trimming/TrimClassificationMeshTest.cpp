// The side classification of trimming by model loops on the surface's own
// coarse mesh: loops inserted as trim edges, regions classified from the
// mesh border, the kept border traced back clockwise, and the seam queries.
// The sheet's parameter square is [0, 10] x [0, 10] with one span per unit.

#include "TrimTestSurfaces.h"

#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/mesh/CTrirep.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

CVertexArray Square(double x0, double y0, double x1, double y1)
{
    return CVertexArray(BoundingRect(x0, x1, y0, y1));
}

CVertexArray UvLine(double x0, double y0, double x1, double y1)
{
    return CVertexArray(CVertex(x0, y0, 0), CVertex(x1, y1, 0));
}

double Area(const CVertexArray& loop) { return loop.SignedAreaXY(); }

double TotalLoopArea(const CVertexMatrix& loops)
{
    double a = 0.0;
    for (const CVertexArray& l : loops)
        a += Area(l);
    return a;
}

// The mesh trimming builds: no refinement, and the rectangle border as
// outer trim border only when the face has no outer loop.
CTrirep& ClassificationMesh(CSurface& s, bool borderIsOuter)
{
    s.DeleteTrirep();
    s.GenTrirep(CTridesign(0.1, 1000.0, 1.5882496193148399, 1, borderIsOuter ? 15744 : 3456));
    CTrirep* mesh = s.GetTrirep();
    EXPECT_NE(mesh, nullptr);
    return *mesh;
}

double KeptUvArea(const CTrirep& mesh)
{
    double a = 0.0;
    for (const CTripel& t : mesh.triangles)
        if (t.kept)
            a += t.GetUVArea();
    return a;
}

} // namespace

TEST(TrimClassificationMesh, OuterLoopKeepsItsInsideAndTracesItClockwise)
{
    TrimTestSheet sheet(10, 10);
    CTrirep& mesh = ClassificationMesh(sheet, false);
    mesh.InsertBoundaryPolyline(Square(2, 3, 6, 8));
    mesh.MarkTrimEdgesOuter();
    EXPECT_EQ(mesh.ClassifyTrimRegions(), std::make_pair(1, 1));
    // Classified already: nothing new to report.
    EXPECT_EQ(mesh.ClassifyTrimRegions(), std::make_pair(0, 0));
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->GetSize(), 1);
    const CVertexArray& l = (*loops)[0];
    EXPECT_LT(l.EndGap(), 1e-12);
    EXPECT_NEAR(Area(l), -20.0, 1e-9);
    EXPECT_LT(l.TotalTurning(), 0.0);
}

TEST(TrimClassificationMesh, WithoutOuterLoopTheRectangleIsTheFaceAndLoopsAreHoles)
{
    TrimTestSheet sheet(10, 10);
    CTrirep& mesh = ClassificationMesh(sheet, true);
    mesh.InsertBoundaryPolyline(Square(1.5, 1.5, 3.5, 3.5));
    mesh.InsertBoundaryPolyline(Square(5, 5, 9, 6));
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->GetSize(), 3);
    int outer = 0;
    for (const CVertexArray& l : *loops)
        outer += Area(l) < 0 ? 1 : 0;
    // Kept region on the right: the rectangle clockwise, the holes counter-clockwise.
    EXPECT_EQ(outer, 1);
    EXPECT_NEAR(TotalLoopArea(*loops), -100.0 + 4.0 + 4.0, 1e-9);
}

TEST(TrimClassificationMesh, LoopOfSeparateCurvesClosesWithinTheMergeDistance)
{
    TrimTestSheet sheet(10, 10);
    CTrirep& mesh = ClassificationMesh(sheet, false);
    // Four sides whose ends miss each other by up to 5e-5, in mixed directions.
    mesh.InsertBoundaryPolyline(UvLine(2.5, 2.5, 7.5, 2.50003));
    mesh.InsertBoundaryPolyline(UvLine(7.5, 7.5, 7.50005, 2.5));
    mesh.InsertBoundaryPolyline(UvLine(7.5, 7.50004, 2.5, 7.5));
    mesh.InsertBoundaryPolyline(UvLine(2.50002, 7.5, 2.5, 2.50001));
    mesh.MarkTrimEdgesOuter();
    EXPECT_EQ(mesh.ClassifyTrimRegions(), std::make_pair(1, 1));
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->GetSize(), 1);
    EXPECT_NEAR(Area((*loops)[0]), -25.0, 1e-3);
}

TEST(TrimClassificationMesh, CrossingLoopsFlipAtEveryCrossing)
{
    TrimTestSheet sheet(10, 10);
    CTrirep& mesh = ClassificationMesh(sheet, false);
    mesh.InsertBoundaryPolyline(Square(1.5, 1.5, 6.5, 6.5));
    mesh.InsertBoundaryPolyline(Square(4.5, 4.5, 9.5, 9.5));
    mesh.MarkTrimEdgesOuter();
    // The two squares without their overlap are kept; the overlap and the outside dropped.
    EXPECT_EQ(mesh.ClassifyTrimRegions(), std::make_pair(2, 2));
    EXPECT_NEAR(KeptUvArea(mesh), 2 * (25.0 - 4.0), 1e-9);
}

TEST(TrimClassificationMesh, KeepLargestRegionDropsTheSmallerOneForGood)
{
    TrimTestSheet sheet(10, 10);
    CTrirep& mesh = ClassificationMesh(sheet, false);
    mesh.InsertBoundaryPolyline(Square(1.5, 1.5, 2.5, 2.5));
    mesh.InsertBoundaryPolyline(Square(4, 4, 9, 9));
    mesh.MarkTrimEdgesOuter();
    EXPECT_EQ(mesh.ClassifyTrimRegions(), std::make_pair(2, 1));
    EXPECT_TRUE(mesh.KeepLargestRegion());
    EXPECT_NEAR(KeptUvArea(mesh), 25.0, 1e-9);
    // A hole inserted later re-classifies; the dropped square stays dropped.
    mesh.InsertBoundaryPolyline(Square(5.5, 5.5, 6.5, 6.5));
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->GetSize(), 2);
    EXPECT_NEAR(TotalLoopArea(*loops), -25.0 + 1.0, 1e-9);
}

TEST(TrimClassificationMesh, OpenLoopLeaksAndKeepsNothing)
{
    TrimTestSheet sheet(10, 10);
    CTrirep& mesh = ClassificationMesh(sheet, false);
    mesh.InsertBoundaryPolyline(
        CVertexArray{CVertex(2, 2, 0), CVertex(8, 2, 0), CVertex(8, 8, 0), CVertex(2, 8, 0), CVertex(2, 3, 0)});
    mesh.MarkTrimEdgesOuter();
    mesh.ClassifyTrimRegions();
    EXPECT_EQ(KeptUvArea(mesh), 0.0);
    EXPECT_EQ(mesh.ExtractBorderPolylines(), nullptr);
}

TEST(TrimClassificationMesh, BandAroundACylinderIsKeptAcrossTheSeam)
{
    // Closed in u: two loops around the full circumference bound the face.
    TrimTestCylinder cylinder(10, 10, 10.0, 10.0);
    CTrirep& mesh = ClassificationMesh(cylinder, false);
    EXPECT_TRUE(mesh.HasBorderOnBothSides(1));
    EXPECT_FALSE(mesh.HasBorderOnBothSides(2));
    mesh.InsertBoundaryPolyline(UvLine(0, 3, 10, 3));
    mesh.InsertBoundaryPolyline(UvLine(10, 7, 0, 7));
    mesh.MarkTrimEdgesOuter();
    mesh.ClassifyTrimRegions();
    // The mesh border is no outer border: the band between the loops stays.
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    double kept = 0.0;
    for (const CVertexArray& l : *loops)
        kept += Area(l);
    EXPECT_NEAR(std::fabs(kept), 40.0, 1e-9);
    EXPECT_NEAR(KeptUvArea(mesh), 40.0, 1e-9);
    EXPECT_TRUE(mesh.HasBorderOnBothSides(1));
}

TEST(TrimClassificationMesh, FreeStretchPrefersASpanBoundary)
{
    TrimTestCylinder cylinder(4, 1, 10.0, 10.0);
    CTrirep& mesh = ClassificationMesh(cylinder, false);
    mesh.InsertBoundaryPolyline(
        CVertexArray{CVertex(0, 0.2, 0), CVertex(0.5, 0.2, 0), CVertex(0.5, 0.8, 0), CVertex(0, 0.8, 0)});
    mesh.InsertBoundaryPolyline(
        CVertexArray{CVertex(4, 0.8, 0), CVertex(3.5, 0.8, 0), CVertex(3.5, 0.2, 0), CVertex(4, 0.2, 0)});
    double u = -1;
    ASSERT_TRUE(mesh.FindUncutParameter(1, u));
    EXPECT_EQ(u, 1.0);

    CTrirep& full = ClassificationMesh(cylinder, false);
    full.InsertBoundaryPolyline(UvLine(0, 0.5, 4, 0.5));
    EXPECT_FALSE(full.FindUncutParameter(1, u));
}

TEST(TrimClassificationMesh, DamagedInputNeverBreaksTheMesh)
{
    TrimTestSheet sheet(10, 10);
    CTrirep& mesh = ClassificationMesh(sheet, false);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    mesh.InsertBoundaryPolyline(CVertexArray{CVertex(nan, 2, 0), CVertex(1e300, -1e300, 0), CVertex(5, 5, 0)});
    mesh.InsertBoundaryPolyline(CVertexArray{CVertex(5, 5, 0)});
    mesh.InsertBoundaryPolyline(CVertexArray{CVertex(5, 5, 0), CVertex(5, 5, 0), CVertex(5, 5.00001, 0)});
    mesh.MarkTrimEdgesOuter();
    mesh.ClassifyTrimRegions();
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    EXPECT_TRUE(mesh.IsConsistent()) << mesh.CheckConsistency();
}

TEST(TrimClassificationMesh, LoopAlongTheBorderKeepsTheWholeRectangle)
{
    TrimTestSheet sheet(10, 10);
    CTrirep& mesh = ClassificationMesh(sheet, false);
    mesh.InsertBoundaryPolyline(Square(0, 0, 10, 10));
    mesh.MarkTrimEdgesOuter();
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->GetSize(), 1);
    EXPECT_NEAR(Area((*loops)[0]), -100.0, 1e-9);
}
