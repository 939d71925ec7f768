/*
 * Builds surfaces from curves and cuts unbounded or oversized ones down to the loops of a face.
 * The bounding tests describe a face by closed loops, pass them to a bounding call and read the v
 * range of the result, where the margin around the loops shows. The remaining tests check which
 * surface class comes out of each kind of input curve, and that unsupported input yields a null
 * pointer. Builders return raw pointers that the caller owns, hence the unique_ptr around the
 * results.
 */
#include "geometry/surfaces/SurfaceBuilders.h"

#include "geometry/core/CConical.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/FaceLoops.h"
#include "geometry/surfaces/TrimState.h"
#include "geometry/mesh/CTrirep.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {


// An outer loop through the points (closed), in model space unless told.
void AddPolygon(FaceLoops& loops, std::initializer_list<CVertex> corners, int space = CURVES_UNDECIDED)
{
    const std::vector<CVertex> p(corners);
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The modulo joins the last corner back to the first, so callers list each corner once.
        // The edge is freed at the end of each pass, so the loops cannot rely on it after the add
        // call.
        std::unique_ptr<CCseg> edge(CCseg::FromLine(p[i], p[(i + 1) % p.size()]));
        loops.AddOuterLoopCurve(edge.get());
    }
    loops.curveSpace = space;
}

// The parameter rectangle keeps u in x and v in y.
double VStart(const CSurface& s) { return s.GetParamRange().ymin; }
double VEnd(const CSurface& s) { return s.GetParamRange().ymax; }

}  // namespace

TEST(SurfaceBuilders, ExtrusionIsBoundedToTheLoopsWithCappedMargin)
{
    const std::unique_ptr<CCnurb> base(CCnurb::FromTwoPoints(CVertex(0, 0, 0), CVertex(10, 0, 0)));
    const CNurbsSurf extrusion(*base, CVektor(0, 0, 50), "Intersurf1");
    struct Case {
        double top;
        double low, high;
    };
    // The margin is a tenth of the loop height but at most 1. Height 200 would give 20 and is
    // capped, so v runs from -1 to 201; height 5 gives 0.5, from -0.5 to 5.5.
    for (const Case& c : {Case{200, -1, 201}, Case{5, -0.5, 5.5}}) {
        FaceLoops loops;
        AddPolygon(loops, {CVertex(1, 0, 0), CVertex(9, 0, 0), CVertex(9, 0, c.top), CVertex(1, 0, c.top)});
        // The direction has length 7 while the extrusion is 50 long; the expected heights are in
        // model units, so only its direction may count.
        std::unique_ptr<CSurface> s(BoundSurfaceToLoops(extrusion, CVektor(0, 0, 7), loops));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetName(), "Intersurf1");
        for (double u : {0.0, 0.4, 1.0}) {
            EXPECT_NEAR(s->PointAt(u, VStart(*s)).z, c.low, 1e-9);
            EXPECT_NEAR(s->PointAt(u, VEnd(*s)).z, c.high, 1e-9);
        }
        EXPECT_NEAR(extrusion.PointAt(0.0, VEnd(extrusion)).z, 50.0, 1e-12);  // the input stays
    }
    FaceLoops empty;
    // Without loops there is nothing to bound to, and the result is null.
    EXPECT_EQ(BoundSurfaceToLoops(extrusion, CVektor(0, 0, 1), empty), nullptr);
}

TEST(SurfaceBuilders, ConeStopsBeforeItsApexAndCylinderGetsTenPercent)
{
    // Radius 10 at the origin, 45 degrees: the apex lies at z = -10.
    const CConical cone(kOrigin, kAxisZ, 10.0, kPi / 4, kAxisX);
    FaceLoops loops;
    // The radius at height z is 10 + z, so the first corner at radius 0.5 lies on the cone just
    // above the apex.
    AddPolygon(loops, {CVertex(0.5, 0, -9.5), CVertex(10, 0, 0), CVertex(0, 10, 0)});
    std::unique_ptr<CNurbsSurf> s(cone.BoundToLoops(loops));
    ASSERT_TRUE(s);
    const CVertex low = s->PointAt(1.0, VStart(*s));
    // The loops span 9.5 in z, so the margin is 0.95. Downwards that would reach -10.45, beyond
    // the apex at -10, so the surface stops 0.001 short of it, where the radius is also 0.001.
    // Upwards the full 0.95 applies.
    EXPECT_NEAR(low.z, -9.999, 1e-9);
    EXPECT_NEAR(std::hypot(low.x, low.y), 0.001, 1e-9);
    EXPECT_NEAR(s->PointAt(1.0, VEnd(*s)).z, 0.95, 1e-9);

    const CConical cylinder(CVertex(0, 0, 5), kAxisZ, 3.0, 0.0, kAxisX);
    FaceLoops side;
    AddPolygon(side, {CVertex(3, 0, 0), CVertex(3, 0, 50), CVertex(0, 3, 50)});
    std::unique_ptr<CNurbsSurf> c(cylinder.BoundToLoops(side));
    ASSERT_TRUE(c);
    // Loop height 50 gives a margin of 5 on both sides. The cap of 1 from the extrusion does not
    // apply here, and the heights are absolute although the cylinder is placed at z = 5.
    EXPECT_NEAR(c->PointAt(2.0, VStart(*c)).z, -5.0, 1e-9);
    EXPECT_NEAR(c->PointAt(2.0, VEnd(*c)).z, 55.0, 1e-9);

    FaceLoops none;
    EXPECT_EQ(cylinder.BoundToLoops(none), nullptr);
}

