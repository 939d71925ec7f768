#include "TrimTestSurfaces.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/FaceLoops.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

namespace {


// Cylinder of radius 10 about z from z = 0 to 10; u in [0, 4] runs once round.
TrimTestCylinder Cylinder() { return TrimTestCylinder(4, 1, 10.0, 10.0); }

CVertex OnCylinder(double angle, double z) { return CVertex(10 * std::cos(angle), 10 * std::sin(angle), z); }

// A closed curve on the cylinder round (angle a, height z) with half-widths
// da (radians) and dz, as a chain of short lines.
CCseg* Oval(double a, double z, double da, double dz)
{
    CVertexArray pts;
    for (int i = 0; i <= 72; ++i) {
        const double t = 2 * kPi * i / 72;
        pts.Add(OnCylinder(a + da * std::cos(t), z + dz * std::sin(t)));
    }
    pts.Last() = pts[0];
    return CCseg::FromPolyline(pts);
}

// A full turn round the cylinder at height z, starting at the angle.
CCseg* RingAt(double z, double from)
{
    CVertexArray pts;
    for (int i = 0; i <= 72; ++i)
        pts.Add(OnCylinder(from + 2 * kPi * i / 72, z));
    pts.Last() = pts[0];
    return CCseg::FromPolyline(pts);
}

double TotalArea(const CVertexMatrix& m)
{
    double a = 0;
    for (const CVertexArray& r : m) a += r.SignedAreaXY();
    return a;
}

} // namespace

TEST(TrimByModelLoops, RectangleOnAPlaneLikeSurface)
{
    TrimTestSheet sheet(4, 4, 10.0, 10.0);
    FaceLoops rec;
    rec.curveSpace = CURVES_IN_MODEL;
    rec.trimState = TRIM_TRIMMED;
    const CVertex a(12, 13, 0), b(31, 13, 0), c(31, 27, 0), d(12, 27, 0);
    for (const auto& [p, q] : {std::pair{a, b}, std::pair{c, b}, std::pair{c, d}, std::pair{a, d}}) {
        CEdge e(p, q);
        rec.AddOuterLoopCurve(&e);
    }
    sheet.TrimByModelLoops(rec);
    ASSERT_TRUE(sheet.trimLoops);
    ASSERT_EQ(sheet.trimLoops->GetSize(), 1);
    EXPECT_EQ(sheet.ClassifyTrimLoops(), TRIM_TRIMMED);
    EXPECT_TRUE(sheet.CheckTrimLoops());
    const CVertexArray& loop = (*sheet.trimLoops)[0];
    EXPECT_EQ(loop.GetSize(), 5);
    EXPECT_NEAR(loop.SignedAreaXY(), 1.9 * 1.4, 1e-9);
    const BoundingRect r = sheet.GetTrimmedParamRange();
    EXPECT_NEAR(r.xmin, 1.2, 1e-9);
    EXPECT_NEAR(r.ymax, 2.7, 1e-9);

    // Untrimmed records and records without loops change nothing.
    TrimTestSheet other(4, 4, 10.0, 10.0);
    rec.trimState = TRIM_NONE;
    other.TrimByModelLoops(rec);
    EXPECT_EQ(other.trimLoops, nullptr);
    FaceLoops empty;
    empty.trimState = TRIM_TRIMMED;
    other.TrimByModelLoops(empty);
    EXPECT_EQ(other.trimLoops, nullptr);
}

TEST(TrimByModelLoops, LoopWhoseCurvesMissEachOtherByAFileToleranceStillBounds)
{
    // The same rectangle with its corners missed by 0.05 and 0.02, as curves
    // of a file that meet only within its tolerance: still the rectangle,
    // not the whole sheet.
    TrimTestSheet sheet(4, 4, 10.0, 10.0);
    FaceLoops rec;
    rec.curveSpace = CURVES_IN_MODEL;
    rec.trimState = TRIM_TRIMMED;
    for (const auto& [p, q] : {std::pair{CVertex(12, 13, 0), CVertex(31, 13, 0)},
                               std::pair{CVertex(31, 13.05, 0), CVertex(31, 27, 0)},
                               std::pair{CVertex(31, 27, 0), CVertex(12, 27, 0)},
                               std::pair{CVertex(12, 27, 0), CVertex(12, 13.02, 0)}}) {
        CEdge e(p, q);
        rec.AddOuterLoopCurve(&e);
    }
    sheet.TrimByModelLoops(rec);
    EXPECT_EQ(sheet.ClassifyTrimLoops(), TRIM_TRIMMED);
    const BoundingRect r = sheet.GetTrimmedParamRange();
    EXPECT_NEAR(r.xmin, 1.2, 1e-3);
    EXPECT_NEAR(r.xmax, 3.1, 1e-3);
    EXPECT_NEAR(r.ymin, 1.3, 1e-2);
    EXPECT_NEAR(r.ymax, 2.7, 1e-3);
    // The loop's own curves are not changed.
    EXPECT_EQ(rec.outerLoop->GetAt(1)->GetStartPoint(), CVertex(31, 13.05, 0));
}

