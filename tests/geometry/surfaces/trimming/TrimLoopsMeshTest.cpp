/*
 * Exercises CTrimLoopsMesh, which cuts a parameter rectangle into regions along inserted polylines
 * and decides which regions belong to the face. Where the loops include an outer one,
 * MarkTrimEdgesOuter comes after the insertions and before classification. ClassifyTrimRegions
 * then settles the kept and dropped regions, and ExtractBorderPolylines returns the borders of the
 * kept ones, classifying first if needed. Kept ground lies to the right of a loop, so the signed
 * areas of the extracted loops add up to minus the kept area.
 */
#include "geometry/surfaces/TrimLoopsMesh.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

CVertexArray Square(double x0, double y0, double x1, double y1)
{
    // BoundingRect takes both x limits before both y limits, unlike this helper. The loop comes
    // out closed and counter-clockwise.
    return CVertexArray(BoundingRect(x0, x1, y0, y1));
}

CVertexArray Line(double x0, double y0, double x1, double y1)
{
    return CVertexArray(CVertex(x0, y0, 0), CVertex(x1, y1, 0));
}

double Area(const CVertexArray& loop) { return loop.SignedAreaXY(); }

const BoundingRect kRect(0, 10, 0, 10);

} // namespace

TEST(TrimLoopsMesh, OuterLoopKeepsItsInsideAndTracesItClockwise)
{
    CTrimLoopsMesh mesh(kRect, false, false, nullptr, nullptr, false);
    mesh.InsertBoundaryPolyline(Square(2, 3, 6, 8));
    mesh.MarkTrimEdgesOuter();
    // The pair counts newly kept regions first, then newly dropped ones: here the square's inside
    // and the frame around it.
    EXPECT_EQ(mesh.ClassifyTrimRegions(), std::make_pair(1, 1));
    // Classified already: nothing new to report.
    EXPECT_EQ(mesh.ClassifyTrimRegions(), std::make_pair(0, 0));
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->GetSize(), 1);
    const CVertexArray& l = (*loops)[0];
    EXPECT_EQ(l.GetSize(), 5);
    EXPECT_LT(l.EndGap(), 1e-12);
    // 4 wide by 5 high gives 20, negative because the trace is clockwise.
    EXPECT_NEAR(Area(l), -20.0, 1e-9);
    EXPECT_LT(l.TotalTurning(), 0.0);
}

TEST(TrimLoopsMesh, WithoutOuterLoopTheRectangleIsTheFaceAndLoopsAreHoles)
{
    // With true as the last argument the rectangle is the outer border, so MarkTrimEdgesOuter is
    // not called. Classification is left to the extraction.
    CTrimLoopsMesh mesh(kRect, false, false, nullptr, nullptr, true);
    mesh.InsertBoundaryPolyline(Square(1, 1, 3, 3));
    mesh.InsertBoundaryPolyline(Square(5, 5, 9, 6));
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->GetSize(), 3);
    double total = 0.0;
    int outer = 0;
    for (const CVertexArray& l : *loops) {
        total += Area(l);
        if (Area(l) < 0) ++outer;
    }
    // Kept region on the right: the rectangle clockwise, the holes counter-clockwise.
    EXPECT_EQ(outer, 1);
    EXPECT_NEAR(total, -100.0 + 4.0 + 4.0, 1e-9);
}

TEST(TrimLoopsMesh, LoopOfSeparateCurvesClosesWithinTheMergeDistance)
{
    CTrimLoopsMesh mesh(kRect, false, false, nullptr, nullptr, false);
    // Four sides whose ends miss each other by up to 5e-5, in mixed directions.
    mesh.InsertBoundaryPolyline(Line(2, 2, 8, 2.00003));
    // Runs against the counter-clockwise round of the other three sides, so closing the loop
    // cannot depend on the direction of its curves.
    mesh.InsertBoundaryPolyline(Line(8, 7, 8.00005, 2));
    mesh.InsertBoundaryPolyline(Line(8, 7.00004, 2, 7));
    mesh.InsertBoundaryPolyline(Line(2.00002, 7, 2, 2.00001));
    mesh.MarkTrimEdgesOuter();
    EXPECT_EQ(mesh.ClassifyTrimRegions(), std::make_pair(1, 1));
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->GetSize(), 1);
    EXPECT_NEAR(Area((*loops)[0]), -30.0, 1e-3);
}