TEST(SurfaceBuilders, FaceBeyondTheApexLiesOnTheOppositeNappe)
{
    // Radius 10 at the origin, 45 degrees, apex at z = -10; the loop lies
    // where the placement's radius is negative: between radius 5 at z = -15
    // and radius 10 at z = -20.
    const CConical cone(kOrigin, kAxisZ, 10.0, kPi / 4, kAxisX);
    FaceLoops loops;
    AddPolygon(loops, {CVertex(5, 0, -15), CVertex(10, 0, -20), CVertex(0, 10, -20), CVertex(0, 5, -15)});
    std::unique_ptr<CNurbsSurf> s(cone.BoundToLoops(loops));
    ASSERT_TRUE(s);
    const BoundingRect range = s->GetParamRange();
    for (const double v : {range.ymin, 0.5 * (range.ymin + range.ymax), range.ymax}) {
        for (const double u : {range.xmin, 0.3 * range.xmax, 0.8 * range.xmax}) {
            const CVertex p = s->PointAt(u, v);
            // Beyond the apex 10 + z is negative, and the true distance from the axis is its
            // opposite: 5 at z = -15 and 10 at z = -20.
            EXPECT_NEAR(std::hypot(p.x, p.y), -10.0 - p.z, 1e-6);
            // The loops span 5, so a tenth on each side gives -20.5 to -14.5, and the bounds leave
            // another 0.1.
            EXPECT_TRUE(p.z > -20.6 && p.z < -14.4) << p.z;
            // The normal points away from the axis, as on the cone's own side.
            const CVektor n = s->UnitNormal(u, v);
            // Compares the normal with the outward radial direction in the XY plane. On this nappe
            // the signed radius is negative, so a normal built from it without care would point
            // inwards.
            EXPECT_GT(n.x * p.x + n.y * p.y, 0.0);
        }
    }
    // A face on the cone's own side keeps the same outward normals.
    FaceLoops own;
    AddPolygon(own, {CVertex(15, 0, 5), CVertex(20, 0, 10), CVertex(0, 20, 10), CVertex(0, 15, 5)});
    std::unique_ptr<CNurbsSurf> o(cone.BoundToLoops(own));
    ASSERT_TRUE(o);
    const CVertex p = o->PointAt(0.5, 0.5 * (VStart(*o) + VEnd(*o)));
    const CVektor n = o->UnitNormal(0.5, 0.5 * (VStart(*o) + VEnd(*o)));
    EXPECT_GT(n.x * p.x + n.y * p.y, 0.0);
}

