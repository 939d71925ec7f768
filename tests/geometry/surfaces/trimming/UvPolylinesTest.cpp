/*
 * Checks what a surface does with polylines drawn in its (u, v) parameter plane: how many pieces a
 * segment needs, how knot lines split, attract and number it, and how it is reparametrised or
 * turned into a space curve. Flat sheets and cylinders keep the expected values computable by hand
 * from lengths, angles and radii. The mask given to Only selects the subdivision criteria, so that
 * a count can be traced to its rule. The splitting, refining and snapping calls change the array
 * they are given, and some checks run on what the call before left there.
 */
#include "TrimTestSurfaces.h"

#include "geometry/curves/CCseg.h"
#include "geometry/core/CTridesign.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

CTridesign Only(int mask, double sektol = 0.1, double trisize = 1000.0, double angle = 91.0 * kDeg)
{
    return CTridesign(sektol, trisize, angle, 1, mask);
}

// Sheet and cylinder whose curves along parameter segments are the fitted ones.
template <class Base>
class WithCurves : public Base {
public:
    using Base::Base;
    // Hands the segment to the surface's own fitting, so curves built segment by segment for a
    // trim loop lie on the test surface.
    CSpline* CurveBetweenUv(const CVertex& a, const CVertex& b, double tol) const override
    {
        // The base is a template parameter, so without this-> the compiler would not look the name
        // up there.
        return this->FitCurveAlongUvSegment(a, b, tol);
    }
    // Ends at z = 1, where the flat sheet has no points, so a test can tell that this curve was
    // used and not one fitted on the sheet.
    CSpline* BoundaryCurve() const override { return CCseg::FromLine(CVertex(0, 0, 0), CVertex(1, 1, 1)); }
};

} // namespace

TEST(UvPolylines, SubdivisionCountsPerCriterion)
{
    TrimTestSheet sheet(4, 4, 1000.0, 1000.0);
    // Length 2500 with pieces of at most 1000: 3; 100000 long: capped at 30.
    EXPECT_EQ(sheet.SegmentSubdivisionCount(CVertex(0.5, 0.5, 0), CVertex(3.0, 0.5, 0), Only(UseTrisize)), 3);
    TrimTestSheet wide(4, 4, 40000.0, 1.0);
    // 2.5 units of u at 40000 each are 100000 long, which would take 100 pieces of 1000.
    EXPECT_EQ(wide.SegmentSubdivisionCount(CVertex(0.5, 0.5, 0), CVertex(3.0, 0.5, 0), Only(UseTrisize)), 30);
    // Along an interior knot line one piece, unless knot lines are subdivided too.
    const CVertex a(0.5, 1.0, 0), b(3.0, 1.0, 0);
    EXPECT_EQ(sheet.SegmentSubdivisionCount(a, b, Only(UseTrisize | UseSubmin)), 1);
    EXPECT_EQ(sheet.SegmentSubdivisionCount(a, b, Only(UseTrisize | SplitKnotLines)), 3);
    CTridesign least = Only(UseSubmin);
    least.submin = 7;
    // The segment is only 100 long, so the count of 7 comes from the minimum alone. The segment
    // without length below stays at one piece in spite of that minimum.
    EXPECT_EQ(sheet.SegmentSubdivisionCount(CVertex(0.5, 0.5, 0), CVertex(0.6, 0.5, 0), least), 7);
    EXPECT_EQ(sheet.SegmentSubdivisionCount(CVertex(0.5, 0.5, 0), CVertex(0.5, 0.5, 0), least), 1);

    // Tangent turning on a cylinder of one span: the tangents are taken at
    // 0.001 and 0.999 of the segment.
    TrimTestCylinder cyl(1, 1, 10.0, 1.0);
    struct Turn {
        double degrees;
        int pieces;
    };
    for (const Turn t : {Turn{45, 3}, Turn{25, 2}, Turn{15, 1}}) {
        // One span is the full turn, so u = 1 is 360 degrees. Dividing by 0.998 makes the angle
        // between the two sampled tangents exactly t.degrees: at a limit of 20, 45 gives 2.25 and
        // so 3 pieces.
        const double du = t.degrees / 0.998 / 360.0;
        EXPECT_EQ(cyl.SegmentSubdivisionCount(CVertex(0.1, 0.5, 0), CVertex(0.1 + du, 0.5, 0), Only(UseTanangle, 0.1, 1000, 20 * kDeg)),
                  t.pieces)
            << t.degrees;
    }
    // Sag of a quarter circle of radius 10 within 0.1: ceil(pi/2 sqrt(10 / 0.8)) = 6.
    EXPECT_EQ(cyl.SagSubdivisionCount(CVertex(0, 0.5, 0), CVertex(0.25, 0.5, 0), 0.1), 6);
    EXPECT_EQ(cyl.SegmentSubdivisionCount(CVertex(0, 0.5, 0), CVertex(0.25, 0.5, 0), Only(UseSektol)), 6);
    // A straight line on the cylinder needs one piece; an oblique one is counted by both curvatures.
    EXPECT_EQ(cyl.SagSubdivisionCount(CVertex(0.1, 0, 0), CVertex(0.1, 1, 0), 0.1), 1);
    // The oblique rule weighs the iso curvatures (1/10 along u, 0 along v) by
    // the parameter steps: sqrt(0.1 x 0.0625 / 1.0625 x |T|^2 / 0.8), |T|^2 = (5 pi)^2 + 1.
    const double T2 = 25 * std::numbers::pi * std::numbers::pi + 1;
    // 0.0625 is 0.25 squared and 1.0625 adds the squared v step of 1. The root comes to about
    // 1.35, so two pieces are expected.
    EXPECT_EQ(cyl.SagSubdivisionCount(CVertex(0, 0, 0), CVertex(0.25, 1, 0), 0.1),
              static_cast<int>(std::ceil(std::sqrt(0.1 * 0.0625 / 1.0625 * T2 / 0.8))));
    // No finite number of pieces meets a zero tolerance on an arc; the count is then a fixed large
    // value that still fits a 32-bit int.
    EXPECT_EQ(cyl.SagSubdivisionCount(CVertex(0, 0.5, 0), CVertex(0.25, 0.5, 0), 0.0), 1000000000);
}

