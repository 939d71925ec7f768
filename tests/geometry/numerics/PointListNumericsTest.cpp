// The point-list and grid forms of the kernel numerics: each must give what
// the shared routine gives, on the list's own points.
#include "geometry/core/AxisLineChords.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/DenseMatrix.h"
#include "geometry/core/HatchLines.h"
#include "geometry/core/Line3D.h"
#include "geometry/core/ProfileSimplification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

CVertexArray Rect(double x0, double y0, double x1, double y1)
{
    return CVertexArray{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

} // namespace

TEST(PointListNumerics, HatchContourOfASquareWithAHole)
{
    // Outer square and a hole, traced as one outline through a cut.
    const CVertexArray outline{{0, 0, 0},    {10, 0, 0}, {10, 10, 0}, {0, 10, 0},    {0, 5.25, 0},
                               {4, 5.25, 0}, {4, 6, 0},  {6, 6, 0},   {6, 4, 0},     {4, 4, 0},
                               {4, 5.25, 0}, {0, 5.25, 0}, {0, 0, 0}};
    std::unique_ptr<CVertexArray> h(HatchContour(outline, CVertex(0, 0.5, 0), 0.0, 1.0));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Points(),
              HatchContourPoints(outline.Points().data(), outline.size(), CVertex(0, 0.5, 0), 0.0, 1.0));
    // Lines y = 4.5 and 5.5 pass the hole: two segments each, the others one.
    ASSERT_EQ(h->GetSize(), 2 * 12);
    int atHole = 0;
    for (int i = 0; i < h->GetSize(); i += 2) {
        const CVertex& a = (*h)[i];
        const CVertex& b = (*h)[i + 1];
        EXPECT_EQ(a.y, b.y);
        EXPECT_LT(a.x, b.x);
        if (a.y == 4.5) {
            ++atHole;
            EXPECT_TRUE((a.x == 0 && b.x == 4) || (a.x == 6 && b.x == 10)) << a.x << " " << b.x;
        }
    }
    EXPECT_EQ(atHole, 2);

    // No lines: an empty list, never null.
    std::unique_ptr<CVertexArray> none(HatchContour(CVertexArray(), CVertex(), 0.0, 1.0));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->IsEmpty());
}

TEST(PointListNumerics, EdgeTreeOfAList)
{
    const CVertexArray square = Rect(0, 0, 10, 10);
    for (EdgeTreeNode* tree : {square.BuildEdgeTree(), BuildEdgeTree(square)}) {
        const CVertex k(10, 10, 0);
        EXPECT_EQ(EdgeTreeInsideTest(tree, CVertex(5, 5, 0), k), 1);
        EXPECT_EQ(EdgeTreeInsideTest(tree, CVertex(15, 5, 0), k), -1);
        EXPECT_EQ(EdgeTreeInsideTest(tree, CVertex(10, 5, 0), k), 0);
        EXPECT_NEAR(EdgeTreeFirstCrossing(tree, CKante(CVertex(-1, 5, 0), CVertex(11, 5, 0))), 1.0 / 12, 1e-12);
        DeleteEdgeTree(tree);
    }
}