TEST(SurfaceBuilders, BandBetweenTwoCirclesAcrossTheAxisKeepsItsWidth)
{
    // A countersink: the cone between radius 10 at z = 0 and radius 9 at
    // z = -1, the wider circle flagged as the outer loop. That circle has no
    // extent along the axis; the hole's circle gives the band its width.
    const CConical cone(kOrigin, kAxisZ, 10.0, kPi / 4, kAxisX);
    const auto circle = [](double radius, double z) {
        CVertexArray pts;
        for (int i = 0; i <= 72; ++i)
            pts.Add(CVertex(radius * std::cos(2 * kPi * i / 72), radius * std::sin(2 * kPi * i / 72), z));
        // The sine of 2 pi is not exactly zero in floating point, so the last point is overwritten
        // with the first to close the circle exactly.
        pts.Last() = pts[0];
        return std::unique_ptr<CCseg>(CCseg::FromPolyline(pts));
    };
    FaceLoops loops;
    loops.curveSpace = CURVES_IN_MODEL;
    loops.trimState = TRIM_TRIMMED;
    // The temporary curve lives only until the end of this statement, so the loops must keep their
    // own data.
    loops.AddOuterLoopCurve(circle(10.0, 0.0).get());
    loops.AddInnerLoopCurve(circle(9.0, -1.0).get());
    std::unique_ptr<CNurbsSurf> s(cone.BoundToLoops(loops));
    ASSERT_TRUE(s);
    // The two circles together span 1 in z, so the margin is 0.1 on each side. The outer circle
    // alone has no height and would give no margin at all.
    EXPECT_NEAR(s->PointAt(0.0, VStart(*s)).z, -1.1, 1e-9);
    EXPECT_NEAR(s->PointAt(0.0, VEnd(*s)).z, 0.1, 1e-9);
    s->GenTrirep(CTridesign(0.01, 1000.0, 0.5, 1, TridesignFullMask));
    CTrirep* mesh = s->GetTrirep();
    ASSERT_NE(mesh, nullptr);
    mesh->EvaluateVertices();
    double area = 0.0;
    for (const CTripel& t : mesh->triangles)
        if (t.kept) {
            const CVertex& a = mesh->vertices[static_cast<std::size_t>(t.vertexIndex[0])];
            const CVertex& b = mesh->vertices[static_cast<std::size_t>(t.vertexIndex[1])];
            const CVertex& c = mesh->vertices[static_cast<std::size_t>(t.vertexIndex[2])];
            area += 0.5 * Cross(b - a, c - a).Length();
        }
    // Side area of a cone frustum: pi times the sum of the radii times the slant height, here the
    // root of 2, about 84.4 in all. The untrimmed surface with its margins has 1.2 times the slant
    // and would be 20 percent too large, far outside the 1 percent allowed for the facets.
    const double band = kPi * (10.0 + 9.0) * std::sqrt(2.0);
    EXPECT_NEAR(area, band, 0.01 * band);
}

TEST(SurfaceBuilders, PlaneBoundOnAllFourSides)
{
    CNurbsSurf plane(CVertex(0, 0, 0), CVertex(100, 0, 0), CVertex(0, 100, 0), CVertex(100, 100, 0), "plane");
    FaceLoops loops;
    AddPolygon(loops, {CVertex(10, 30, 0), CVertex(20, 30, 0), CVertex(20, 35, 0), CVertex(10, 35, 0)});
    // This call changes the plane itself instead of returning a new surface. The directions have
    // lengths 2 and 3, which must not scale the result.
    plane.BoundPlaneToLoops(loops, CVektor(2, 0, 0), CVektor(0, 3, 0));
    // The loop measures 10 by 5, so the margins are 1 and 0.5: from (9, 29.5) to (21, 35.5). The
    // parameters still run from 0 to 1 on the smaller plane.
    EXPECT_NEAR(Distance(plane.PointAt(0, 0), CVertex(9, 29.5, 0)), 0.0, 1e-9);
    EXPECT_NEAR(Distance(plane.PointAt(1, 1), CVertex(21, 35.5, 0)), 0.0, 1e-9);
}

TEST(SurfaceBuilders, ModelSpaceLoopsTrimTheBoundedSurface)
{
    CNurbsSurf plane(CVertex(0, 0, 0), CVertex(100, 0, 0), CVertex(0, 100, 0), CVertex(100, 100, 0), "plane");
    FaceLoops loops;
    AddPolygon(loops, {CVertex(10, 30, 0), CVertex(20, 30, 0), CVertex(20, 35, 0), CVertex(10, 35, 0)},
               CURVES_IN_MODEL);
    loops.trimState = 8;
    plane.BoundPlaneToLoops(loops, kAxisX, kAxisY);
    ASSERT_TRUE(plane.trimLoops);
    ASSERT_GE(plane.trimLoops->GetSize(), 1);
    // The stored loop is in (u, v) of the bounded plane. Mapped back it must lie within 0.01 of
    // the drawn rectangle, which is tighter than the margins, so a loop along the plane's own
    // border would fail.
    for (const CVertex& uv : (*plane.trimLoops)[0]) {
        const CVertex p = plane.PointAt(uv.x, uv.y);
        EXPECT_TRUE(p.x > 9.99 && p.x < 20.01 && p.y > 29.99 && p.y < 35.01) << p.x << " " << p.y;
    }
}