TEST(UvPolylines, SplitAtKnotsInsertsCrossingsInOrder)
{
    TrimTestSheet s(3, 2);
    CVertexArray diag{CVertex(0.5, 0.5, 0), CVertex(2.5, 1.5, 0)};
    // The line rises 0.5 in v per unit of u, so it meets u = 1 at v = 0.75, v = 1 at u = 1.5 and u
    // = 2 at v = 1.25.
    s.SplitUvPolylineAtKnots(diag, Only(UseSektol));
    ASSERT_EQ(diag.GetSize(), 5);
    EXPECT_EQ(diag[1], CVertex(1.0, 0.75, 0));
    EXPECT_EQ(diag[2], CVertex(1.5, 1.0, 0));
    EXPECT_EQ(diag[3], CVertex(2.0, 1.25, 0));

    // Vertices next to a knot line are moved onto it, from either side.
    CVertexArray near{CVertex(0.5, 0.5, 0), CVertex(1.0000005, 0.5, 0), CVertex(1.5, 0.5, 0), CVertex(0.9999996, 0.5, 0)};
    s.SplitUvPolylineAtKnots(near, Only(UseSektol));
    // Still four points: a vertex moved onto the line serves as the crossing, and no second point
    // is inserted beside it.
    ASSERT_EQ(near.GetSize(), 4);
    EXPECT_EQ(near[1].x, 1.0);
    EXPECT_EQ(near[3].x, 1.0);

    CVertexArray along{CVertex(0.5, 1, 0), CVertex(2.5, 1, 0)};
    s.SplitUvPolylineAtKnots(along, Only(UseSektol));
    EXPECT_EQ(along.GetSize(), 2);
    // Works on the array the call before left unchanged; now the crossings with u = 1 and u = 2
    // are added.
    s.SplitUvPolylineAtKnots(along, Only(SplitKnotLines));
    EXPECT_EQ(along.GetSize(), 4);

    // Refining keeps the given points and spaces the new ones evenly.
    TrimTestSheet big(3, 2, 1000.0, 1000.0);
    CVertexArray line{CVertex(0.5, 0.5, 0), CVertex(0.5, 1.9, 0), CVertex(0.6, 1.9, 0)};
    // The first segment is 1400 long and takes three pieces of at most 500, the second is 100 long
    // and stays whole: five points, with the old corner at index 3.
    big.RefineUvPolyline(line, Only(UseTrisize | SplitKnotLines, 0.1, 500.0));
    ASSERT_EQ(line.GetSize(), 5);
    EXPECT_NEAR(line[1].y, 0.5 + 1.4 / 3, 1e-12);
    EXPECT_EQ(line[3], CVertex(0.5, 1.9, 0));
}

