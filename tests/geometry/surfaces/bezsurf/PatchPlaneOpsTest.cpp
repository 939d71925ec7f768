#include "BezSurfTestUtil.h"

#include "geometry/core/Line3D.h"
#include "geometry/curves/CCseg.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bezsurf_test;

namespace {

double SignedDistance(const CPlane& plane, const CVertex& p)
{
    return Dot(p - plane.point, plane.normal);
}

// Rows bent upwards, x from 0 to 3 along every row.
CPatch Bent(std::uint32_t rows = 4)
{
    CMatrix2D<CVertex> net(4, rows);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < 4; ++c)
            net(c, r) = CVertex(c, r, 0.3 * c * c + 0.1 * r);
    return CPatch(net, 0, 0, 3, rows - 1);
}

}  // namespace

TEST(PatchPlaneOps, ProjectBorderToPlane)
{
    // Bilinear rows crossing x = 0.6: the last column moves to the crossing.
    CPatch bilinear(CVertex(0, 0, 0), CVertex(1, 0, 1), CVertex(0, 1, 0), CVertex(1, 1, 2));
    const CPlane plane(CVertex(0.6, 0, 0), kAxisX);
    bilinear.ProjectBorderToPlane(plane, kPatchSideUMax);
    ExpectNear(bilinear.Point(1, 0), CVertex(0.6, 0, 0.6), 1e-12);
    ExpectNear(bilinear.Point(1, 1), CVertex(0.6, 1, 1.2), 1e-12);
    EXPECT_EQ(bilinear.Point(0, 1), CVertex(0, 1, 0));

    // Cubic rows crossing the plane are cut there: each row ends on it, and
    // its start stays.
    CPatch cut = Bent();
    const CPlane inside(CVertex(2.2, 0, 0), kAxisX);
    cut.ProjectBorderToPlane(inside, kPatchSideUMax);
    for (std::uint32_t r = 0; r < 4; ++r) {
        EXPECT_NEAR(SignedDistance(inside, cut.Point(3, r)), 0.0, 1e-9);
        EXPECT_EQ(cut.Point(0, r), Bent().Point(0, r));
    }

    // Rows stopping short of the plane reach it along their end tangent.
    CPatch extended = Bent();
    const CPlane beyond(CVertex(4, 0, 0), kAxisX);
    extended.ProjectBorderToPlane(beyond, kPatchSideUMax);
    for (std::uint32_t r = 0; r < 4; ++r) {
        const CVertex& q = extended.Point(3, r);
        EXPECT_NEAR(q.x, 4.0, 1e-12);
        const CVektor along = Normalized(q - extended.Point(2, r));
        const CVektor tangent = Normalized(Bent().Point(3, r) - Bent().Point(2, r));
        ExpectNear(along, tangent, 1e-12);
    }

    // Columns at the v min side.
    CPatch columns = Bent();
    const CPlane low(CVertex(0, 0.5, 0), kAxisY);
    columns.ProjectBorderToPlane(low, kPatchSideVMin);
    for (std::uint32_t c = 0; c < 4; ++c)
        EXPECT_NEAR(columns.Point(c, 0).y, 0.5, 1e-9);
}

TEST(PatchPlaneOps, ExtrudeSideToPlane)
{
    const CPatch p = Bent();
    const CPlane plane(CVertex(0, 7, 0), kAxisY);
    std::unique_ptr<CPatch> strip(p.ExtrudeSideToPlane(plane, CVektor(0, 2, 0), kPatchSideVMax));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetColumns(), 4u);
    ASSERT_EQ(strip->GetRows(), 2u);
    for (std::uint32_t c = 0; c < 4; ++c) {
        EXPECT_EQ(strip->Point(c, 0), p.Point(c, 3));
        ExpectNear(strip->Point(c, 1), CVertex(p.Point(c, 3).x, 7, p.Point(c, 3).z), 1e-12);
    }
    std::unique_ptr<CPatch> before(p.ExtrudeSideToPlane(CPlane(CVertex(-1, 0, 0), kAxisX), kAxisX, kPatchSideUMin));
    ASSERT_EQ(before->GetColumns(), 2u);
    EXPECT_EQ(before->Point(1, 2), p.Point(0, 2));
    EXPECT_NEAR(before->Point(0, 2).x, -1.0, 1e-12);
    EXPECT_EQ(p.ExtrudeSideToPlane(plane, kAxisY, 3), nullptr);
}