TEST(TrimByModelLoops, OnlyInnerLoopsCutHolesIntoTheRectangle)
{
    TrimTestSheet sheet(4, 4, 10.0, 10.0);
    FaceLoops rec;
    rec.trimState = TRIM_TRIMMED;
    std::unique_ptr<CCseg> h1(CCseg::FromRectangle(5, 15, 5, 15));
    std::unique_ptr<CCseg> h2(CCseg::FromRectangle(25, 35, 22, 30));
    rec.AddInnerLoopCurve(h1.get());
    rec.AddInnerLoopCurve(h2.get());
    sheet.TrimByModelLoops(rec);
    ASSERT_TRUE(sheet.trimLoops);
    ASSERT_EQ(sheet.trimLoops->GetSize(), 3);
    EXPECT_EQ(sheet.ClassifyTrimLoops(), TRIM_FULL_RECT_HOLES);
    EXPECT_NEAR(TotalArea(*sheet.trimLoops), 16.0 - 1.0 - 0.8, 1e-9);
    EXPECT_TRUE(sheet.CheckTrimLoops());
}

TEST(TrimByModelLoops, SmallRoundHolesKeepTheirSize)
{
    // A hole given as a rational spline: its chords move the face's border
    // by their sag, so the sag must shrink with the hole (five chords a
    // span, as the coarse tolerance alone gave, took over 1 % off its area).
    for (const double radius : {0.4, 4.0}) {
        TrimTestSheet sheet(4, 4, 10.0, 10.0);
        FaceLoops rec;
        rec.trimState = TRIM_TRIMMED;
        const CCircle circle(CVertex(20, 20, 0), radius);
        std::unique_ptr<CCnurb> hole(CCnurb::FromCircle(circle));
        ASSERT_TRUE(hole);
        rec.AddInnerLoopCurve(hole.get());
        sheet.TrimByModelLoops(rec);
        ASSERT_TRUE(sheet.trimLoops);
        ASSERT_EQ(sheet.trimLoops->GetSize(), 2) << radius;
        const double holeArea = kPi * radius * radius / 100; // in the parameters: 10 units a span
        EXPECT_NEAR(-(*sheet.trimLoops)[1].SignedAreaXY(), holeArea, 1e-3 * holeArea) << radius;
    }
}

TEST(TrimByModelLoops, BandAroundACylinderWithAHole)
{
    TrimTestCylinder cyl = Cylinder();
    FaceLoops rec;
    rec.trimState = TRIM_TRIMMED;
    CCircle bottom(CVertex(0, 0, 2), 10.0), top(CVertex(0, 0, 8), 10.0);
    std::unique_ptr<CCseg> hole(Oval(kPi, 5, 0.3, 1));
    rec.AddOuterLoopCurve(&bottom);
    rec.AddInnerLoopCurve(&top);
    rec.AddInnerLoopCurve(hole.get());
    cyl.TrimByModelLoops(rec);
    ASSERT_TRUE(cyl.trimLoops);
    ASSERT_EQ(cyl.trimLoops->GetSize(), 2);
    EXPECT_EQ(cyl.seamMoves, 0);  // the circles cover every u: no free seam
    const CVertexArray& outer = (*cyl.trimLoops)[0];
    EXPECT_NEAR(outer.SignedAreaXY(), 4 * 0.6, 1e-6);
    const BoundingRect r = cyl.GetTrimmedParamRange();
    EXPECT_NEAR(r.xmin, 0, 1e-9);
    EXPECT_NEAR(r.xmax, 4, 1e-9);
    EXPECT_NEAR(r.ymin, 0.2, 1e-6);
    EXPECT_NEAR(r.ymax, 0.8, 1e-6);
    // The hole around u = 2 (angle pi), v = 0.5: an ellipse of half-axes 0.3 / (pi / 2) and 0.1.
    const CVertexArray& h = (*cyl.trimLoops)[1];
    EXPECT_NEAR(h.SignedAreaXY(), -kPi * (0.3 / (kPi / 2)) * 0.1, 2e-3);
    EXPECT_TRUE(cyl.CheckTrimLoops());
}