TEST(PointListNumerics, ProfileOperations)
{
    CVertexArray p{{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    p.SimplifyAreaPreserving();
    EXPECT_EQ(p.Points(), (std::vector<CVertex>{{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}));

    CVertexArray r{{0, M_PI, 0}, {1, 25 * M_PI, 0}, {2, 4 * M_PI, 0}};
    r.ToRadiusDistribution();
    const std::vector<CVertex> want{{0, 2, 0}, {1, 2, 0}, {2, 1.75, 0}, {5, 0, 0}, {5, 0, 0}};
    ASSERT_EQ(r.GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(r[i].x, want[i].x, 1e-12);
        EXPECT_NEAR(r[i].y, want[i].y, 1e-12);
    }
}

TEST(PointListNumerics, AxisLineCrossingsClosesWithTheContourRule)
{
    // The gap is below 1e-6 of the ends; the closing makes them one point
    // on a copy and leaves the list itself alone.
    const CVertexArray open{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0.0000005, 0}};
    const CVertexArray before = open;
    std::vector<double> out;
    EXPECT_EQ(open.AxisLineCrossings(2, 5.0, out), 2);
    EXPECT_EQ(out, (std::vector<double>{0, 10}));
    EXPECT_EQ(open.Points(), before.Points());

    // A wide gap is closed the same way: the last point moves onto the
    // first segment's line (x kept from the last point, y from the first).
    const CVertexArray wide{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {2, 10, 0}, {2, 3, 0}};
    EXPECT_EQ(wide.AxisLineCrossings(2, 5.0, out), 2);
    EXPECT_EQ(out, (std::vector<double>{2, 10}));
    EXPECT_EQ(wide.AxisLineCrossings(1, 5.0, out), 2);
    EXPECT_EQ(out, (std::vector<double>{0, 10}));

    // Two points cannot be closed.
    EXPECT_EQ(CVertexArray({0, 0, 0}, {10, 10, 0}).AxisLineCrossings(2, 5.0, out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(PointListNumerics, RegionChordsWithTwoHoles)
{
    const CVertexMatrix region{Rect(0, 0, 10, 10), Rect(4, 4, 6, 6), Rect(1, 2, 3, 8)};
    std::vector<double> out;
    // y = 5 runs through both holes.
    EXPECT_EQ(region.AxisLineChords(2, 5.0, out), 6);
    EXPECT_EQ(out, (std::vector<double>{0, 1, 3, 4, 6, 10}));
    // x = 5 (u line, direction 1) meets only the first hole.
    EXPECT_EQ(region.EvaluateAllRows(1, 5.0, out), 4);
    EXPECT_EQ(out, (std::vector<double>{0, 4, 6, 10}));
    EXPECT_EQ(region.EvaluateAllRows(2, 2.5, out), 4);
    EXPECT_EQ(out, (std::vector<double>{0, 1, 3, 10}));
    EXPECT_EQ(region.AxisLineChords(1, 12.0, out), 0);
    EXPECT_THROW(CVertexMatrix().AxisLineChords(1, 5.0, out), std::out_of_range);
    EXPECT_THROW(CVertexMatrix().EvaluateAllRows(1, 5.0, out), std::out_of_range);
}

TEST(PointListNumerics, DenseMatrixMembers)
{
    CMatrix2D<double> a(3, 3);
    a.elements = {1, 0, 0, 5, 1, 0, -5, 0, 1};
    EXPECT_EQ(a.MaxOffDiagonal(), (std::pair<uint32_t, uint32_t>{0, 1}));
    a.MirrorLowerToUpper();
    EXPECT_EQ(a.elements, (std::vector<double>{1, 5, -5, 5, 1, 0, -5, 0, 1}));
    a.ZeroSmall(1.5);
    EXPECT_EQ(a.DiagonalAboveTol(0.0), (std::vector<double>{0, 0, 0}));

    CMatrix2D<double> s(2, 2), m;
    s.elements = {0, 1, 1, 1};
    ASSERT_TRUE(s.GaussEliminate(m, {1, 2}));
    std::vector<double> x;
    m.BackSubstitute(x);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 1.0, 1e-12);
    EXPECT_NEAR(x[1], 1.0, 1e-12);

    CMatrix2D<double> d(3, 3);
    d.elements = {2, 1, 0, 1, 2, 0, 0, 0, 5};
    CMatrix2D<double> j = d;
    for (int i = 0; i < 50 && j.JacobiRotate(1e-12) >= 1e-12; ++i) {
    }
    std::vector<double> lambda = j.DiagonalAboveTol(1e-12);
    std::sort(lambda.begin(), lambda.end());
    EXPECT_NEAR(lambda[0], 1.0, 1e-9);
    EXPECT_NEAR(lambda[1], 3.0, 1e-9);
    EXPECT_NEAR(lambda[2], 5.0, 1e-9);
    const CMatrix2D<double> e = d.Eigenvectors(lambda);
    EXPECT_NEAR(std::fabs(e(0, 0)), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(e(0, 0) + e(0, 1), 0.0, 1e-6);
    CMatrix2D<double> col(2, 2);
    col.SetColumn(1, {7, 8});
    EXPECT_EQ(col.elements, (std::vector<double>{0, 7, 0, 8}));

    CMatrix2D<CVertex> net(2, 2);
    net.elements = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5}};
    const CPlane p = net.BestFitPlane();
    EXPECT_NEAR(p.point.z, 5.0, 1e-12);
    EXPECT_NEAR(std::fabs(p.normal.z), 1.0, 1e-9);
}
