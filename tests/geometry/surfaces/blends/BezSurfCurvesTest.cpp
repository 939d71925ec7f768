// Curves on Bezier surfaces: knot lines, iso curves, the border and curves
// along parameter segments and polylines.

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/BezSurfCurves.h"

#include "BlendTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>


namespace {

// A curved body: a bump in z over the unit-spaced (u, v) grid.
std::unique_ptr<CBezSurf> Bumpy()
{
    // The tests take their expected points from the built surface, not from this formula, so tight
    // tolerances hold even where the patches only approximate the sine.
    return blendtest::Body(3, 2, [](double u, double v) {
        return CVertex(u, v, 0.2 * std::sin(1.3 * u) + 0.1 * v * v - 0.05 * u * v);
    });
}

TEST(BezSurfCurves, KnotLineCurvesAtTheEndsAndInside)
{
    const auto s = Bumpy();
    // The first argument picks the v knot line and the second ends the run in u. Line nv = 2 is
    // the far border, and the curve keeps the surface's u as its parameter.
    const std::unique_ptr<CCseg> end(s->KnotLineCurveU(s->nv, s->nu));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->segmentCount, 3);
    for (double u : {0.0, 0.7, 1.5, 3.0}) ExpectNear(end->PointAt(u), s->PointAt(u, 2.0), 1e-12);
    // An index below zero is clamped to the first line, so -3 gives the border v = 0.
    const std::unique_ptr<CCseg> start(s->KnotLineCurveU(-3, s->nu));
    for (double u : {0.2, 2.9}) ExpectNear(start->PointAt(u), s->PointAt(u, 0.0), 1e-12);
    const std::unique_ptr<CCseg> line(s->KnotLineCurveV(2, 0, s->nv));
    for (double v : {0.0, 1.3, 2.0}) ExpectNear(line->PointAt(v), s->PointAt(2.0, v), 1e-12);
    const std::unique_ptr<CGroupArray> inner(s->InteriorKnotLineCurves());
    EXPECT_EQ(inner->GetName(), "Body");
    // Border lines are left out: u = 1 and u = 2 give two curves, v = 1 gives one.
    EXPECT_EQ(inner->GetSize(), 2 + 1);
}

TEST(BezSurfCurves, IsoCurveRunsFromAToBThroughTheSurface)
{
    const auto s = Bumpy();
    const CVertex A(2.5, 0.3, 0), B(0.5, 0.3, 0);
    const std::unique_ptr<CCseg> c(s->IsoCurveU(A, B));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetStartPoint(), s->PointAt(2.5, 0.3));
    EXPECT_EQ(c->GetEndPoint(), s->PointAt(0.5, 0.3));
    EXPECT_DOUBLE_EQ(c->GetStartParam(), 0.5);  // reversed: parameters from 0.5 to 2.5, run backwards
    for (double u : {0.6, 1.0, 1.7, 2.4}) {
        const CVertex p = s->PointAt(u, 0.3);
        // On the reversed curve a parameter no longer equals the surface's u, so the parameter is
        // looked up from the point first.
        EXPECT_LT(Distance(c->PointAt(c->ParamOfPoint(p)), p), 1e-9) << u;
    }
    const std::unique_ptr<CCseg> v(s->IsoCurveV(CVertex(1.2, 0.1, 0), CVertex(1.2, 1.9, 0)));
    ASSERT_NE(v, nullptr);
    ExpectNear(v->PointAt(1.0), s->PointAt(1.2, 1.0), 1e-12);
    // Ends only 1e-7 apart in u count as one point and give no curve.
    EXPECT_EQ(s->IsoCurveU(A, CVertex(2.5 + 1e-7, 0.3, 0)), nullptr);
}

TEST(BezSurfCurves, BoundaryIsClosed)
{
    const auto s = Bumpy();
    const std::unique_ptr<CCseg> border(s->BoundaryCurve());
    ASSERT_NE(border, nullptr);
    EXPECT_TRUE(border->IsClosed(1e-9));
    // Each border along u adds three segments and each along v adds two, ten in all.
    EXPECT_EQ(border->segmentCount, 2 * 3 + 2 * 2);
}

TEST(BezSurfCurves, CurveFromUvSegment)
{
    const auto s = Bumpy();
    EXPECT_EQ(SurfaceCurveFromUvSegment(*s, CVertex(0.5, 0.2, 0), CVertex(0.5, 0.2, 0), 0.01), nullptr);
    // Along v: the exact iso curve.
    const std::unique_ptr<CCseg> iso(SurfaceCurveFromUvSegment(*s, CVertex(0.5, 0.2, 0), CVertex(0.5, 0.9, 0), 0.01));
    ASSERT_NE(iso, nullptr);
    // A tolerance of zero asks for the surface point itself, as the end of an iso curve is not
    // approximated.
    ExpectNear(iso->GetEndPoint(), s->PointAt(0.5, 0.9), 0.0);
    // Diagonal: cubic pieces whose joints lie on the surface.
    const CVertex a(0.1, 0.2, 0), b(2.8, 1.7, 0);
    const std::unique_ptr<CCseg> diag(SurfaceCurveFromUvSegment(*s, a, b, 0.01));
    ASSERT_NE(diag, nullptr);
    ExpectNear(diag->GetStartPoint(), s->PointAt(a.x, a.y), 0.0);
    ExpectNear(diag->GetEndPoint(), s->PointAt(b.x, b.y), 1e-12);
    for (int i = 0; i <= 10; ++i) {
        const CVertex uv = LerpPoint(a, b, i / 10.0);
        const CVertex p = s->PointAt(uv.x, uv.y);
        // The curve's parameter need not advance evenly along the uv segment, so the distance is
        // taken at the parameter found for each surface point. The bound 0.02 is twice the
        // tolerance passed in.
        EXPECT_LT(Distance(diag->PointAt(diag->ParamOfPoint(p)), p), 0.02) << i;
    }
    // A polyline with an iso run and a diagonal: one chain through all points.
    const CVertexArray polyline{{0.5, 0.0, 0}, {0.5, 1.0, 0}, {0.5, 2.0, 0}, {2.5, 1.0, 0}};
    // The first three points share u = 0.5 and give two legs along v. The last leg, from (0.5, 2)
    // to (2.5, 1), changes both parameters, so both kinds of curve must join in one chain.
    const std::unique_ptr<CCseg> chain(s->CurveFromUvPolyline(polyline, 0.01));
    ASSERT_NE(chain, nullptr);
    ExpectNear(chain->GetStartPoint(), s->PointAt(0.5, 0.0), 1e-12);
    ExpectNear(chain->GetEndPoint(), s->PointAt(2.5, 1.0), 1e-12);
}

}  // namespace