TEST(SurfaceBuilders, RevolutionAndExtrusionByCurveKind)
{
    const RevolutionAxis axis{kOrigin, kAxisZ, 0.0, 2 * kPi, 1};
    std::unique_ptr<CCseg> line(CCseg::FromLine(CVertex(5, 0, 0), CVertex(5, 0, 3)));
    const std::unique_ptr<CCnurb> nurbs(CCnurb::FromTwoPoints(CVertex(5, 0, 0), CVertex(5, 0, 3)));
    const CCircle circle(CVertex(20, 0, 0), 2.0, 0.0, 2 * kPi);
    const CGeoVertex point(CVertex(1, 2, 3));

    // The casts give the braced list one common element type.
    for (const CGeo* curve : {static_cast<const CGeo*>(nurbs.get()), static_cast<const CGeo*>(&circle)}) {
        std::unique_ptr<CSurface> s(CGeo::MakeRevolutionSurf(curve, axis, "rev"));
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->IsNurbsSurf());
        EXPECT_EQ(s->GetName(), "rev");
        const CVertex p = s->PointAt(1.0, 0.5 * (VStart(*s) + VEnd(*s)));
        // The line revolves at radius 5 and the circle about (20, 0, 0) stays between 18 and 22,
        // so one lower bound serves both.
        EXPECT_GT(std::hypot(p.x, p.y), 4.9);
    }
    // A point is no curve to revolve, and it ends in null just like a missing curve.
    EXPECT_EQ(CGeo::MakeRevolutionSurf(&point, axis, "rev"), nullptr);
    EXPECT_EQ(CGeo::MakeRevolutionSurf(nullptr, axis, "rev"), nullptr);

    std::unique_ptr<CSurface> e(CGeo::MakeExtrusionSurf(nurbs.get(), CVektor(0, 7, 0), "ext"));
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->IsNurbsSurf());
    // The far corner is the end of the line moved by the extrusion vector: (5, 0, 3) + (0, 7, 0).
    EXPECT_NEAR(Distance(e->PointAt(e->GetParamRange().xmax, VEnd(*e)), CVertex(5, 7, 3)), 0.0, 1e-12);
    // A circle can be revolved but not extruded by this call.
    EXPECT_EQ(CGeo::MakeExtrusionSurf(&circle, CVektor(0, 7, 0), "ext"), nullptr);
}

TEST(SurfaceBuilders, ChainsAndLinesBecomeBezierSurfaces)
{
    const RevolutionAxis axis{kOrigin, kAxisZ, 0.0, kPi, 1};
    std::unique_ptr<CCseg> line(CCseg::FromLine(CVertex(5, 0, 0), CVertex(5, 0, 3)));
    std::unique_ptr<CCseg> other(CCseg::FromLine(CVertex(8, 1, 0), CVertex(8, 1, 3)));
    const std::unique_ptr<CCnurb> nurbs(CCnurb::FromTwoPoints(CVertex(8, 1, 0), CVertex(8, 1, 3)));

    // The class of the result follows the curve: a CCseg gives a Bezier surface where the CCnurb
    // with the same shape gave a NURBS surface.
    std::unique_ptr<CSurface> rev(CGeo::MakeRevolutionSurf(line.get(), axis, "rev"));
    ASSERT_TRUE(rev);
    EXPECT_TRUE(rev->IsBezSurf());
    std::unique_ptr<CSurface> ext(CGeo::MakeExtrusionSurf(line.get(), CVektor(0, 7, 0), "ext"));
    ASSERT_TRUE(ext);
    EXPECT_TRUE(ext->IsBezSurf());
    EXPECT_NEAR(Distance(ext->PointAt(ext->GetParamRange().xmax, VEnd(*ext)), CVertex(5, 7, 3)), 0.0, 1e-12);

    std::unique_ptr<CSurface> ruled(MakeRuledSurf(line.get(), other.get(), "ruled"));
    ASSERT_TRUE(ruled);
    EXPECT_TRUE(ruled->IsBezSurf());
    std::unique_ptr<CSurface> mixed(MakeRuledSurf(line.get(), nurbs.get(), "ruled"));
    ASSERT_TRUE(mixed);
    // One CCnurb partner is enough to turn the ruled surface into a NURBS surface; two chains stay
    // Bezier.
    EXPECT_TRUE(mixed->IsNurbsSurf());
    EXPECT_EQ(MakeRuledSurf(line.get(), nullptr, "ruled"), nullptr);
    EXPECT_NEAR(Distance(line->GetEndPoint(), CVertex(5, 0, 3)), 0.0, 0.0);  // inputs untouched
}

TEST(SurfaceBuilders, TransitionJoinsTwoBodiesAlongV)
{
    const CBezSurf a(CVertex(0, 0, 0), CVektor(10, 0, 0), CVektor(0, 5, 0), "a");
    // a ends at y = 5 and b starts at y = 8, so the join has a gap of 3 to fill.
    const CBezSurf b(CVertex(0, 8, 0), CVektor(10, 0, 0), CVektor(0, 5, 0), "b");
    std::unique_ptr<CBezSurf> joined(JoinBezSurfsWithTransition(a, b));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->nu, 1);
    // The three patches along v are a, the transition and b. Each takes one unit of v, so (1, 3)
    // is the far corner of b, at y = 13.
    EXPECT_EQ(joined->nv, 3);
    EXPECT_NEAR(Distance(joined->PointAt(0, 0), CVertex(0, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(Distance(joined->PointAt(1, 3), CVertex(10, 13, 0)), 0.0, 1e-9);
    EXPECT_EQ(b.nv, 1);
}