TEST(TrimByModelLoops, BandBetweenRingsThatStartAwayFromTheSeam)
{
    // Both rings in the outer loop, as a face whose loop ran up a seam edge
    // and back gives them; each must cross the surface's seam as one row
    // from one side of it to the other.
    for (const double from : {1.0, kPi, -2.0}) {
        TrimTestCylinder cyl = Cylinder();
        FaceLoops rec;
        rec.trimState = TRIM_TRIMMED;
        std::unique_ptr<CCseg> bottom(RingAt(2, from)), top(RingAt(8, from + 0.5));
        rec.AddOuterLoopCurve(bottom.get());
        rec.AddOuterLoopCurve(top.get());
        cyl.TrimByModelLoops(rec);
        ASSERT_TRUE(cyl.trimLoops) << from;
        EXPECT_NEAR(TotalArea(*cyl.trimLoops), 4 * 0.6, 2e-3) << from;
        const BoundingRect r = cyl.GetTrimmedParamRange();
        EXPECT_NEAR(r.xmin, 0, 1e-9) << from;
        EXPECT_NEAR(r.xmax, 4, 1e-9) << from;
        EXPECT_NEAR(r.ymin, 0.2, 1e-6) << from;
        EXPECT_NEAR(r.ymax, 0.8, 1e-6) << from;
    }
}

TEST(TrimByModelLoops, OpeningInTheSameLoopAsTheRingsIsAHole)
{
    // A band whose one loop also runs round an opening (where an arm meets a
    // boss): the opening is a hole, not a sign that the face lies outside.
    TrimTestCylinder cyl = Cylinder();
    FaceLoops rec;
    rec.trimState = TRIM_TRIMMED;
    std::unique_ptr<CCseg> bottom(RingAt(2, 0.7)), top(RingAt(8, 0.7)), opening(Oval(kPi, 5, 0.3, 1));
    for (const CGeo* g : std::initializer_list<const CGeo*>{bottom.get(), top.get(), opening.get()})
        rec.AddOuterLoopCurve(g);
    cyl.TrimByModelLoops(rec);
    ASSERT_TRUE(cyl.trimLoops);
    EXPECT_EQ(cyl.trimLoops->GetSize(), 2);
    EXPECT_NEAR(TotalArea(*cyl.trimLoops), 4 * 0.6 - kPi * (0.3 / (kPi / 2)) * 0.1, 3e-3);
    const BoundingRect r = cyl.GetTrimmedParamRange();
    EXPECT_NEAR(r.ymin, 0.2, 1e-6);
    EXPECT_NEAR(r.ymax, 0.8, 1e-6);
}

TEST(TrimByModelLoops, LoopAcrossTheSeamMovesTheSeam)
{
    TrimTestCylinder cyl = Cylinder();
    FaceLoops rec;
    rec.trimState = TRIM_TRIMMED;
    const double a = kPi / 6;
    CCircle low(CVertex(0, 0, 3), 10.0, -a, a), high(CVertex(0, 0, 7), 10.0, -a, a);
    CEdge left(OnCylinder(-a, 3), OnCylinder(-a, 7)), right(OnCylinder(a, 3), OnCylinder(a, 7));
    for (const CGeo* g : std::initializer_list<const CGeo*>{&low, &right, &high, &left}) rec.AddOuterLoopCurve(g);
    cyl.TrimByModelLoops(rec);
    EXPECT_EQ(cyl.seamMoves, 1);
    ASSERT_TRUE(cyl.trimLoops);
    ASSERT_EQ(cyl.trimLoops->GetSize(), 1);
    // 60 degrees of the 360 in u (4 spans) by 0.4 in v.
    EXPECT_NEAR((*cyl.trimLoops)[0].SignedAreaXY(), 4.0 / 6.0 * 0.4, 2e-3);
    // Every loop point lies on the face in space.
    for (const CVertex& uv : (*cyl.trimLoops)[0]) {
        const CVertex p = cyl.PointAt(uv.x, uv.y);
        EXPECT_LE(std::fabs(std::atan2(p.y, p.x)), a + 1e-6);
    }
}