TEST(UvPolylines, SnapOntoKnotLinesFollowsTheSegments)
{
    TrimTestSheet s(3, 2);
    CVertexArray p{CVertex(0.5, 0.2, 0), CVertex(1.00005, 0.3, 0), CVertex(2.00003, 0.99998, 0), CVertex(2.5, 1.5, 0),
                   CVertex(0.5, 0.2, 0)};
    s.SnapUvPolylineToKnotLines(p);
    EXPECT_EQ(p[1].x, 1.0);
    // The vertex slides along its incoming segment to u = 1 instead of moving straight across, so
    // v changes slightly too. The next vertex is near both u = 2 and v = 1 and lands on their
    // crossing.
    EXPECT_NEAR(p[1].y, 0.2 + 0.5 / 0.50005 * 0.1, 1e-12);
    EXPECT_EQ(p[2], CVertex(2.0, 1.0, 0));
    EXPECT_EQ(p[3], CVertex(2.5, 1.5, 0));

    // A closed loop whose start lies near a knot line stays closed.
    CVertexArray loop{CVertex(0.99995, 0.5, 0), CVertex(1.5, 0.5, 0), CVertex(1.5, 1.5, 0), CVertex(0.99995, 0.5, 0)};
    s.SnapUvPolylineToKnotLines(loop);
    EXPECT_EQ(loop[0].x, 1.0);
    // Slid along their own segments, the start would keep v = 0.5 while the end, coming from (1.5,
    // 1.5), would reach about 0.5001 and open the loop. Both must get the same point.
    EXPECT_EQ(loop[0], loop[3]);
}

TEST(UvPolylines, KnotGridAndEdgeIds)
{
    TrimTestSheet s(3, 2);
    // Only u = 1 and 2 lie within 0.5 to 2.5, while v = 0, 1 and 2 all count because the range
    // includes its ends. The grid is indexed by column (u), then row (v).
    const CMatrix2D<CVertex> g = s.KnotGridInRange(BoundingRect(0.5, 2.5, 0, 2));
    ASSERT_EQ(g.GetColumns(), 2u);
    ASSERT_EQ(g.GetRows(), 3u);
    EXPECT_EQ(g(1, 2), CVertex(2, 2, 0));

    EXPECT_EQ(s.KnotLineOfUvSegment(CVertex(0.2, 1, 0), CVertex(0.8, 1, 0)), 1);
    EXPECT_EQ(s.KnotLineOfUvSegment(CVertex(2, 0.2, 0), CVertex(2, 0.8, 0)), 2);
    // Starting on a knot line is not enough; the whole segment must run along it.
    EXPECT_EQ(s.KnotLineOfUvSegment(CVertex(2, 0.2, 0), CVertex(2.5, 0.8, 0)), 0);
    CVertexMatrix loops{CVertexArray{CVertex(1.2, 1, 0), CVertex(1.8, 1, 0), CVertex(2, 0.5, 0), CVertex(2, 0.2, 0)},
                        CVertexArray{CVertex(0.1, 0.1, 0), CVertex(0.2, 0.3, 0)}};
    std::vector<int> ids;
    // One entry per point: the id of the segment that starts there, -2 if it follows no knot line,
    // and -1 at the last point of a loop. Ids on u lines start at 9, after the 3 x 3 ids of the v
    // lines, so the two kinds cannot collide.
    EXPECT_EQ(s.CollectKnotBreaks(loops, ids, 0, -1), 6);
    // v line 1 in u span 1: 1 + 1 x 3; u line 2 in v span 0: 3 x 3 + 0 + 2 x 2.
    EXPECT_EQ(ids, (std::vector<int>{4, -2, 13, -1, -2, -1}));
    // Writing starts at index 2, so the 4 and -2 of the previous call stay in front and the total
    // is 2 + 6. Segments off the knot lines are now numbered upwards from 100.
    EXPECT_EQ(s.CollectKnotBreaks(loops, ids, 2, 100), 8);
    EXPECT_EQ(ids, (std::vector<int>{4, -2, 4, 100, 13, -1, 101, -1}));
}