TEST(PatchPlaneOps, PlaneCrossingsOfControlLines)
{
    const CPatch line(CVertex(-1, 0, 0), CVertex(3, 0, 0), CVertex(-1, 1, 0), CVertex(3, 1, 0));
    const CPlane x0(kOrigin, kAxisX);
    EXPECT_DOUBLE_EQ(line.RowPlaneCrossing(0, x0), 0.25);
    // No crossing: the end nearer to the plane.
    EXPECT_EQ(line.RowPlaneCrossing(0, CPlane(CVertex(5, 0, 0), kAxisX)), 1.0);
    EXPECT_EQ(line.RowPlaneCrossing(0, CPlane(CVertex(-2, 0, 0), kAxisX)), 0.0);
    EXPECT_EQ(line.ColumnPlaneCrossing(1, CPlane(CVertex(0, 0.5, 0), kAxisY)), 0.5);

    // A cubic row: bisection to about 1e-6 / |e0 - e1| of the true crossing.
    const CPatch p = Bent();
    const CPlane plane(CVertex(0, 0, 1.0), kAxisZ);
    const double t = p.RowPlaneCrossing(1, plane);
    EXPECT_NEAR(p.RowPointAt(1, t).z, 1.0, 1e-5);
}

TEST(PatchPlaneOps, ConnectCutsBackToTheNeighbour)
{
    // This patch runs past x = 2; the neighbour starts there with straight rows.
    CPatch self = Bent();
    CMatrix2D<CVertex> nb(2, 4);
    for (std::uint32_t r = 0; r < 4; ++r) {
        nb(0, r) = self.RowPointAt(r, 0.6);
        nb(1, r) = nb(0, r) + CVektor(1, 0, 0);
    }
    const CPatch neighbour(nb, 0, 0, 1, 3);
    self.ConnectU(neighbour, kPatchSideUMax);
    for (std::uint32_t r = 0; r < 4; ++r)
        ExpectNear(self.Point(3, r), neighbour.Point(0, r), 1e-6);

    // With fewer rows this patch is raised first and still meets the neighbour.
    CPatch low = Bent(3);
    low.ConnectU(neighbour, kPatchSideUMax);
    EXPECT_EQ(low.GetRows(), 4u);
    for (std::uint32_t r = 0; r < 4; ++r)
        EXPECT_NEAR(low.Point(3, r).x, neighbour.Point(0, r).x, 0.1);
}

TEST(PatchPlaneOps, TransitionRowsFromTheRightPatch)
{
    CPatch left = Bent();
    CPatch right = Bent();
    for (CVertex& q : right.net.elements)
        q.x += 3.0;
    const CPatch leftBefore = left, rightBefore = right;
    CPatch self = Bent();
    const double params[4] = {1.0, 1.25, 1.0, 1.25};
    self.BuildTransitionRows(params, left, right);
    EXPECT_EQ(left, leftBefore);
    for (std::uint32_t r = 0; r < 4; ++r) {
        // right keeps [0.25, 1] of every row, the transition is [0, 0.25].
        for (double s : {0.0, 0.5, 1.0}) {
            ExpectNear(right.RowPointAt(r, s), rightBefore.RowPointAt(r, 0.25 + 0.75 * s), 1e-12);
            ExpectNear(self.RowPointAt(r, s), rightBefore.RowPointAt(r, 0.25 * s), 1e-12);
        }
    }
}