TEST(TrimByModelLoops, LoopThroughPolesRunsAlongTheCollapsedBorders)
{
    // The dome's loop is its rim circle, which passes through both poles;
    // a pole's point projects anywhere along its collapsed v border. The
    // loop must follow those borders from where it comes in to where it
    // leaves, not cut a fan off the face at each pole. Cases: one circle
    // starting beside a pole, one starting at a pole, two half circles from
    // pole to pole.
    const CCircle fromSide(CVertex(0, 0, 0), 5.0, 0.0, 2 * kPi);
    const CCircle fromPole(CVertex(0, 0, 0), 5.0, kPi / 2, 2.5 * kPi);
    const CCircle right(CVertex(0, 0, 0), 5.0, -kPi / 2, kPi / 2),
        left(CVertex(0, 0, 0), 5.0, kPi / 2, 1.5 * kPi);
    const std::vector<std::vector<const CGeo*>> cases{{&fromSide}, {&fromPole}, {&right, &left}};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        TrimTestDome dome(2, 4, 5.0);
        FaceLoops rec;
        rec.trimState = TRIM_TRIMMED;
        for (const CGeo* curve : cases[k])
            rec.AddOuterLoopCurve(curve);
        dome.TrimByModelLoops(rec);
        ASSERT_TRUE(dome.trimLoops) << k;
        EXPECT_NEAR(TotalArea(*dome.trimLoops), 2.0 * 4.0, 1e-6) << k;
        const BoundingRect r = dome.GetTrimmedParamRange();
        EXPECT_NEAR(r.ymin, 0.0, 1e-9) << k;
        EXPECT_NEAR(r.ymax, 4.0, 1e-9) << k;
    }
}

TEST(TrimByModelLoops, ProjectionAndSeamHelpers)
{
    TrimTestCylinder cyl = Cylinder();
    // Points round the seam project continuously from their predecessors.
    CVertexArray pts{OnCylinder(-0.2, 5), OnCylinder(-0.1, 5), OnCylinder(0.1, 5)};
    std::unique_ptr<CVertexArray> uv(cyl.ProjectPolylineToUv(pts));
    ASSERT_EQ(uv->GetSize(), 3);
    EXPECT_NEAR((*uv)[0].x, 4 - 0.2 / (kPi / 2), 1e-6);
    EXPECT_NEAR((*uv)[0].y, 0.5, 1e-6);
    EXPECT_NEAR((*uv)[2].x, 0.1 / (kPi / 2), 1e-6);

    // A point on u1 next to points near u0 goes to u0.
    const CVertexArray row{CVertex(0.3, 0.5, 0), CVertex(0.1, 0.5, 0), CVertex(4, 0.5, 0)};
    std::unique_ptr<CVertexMatrix> m(cyl.SplitUvLoopAtSeams(row));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetSize(), 1);
    EXPECT_EQ((*m)[0].Last(), CVertex(0, 0.5, 0));

    // A row jumping across the seam is cut there.
    std::unique_ptr<CVertexMatrix> cut(cyl.SplitUvLoopAtSeams(*uv));
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->GetSize(), 2);
    for (const CVertexArray& r : *cut)
        for (int i = 0; i + 1 < r.GetSize(); ++i) EXPECT_TRUE(cyl.IsShortUvSegment(r[i], r[i + 1]));

    TrimTestSheet sheet(2, 2);
    EXPECT_EQ(sheet.SplitUvLoopAtSeams(row), nullptr);

    CVertex q(4, 0.3, 0);
    EXPECT_TRUE(cyl.SnapToOtherSeamSide(q, 1));
    EXPECT_EQ(q.x, 0.0);
    EXPECT_FALSE(cyl.SnapToOtherSeamSide(q, 2));
    CVertex inside(2, 0.3, 0);
    EXPECT_FALSE(cyl.SnapToOtherSeamSide(inside, 3));

    CVertex r(3.9995, 0.5, 0);
    EXPECT_TRUE(cyl.MoveAcrossSeam(CVertex(0.05, 0.5, 0), r));
    EXPECT_EQ(r.x, 0.0);
    CVertex far(3.9995, 0.5, 0);
    EXPECT_FALSE(cyl.MoveAcrossSeam(CVertex(3.9, 0.5, 0), far));
    EXPECT_FALSE(cyl.IsShortUvSegment(CVertex(0.1, 0.5, 0), CVertex(3.9, 0.5, 0)));
    EXPECT_TRUE(cyl.IsShortUvSegment(CVertex(3.9, 0.5, 0), CVertex(4, 0.5, 0)));
}