TEST(UvPolylines, PatchParamsAndArcParams)
{
    TrimTestSheet s(2, 1);
    s.knotsU.uniform = false;
    s.knotsU.order = 2;
    // Two spans of unequal length, 0 to 10 and 10 to 30. The loop's u = 20 is halfway through the
    // second and must become 1.5, and u = 30 becomes 2.
    s.knotsU.values = {0, 0, 10, 30, 30};
    s.knotsU.count = 5;
    s.knotsU.spans = 2;
    const CVertexArray loop{CVertex(0, 0, 0), CVertex(20, 0, 0), CVertex(30, 1, 0), CVertex(0, 1, 0), CVertex(0, 0, 0)};
    ASSERT_TRUE(s.SetOuterTrimLoop(&loop));
    s.TrimLoopsToPatchParams();
    EXPECT_EQ(s.GetParamRange(), BoundingRect(0, 2, 0, 1));
    const CVertexArray& l = (*s.trimLoops)[0];
    bool found = false;
    // Searched by value, so the check does not depend on the point's index in the converted loop.
    for (const CVertex& p : l) found |= p.x == 1.5 && p.y == 0.0;
    EXPECT_TRUE(found);
    for (const CVertex& p : l) EXPECT_LE(p.x, 2.0);

    TrimTestSheet r(1, 2);
    r.trimLoops = std::make_unique<CVertexMatrix>();
    r.trimLoops->Add(CVertexArray{CVertex(0, 0, 0), CVertex(0, 0.5, 0), CVertex(0, 1, 0), CVertex(0, 1.25, 0), CVertex(0, 2, 0)});
    r.MapTrimLoopsToArcParams();
    const CVertexArray& m = (*r.trimLoops)[0];
    // Span ends and span middles keep their parameter; the quarter point at 1.25 moves to about
    // 1.2455.
    EXPECT_EQ(m[0].y, 0.0);
    EXPECT_DOUBLE_EQ(m[1].y, 0.5);
    EXPECT_EQ(m[2].y, 1.0);
    EXPECT_EQ(m[4].y, 2.0);
    // f = 0.25: h = 0.375, g = 0.1875.
    EXPECT_NEAR(m[3].y, 1.0 + 0.25 * (1 - 0.09393480312 * 0.375 / (0.1875 + 1.775302002)), 1e-12);
}

TEST(UvPolylines, CurvesAlongParameterSegments)
{
    WithCurves<TrimTestSheet> sheet(3, 2, 2.0, 1.0);
    std::unique_ptr<CCseg> flat(sheet.FitCurveAlongUvSegment(CVertex(0.5, 0.5, 0), CVertex(2.5, 1.5, 0), 0.01));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetStartPoint(), CVertex(1, 0.5, 0));
    EXPECT_EQ(flat->GetEndPoint(), CVertex(5, 1.5, 0));
    ASSERT_GT(flat->segmentCount, 0);
    // The sheet's patches are bilinear, so straight pieces of order 1 are enough.
    for (int i = 0; i < flat->segmentCount; ++i) EXPECT_EQ(flat->GetSegmentOrder(i), 1);

    WithCurves<TrimTestCylinder> cyl(4, 1, 10.0, 1.0);
    // With four spans, one unit of u is a quarter turn, so the arc is 5 pi long.
    std::unique_ptr<CCseg> arc(cyl.FitCurveAlongUvSegment(CVertex(0, 0.5, 0), CVertex(1, 0.5, 0), 0.01));
    ASSERT_TRUE(arc);
    for (double t = 0.0; t <= 1.0; t += 0.05) {
        const CVertex p = arc->PointAt(arc->GetStartParam() + t * (arc->GetEndParam() - arc->GetStartParam()));
        EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 0.01);
    }
    EXPECT_NEAR(cyl.UvSegmentLength(CVertex(0, 0.5, 0), CVertex(1, 0.5, 0)), 10 * std::numbers::pi / 2, 0.02);

    // Loop curves: the boundary for an untrimmed surface, null past the last loop.
    std::unique_ptr<CGeo> border(sheet.TrimLoopCurve(0, 0.01));
    ASSERT_TRUE(border);
    EXPECT_EQ(border->GetEndPoint(), CVertex(1, 1, 1));
    const CVertexArray hole = CVertexArray(BoundingRect(1, 2, 0.5, 1.5));
    ASSERT_TRUE(sheet.AddTrimLoop(&hole));
    // The hole is loop 1, as index 0 stands for the outer border. Its curve must close although it
    // is put together from separate segments.
    std::unique_ptr<CGeo> c1(sheet.TrimLoopCurve(1, 0.01));
    ASSERT_TRUE(c1);
    EXPECT_LT(c1->StartEndDistance(), 1e-9);
    EXPECT_EQ(sheet.TrimLoopCurve(3, 0.01), nullptr);
    EXPECT_EQ(sheet.TrimLoopCurve(-1, 0.01), nullptr);
    // A single point has no segment to build a curve from, so the result is null.
    EXPECT_EQ(sheet.UvPolylineToCurve(CVertexArray{CVertex(0, 0, 0)}, 0.01), nullptr);
}