TEST(TrimLoopsMesh, OpenLoopLeaksAndKeepsNothing)
{
    CTrimLoopsMesh mesh(kRect, false, false, nullptr, nullptr, false);
    // The last point stops 1 short of the first, far beyond the merge distance. Inside and outside
    // stay one region, which is dropped as outside.
    CVertexArray open{CVertex(2, 2, 0), CVertex(8, 2, 0), CVertex(8, 8, 0), CVertex(2, 8, 0), CVertex(2, 3, 0)};
    mesh.InsertBoundaryPolyline(open);
    mesh.MarkTrimEdgesOuter();
    mesh.ClassifyTrimRegions();
    EXPECT_EQ(mesh.CountKeptFaces(), 0);
    // With nothing kept the result is null, not an empty matrix.
    EXPECT_EQ(mesh.ExtractBorderPolylines(), nullptr);
}

TEST(TrimLoopsMesh, CrossingLoopsFlipAtEveryCrossing)
{
    CTrimLoopsMesh mesh(kRect, false, false, nullptr, nullptr, false);
    mesh.InsertBoundaryPolyline(Square(1, 1, 6, 6));
    // The overlap runs from 4 to 6. Coming from outside, one edge is crossed to reach either
    // L-shaped remainder and two to reach the overlap, which is therefore dropped again.
    mesh.InsertBoundaryPolyline(Square(4, 4, 9, 9));
    mesh.MarkTrimEdgesOuter();
    // The two squares without their overlap are kept; the overlap and the outside dropped.
    EXPECT_EQ(mesh.ClassifyTrimRegions(), std::make_pair(2, 2));
    EXPECT_EQ(mesh.CountFaces(), 4);
    EXPECT_EQ(mesh.CountKeptFaces(), 2);
}

TEST(TrimLoopsMesh, KeepLargestRegionDropsTheSmallerOneForGood)
{
    CTrimLoopsMesh mesh(kRect, false, false, nullptr, nullptr, false);
    mesh.InsertBoundaryPolyline(Square(1, 1, 2, 2));
    mesh.InsertBoundaryPolyline(Square(4, 4, 9, 9));
    mesh.MarkTrimEdgesOuter();
    EXPECT_EQ(mesh.ClassifyTrimRegions(), std::make_pair(2, 1));
    EXPECT_TRUE(mesh.KeepLargestRegion());
    EXPECT_EQ(mesh.CountKeptFaces(), 1);
    // A hole inserted later re-classifies; the dropped square stays dropped.
    mesh.InsertBoundaryPolyline(Square(5, 5, 6, 6));
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->GetSize(), 2);
    EXPECT_NEAR(Area((*loops)[0]) + Area((*loops)[1]), -25.0 + 1.0, 1e-9);
}

TEST(TrimLoopsMesh, InversionSurvivesLaterInsertions)
{
    CTrimLoopsMesh mesh(kRect, false, false, nullptr, nullptr, false);
    mesh.InsertBoundaryPolyline(Square(2, 2, 8, 8));
    mesh.MarkTrimEdgesOuter();
    mesh.ClassifyTrimRegions();
    // Kept becomes the frame, 100 - 36 = 64. The mesh must hold the inversion as state, because
    // the next insertion calls for a fresh classification.
    mesh.InvertActiveTriangles();
    mesh.InsertBoundaryPolyline(Square(0.5, 0.5, 1.5, 1.5));
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    // The frame between rectangle and square is the face now, minus the new hole.
    double total = 0.0;
    for (const CVertexArray& l : *loops) total += Area(l);
    EXPECT_EQ(loops->GetSize(), 3);
    EXPECT_NEAR(total, -(100.0 - 36.0 - 1.0), 1e-9);
}

TEST(TrimLoopsMesh, BandAroundACylinderIsKeptAcrossTheSeam)
{
    // Closed in u: two loops around the full circumference bound the face.
    CTrimLoopsMesh mesh(kRect, true, false, nullptr, nullptr, false);
    // Argument 1 asks about u, 2 about v. The closed direction counts as crossed even before a
    // loop is inserted.
    EXPECT_TRUE(mesh.RegionCrossesSeam(1));
    EXPECT_FALSE(mesh.RegionCrossesSeam(2));
    mesh.InsertBoundaryPolyline(Line(0, 3, 10, 3));
    mesh.InsertBoundaryPolyline(Line(10, 7, 0, 7));
    mesh.MarkTrimEdgesOuter();
    mesh.ClassifyTrimRegions();
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    // Though joined across the seam, the band comes back as one closed loop within the rectangle,
    // 10 x 4.
    ASSERT_EQ(loops->GetSize(), 1);
    EXPECT_NEAR(Area((*loops)[0]), -40.0, 1e-9);
    EXPECT_TRUE(mesh.RegionCrossesSeam(1));
}