TEST(TrimByModelLoops, LoopCrossingItselfAtACuspIsCutAtTheCrossings)
{
    // A block with a thin tail ending in a cusp, as where a fillet runs out
    // between two faces: the tail's lower edge pokes across the upper one
    // (at x 3.65 and 4.35) before both meet at the tip. The projected loop
    // must not cross itself, or the regions between the crossings make the
    // side of the loop the face is on flip; it keeps the block with the
    // tail up to the last crossing.
    TrimTestSheet sheet(4, 4, 10.0, 10.0);
    const CVertexArray points{CVertex(12, 13, 0),  CVertex(31, 13, 0),    CVertex(31, 27, 0),   CVertex(12, 27, 0),
                              CVertex(12, 20.3, 0), CVertex(0, 20, 0),    CVertex(2, 20.02, 0), CVertex(3, 20.0, 0),
                              CVertex(4, 20.14, 0), CVertex(5, 20.05, 0), CVertex(12, 19.7, 0), CVertex(12, 13, 0)};
    std::unique_ptr<CCseg> loop(CCseg::FromPolyline(points));
    // The block, the tail from x = 5 to 12 and the piece up to (0.5/0.115, 20 + 0.5/4.6).
    const double kept = 2.6838695652;

    std::unique_ptr<CVertexMatrix> rows(sheet.ProjectCurveToUv(loop.get()));
    ASSERT_EQ(rows->GetSize(), 1);
    const std::vector<CVertex>& row = (*rows)[0].Points();
    for (std::size_t i = 0; i + 1 < row.size(); ++i)
        for (std::size_t j = i + 2; j + 1 < row.size(); ++j)
            EXPECT_FALSE(SegmentsCross2D(row[i], row[i + 1], row[j], row[j + 1])) << i << " " << j;
    EXPECT_EQ(row.front(), row.back());
    EXPECT_NEAR(std::fabs((*rows)[0].SignedAreaXY()), kept, 1e-9);

    FaceLoops rec;
    rec.trimState = TRIM_TRIMMED;
    rec.AddOuterLoopCurve(loop.get());
    sheet.TrimByModelLoops(rec);
    ASSERT_TRUE(sheet.trimLoops);
    ASSERT_EQ(sheet.trimLoops->GetSize(), 1);
    EXPECT_TRUE(sheet.CheckTrimLoops());
    EXPECT_NEAR(std::fabs(TotalArea(*sheet.trimLoops)), kept, 1e-9);
}

TEST(TrimByModelLoops, LoopsOffTheSurfaceLeaveItUntrimmed)
{
    // Rings of the cylinder's size, moved 5 off its axis (half the radius)
    // or a tenth of it: the first bounds nothing on it and is refused at
    // once; the second still trims (file tolerances are far smaller).
    struct Case {
        double shift;
        bool trimmed;
    };
    for (const Case c : {Case{5.0, false}, Case{0.01, true}}) {
        TrimTestCylinder cyl = Cylinder();
        FaceLoops rec;
        rec.trimState = TRIM_TRIMMED;
        std::unique_ptr<CCseg> bottom(RingAt(2, 0.3)), top(RingAt(8, 0.3));
        bottom->Translate(CVektor(c.shift, 0, 0));
        top->Translate(CVektor(c.shift, 0, 0));
        rec.AddOuterLoopCurve(bottom.get());
        rec.AddOuterLoopCurve(top.get());
        cyl.TrimByModelLoops(rec);
        EXPECT_EQ(cyl.trimLoops != nullptr, c.trimmed) << c.shift;
    }
}
