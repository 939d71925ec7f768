/*
 * Compares curves taken from a single patch with the patch itself: iso curves, control rows and
 * columns as curves, and the curves where a plane meets the patch. The tests build small nets
 * whose points are easy to predict, then check control points or evaluated points of the resulting
 * curve. The second test also goes the other way and writes a curve into the net.
 */
#include "BezSurfTestUtil.h"

#include "geometry/core/Line3D.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/PatchCurves.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bezsurf_test;

namespace {

CPatch CubicPatch()
{
    return CPatch(WavyNet(4, 4), 0, 0, 3, 3);
}

std::vector<CVertex> PointsOf(const CCseg& c)
{
    return c.controlPoints.elements;
}

}  // namespace

TEST(PatchCurves, IsoCurvesFollowThePatch)
{
    const CPatch p = CubicPatch();
    // Near the ends the control lines themselves.
    std::unique_ptr<CCseg> row0(p.IsoCurveAtV(0.0000005));
    ASSERT_NE(row0, nullptr);
    // Rows lie one unit apart in y, so a curve evaluated at v = 5e-7 would start near y = 1.5e-6.
    // Exact equality needs row 0 itself.
    EXPECT_EQ(PointsOf(*row0), (std::vector<CVertex>{p.Point(0, 0), p.Point(1, 0), p.Point(2, 0), p.Point(3, 0)}));
    std::unique_ptr<CCseg> last(p.IsoCurveAtU(1.0));
    EXPECT_EQ(PointsOf(*last), (std::vector<CVertex>{p.Point(3, 0), p.Point(3, 1), p.Point(3, 2), p.Point(3, 3)}));

    for (double t : {0.3, 0.5, 0.85}) {
        std::unique_ptr<CCseg> alongU(p.IsoCurveAtV(t));
        std::unique_ptr<CCseg> alongV(p.IsoCurveAtU(t));
        for (double x : {0.0, 0.2, 0.7, 1.0}) {
            ExpectNear(alongU->PointAt(x), p.PointAt(x, t), 1e-12);
            ExpectNear(alongV->PointAt(x), p.PointAt(t, x), 1e-12);
        }
    }

    const CPatch bilinear(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 4, 0), CVertex(2, 4, 2));
    std::unique_ptr<CCseg> mid(bilinear.IsoCurveAtV(0.5));
    // Halfway in v each column averages its two corners: y 0 and 4 give 2, and on the right z 0
    // and 2 give 1.
    EXPECT_EQ(PointsOf(*mid), (std::vector<CVertex>{CVertex(0, 2, 0), CVertex(2, 2, 1)}));
}

TEST(PatchCurves, ControlLinesAsCurvesAndBack)
{
    CPatch p = CubicPatch();
    std::unique_ptr<CCseg> column(p.ColumnCurve(2));
    EXPECT_EQ(PointsOf(*column), (std::vector<CVertex>{p.Point(2, 0), p.Point(2, 1), p.Point(2, 2), p.Point(2, 3)}));

    // A longer curve gives only its first points to a row.
    std::unique_ptr<CCseg> longer(
        CCseg::FromBezierPoints({CVertex(9, 0, 0), CVertex(9, 1, 0), CVertex(9, 2, 0), CVertex(9, 3, 0), CVertex(9, 4, 0)}, 4));
    p.SetRowFromCurve(1, *longer);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(p.Point(i, 1), CVertex(9, i, 0));
    // Column 0 and row 1 share Point(0, 1), so this call changes it from (9, 0, 0) to (9, 1, 0).
    // The row has to be checked before.
    p.SetColumnFromCurve(0, *longer);
    for (std::uint32_t j = 0; j < 4; ++j)
        EXPECT_EQ(p.Point(0, j), CVertex(9, j, 0));
    std::unique_ptr<CCseg> row(p.RowCurve(1));
    EXPECT_EQ(PointsOf(*row)[3], CVertex(9, 3, 0));
}

TEST(PatchCurves, RowCrossingsAndTheSectionCurve)
{
    // A flat sheet x in [0, 3], y in [0, 3]; the plane x = 1.2 crosses every row.
    CMatrix2D<CVertex> net(4, 4);
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 4; ++c)
            net(c, r) = CVertex(c, r, 0.1 * c * r);
    const CPatch p(net, 0, 0, 3, 3);
    const CPlane plane(CVertex(1.2, 0, 0), kAxisX);
    std::unique_ptr<CCseg> crossing(p.RowCrossingCurve(plane));
    for (const CVertex& q : PointsOf(*crossing))
        EXPECT_NEAR(q.x, 1.2, 1e-6);

    // The section runs mainly along u from uv0 = (0.8, 0.1) to (0.2, 0.3):
    // made along the columns and reversed, so it starts near uv0.
    const CPlane cut(CVertex(0, 0.6, 0), kAxisY);
    std::unique_ptr<CCseg> section(PatchPlaneSectionCurve(p, cut, CVertex(0.8, 0.1, 0), CVertex(0.2, 0.3, 0)));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->controlPoints.GetColumns(), 4u);
    for (const CVertex& q : PointsOf(*section))
        EXPECT_NEAR(q.y, 0.6, 1e-12);
    // Here x = 3u and y = 3v, so the cut lies at v = 0.2, between the v values 0.1 and 0.3 of the
    // two ends. Their u values 0.8 and 0.2 give x = 2.4 and 0.6.
    EXPECT_NEAR(section->GetStartPoint().x, 2.4, 1e-9);
    EXPECT_NEAR(section->GetEndPoint().x, 0.6, 1e-9);
}