TEST(TrimLoopsMesh, SurfaceClosedBothWaysStartsAtTheSeam)
{
    // With both directions closed, no side of the rectangle is a true edge of the surface. The
    // region at the seam must still count as outside for the 1 x 2 square to be kept.
    CTrimLoopsMesh mesh(kRect, true, true, nullptr, nullptr, false);
    mesh.InsertBoundaryPolyline(Square(3, 3, 4, 5));
    mesh.MarkTrimEdgesOuter();
    mesh.ClassifyTrimRegions();
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->GetSize(), 1);
    EXPECT_NEAR(Area((*loops)[0]), -2.0, 1e-9);
    EXPECT_FALSE(mesh.RegionCrossesSeam(1));
}

TEST(TrimLoopsMesh, LoopAlongTheBorderKeepsTheWholeRectangle)
{
    CTrimLoopsMesh mesh(kRect, false, false, nullptr, nullptr, false);
    // The loop coincides with the border, so no outside region is left within the rectangle, and
    // its single region must still be kept.
    mesh.InsertBoundaryPolyline(Square(0, 0, 10, 10));
    mesh.MarkTrimEdgesOuter();
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    ASSERT_TRUE(loops);
    ASSERT_EQ(loops->GetSize(), 1);
    EXPECT_NEAR(Area((*loops)[0]), -100.0, 1e-9);
}

TEST(TrimLoopsMesh, FreeStretchPrefersASpanBoundary)
{
    CKnots knots;  // uniform, 4 spans: boundaries 0..4
    knots.spans = 4;
    knots.count = 5;
    const BoundingRect rect(0, 4, 0, 1);
    CTrimLoopsMesh mesh(rect, true, false, &knots, nullptr, false);
    // Covers u from 0 to 0.5, and the next polyline 3.5 to 4, leaving 0.5 to 3.5 free. Of the span
    // boundaries 1, 2 and 3 inside it, the first is expected.
    mesh.InsertBoundaryPolyline(CVertexArray{CVertex(0, 0.2, 0), CVertex(0.5, 0.2, 0), CVertex(0.5, 0.8, 0), CVertex(0, 0.8, 0)});
    mesh.InsertBoundaryPolyline(CVertexArray{CVertex(4, 0.8, 0), CVertex(3.5, 0.8, 0), CVertex(3.5, 0.2, 0), CVertex(4, 0.2, 0)});
    double u = -1;
    ASSERT_TRUE(mesh.CollectBorderIntervals(1, u));
    EXPECT_EQ(u, 1.0);

    CTrimLoopsMesh plain(rect, true, false, nullptr, nullptr, false);
    plain.InsertBoundaryPolyline(Line(0, 0.5, 0.5, 0.5));
    plain.InsertBoundaryPolyline(Line(3.5, 0.5, 4, 0.5));
    ASSERT_TRUE(plain.CollectBorderIntervals(1, u));
    // Without knots the answer is the middle of the free stretch, (0.5 + 3.5) / 2.
    EXPECT_DOUBLE_EQ(u, 2.0);

    CTrimLoopsMesh full(rect, true, false, &knots, nullptr, false);
    full.InsertBoundaryPolyline(Line(0, 0.5, 4, 0.5));
    EXPECT_FALSE(full.CollectBorderIntervals(1, u));
}

TEST(TrimLoopsMesh, DamagedInputNeverBreaksTheSubdivision)
{
    CTrimLoopsMesh mesh(kRect, false, false, nullptr, nullptr, false);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Not a number, and coordinates so large that their products overflow a double.
    mesh.InsertBoundaryPolyline(CVertexArray{CVertex(nan, 2, 0), CVertex(1e300, -1e300, 0), CVertex(5, 5, 0)});
    mesh.InsertBoundaryPolyline(CVertexArray{CVertex(5, 5, 0)});
    mesh.InsertBoundaryPolyline(CVertexArray{CVertex(5, 5, 0), CVertex(5, 5, 0), CVertex(5, 5.00001, 0)});
    mesh.MarkTrimEdgesOuter();
    mesh.ClassifyTrimRegions();
    std::unique_ptr<CVertexMatrix> loops(mesh.ExtractBorderPolylines());
    // Getting here is the whole check; the loops may be anything, null included.
    SUCCEED();

    // The rectangle is the outer border here, which normally yields loops; at this width null is
    // expected.
    CTrimLoopsMesh wide(BoundingRect(0, 1e300, 0, 1), false, false, nullptr, nullptr, true);
    wide.InsertBoundaryPolyline(Square(1, 0.1, 2, 0.2));
    EXPECT_EQ(wide.ExtractBorderPolylines(), nullptr);
}
