// Planar surface: closed-form evaluation, boundaries and trimming, direction
// changes, conversions and copies.

#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCircle.h"
#include "geometry/mesh/MeshServices.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "geometry/surfaces/FaceLoops.h"
#include "geometry/surfaces/SectionParams.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace {

// Closed chain of straight edges through the corners, as one group.
std::unique_ptr<CGroupArray> Polygon(std::initializer_list<CVertex> corners)
{
    auto g = std::make_unique<CGroupArray>("loop");
    const std::vector<CVertex> p(corners);
    // The modulo joins the last corner back to the first, so four corners give the edges 0-1, 1-2,
    // 2-3 and 3-0 and callers need not repeat the start.
    for (std::size_t i = 0; i < p.size(); ++i) g->Add(new CEdge(p[i], p[(i + 1) % p.size()]));
    return g;
}

// Corners run counter-clockwise seen from +z. A z other than 0 lifts the whole loop off the xy
// plane, which the projection test relies on.
std::unique_ptr<CGroupArray> Square(double a, double b, double z = 0.0)
{
    return Polygon({CVertex(a, a, z), CVertex(b, a, z), CVertex(b, b, z), CVertex(a, b, z)});
}

// Samples of the parameter rectangle of a surface.
std::vector<CVertex> Samples(const CSurface& s)
{
    // The grid spans the surface's own range with both ends included. For knots [2, 5] in u it
    // samples 2, 2.75, 3.5, 4.25 and 5, so a surface that assumed the unit range would show up.
    const BoundingRect r = s.GetParamRange();
    std::vector<CVertex> out;
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i)
            out.emplace_back(r.xmin + (r.xmax - r.xmin) * i / 4, r.ymin + (r.ymax - r.ymin) * j / 4, 0.0);
    return out;
}

// Samples come from the range of a and go unchanged to b, so b must have the same parametrization,
// not just the same shape.
void ExpectSameSurface(const CSurface& a, const CSurface& b)
{
    for (const CVertex& uv : Samples(a)) ExpectNear(a.PointAt(uv.x, uv.y), b.PointAt(uv.x, uv.y), 1e-12);
}

// A plane with explicit knots [2, 5] in u.
CPlaneSurf ShiftedKnotsPlane()
{
    CPlaneSurf p(CVertex(1, 1, 1), CVektor(2, 0, 0), CVektor(0, 3, 0), "K");
    // The axes and the v knots stay as constructed; only the u parameter runs from 2 to 5 instead
    // of 0 to 1.
    p.knotsU.uniform = false;
    p.knotsU.values = {2, 5};
    return p;
}

} // namespace

TEST(PlaneSurf, DefaultPlaneAndTypeAnswers)
{
    const CPlaneSurf p;
    ExpectNear(p.PointAt(0.25, 0.5), CVertex(0.25, 0.5, 0), 1e-12);
    ExpectNear(p.GetMidNormal(), CVertex(0, 0, 1), 1e-12);
    // The expected mid point is the plane's origin, not the centre (0.5, 0.5, 0) of its parameter
    // square.
    ExpectNear(p.GetMidPoint(), kOrigin, 1e-12);
    EXPECT_EQ(p.nu, 1);
    EXPECT_EQ(p.nv, 1);
    EXPECT_EQ(p.GetType(), GT_PLANESURF);
    EXPECT_TRUE(p.IsType(GT_SURFACE_FAMILY));
    EXPECT_FALSE(p.IsType(GT_BEZSURF));
    EXPECT_TRUE(p.IsPlaneSurf());
    EXPECT_TRUE(p.IsPlanar());
    EXPECT_FALSE(p.rational);
    const std::unique_ptr<CObject> created(CRuntimeClass::CreateObject("CPlaneSurf"));
    // The cast gives null both when no object was created and when it has another type, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<CPlaneSurf*>(created.get()), nullptr);
}

TEST(PlaneSurf, DerivativesFollowThePointsByTheGlobalParameters)
{
    const CPlaneSurf p(kOrigin, CVektor(2, 0, 0), CVektor(0, 3, 0), "P");
    ExpectNear(p.DerivU(0.3, 0.4), CVertex(2, 0, 0), 1e-12);
    CVektor d[5];
    p.FirstDerivsAndNormal(0.3, 0.4, d);
    // The normal is the plain cross product, not a unit vector: (2, 0, 0) x (0, 3, 0) = (0, 0, 6).
    ExpectNear(d[2], CVertex(0, 0, 6), 1e-12);
    p.SecondDerivs(0.3, 0.4, d);
    // The same array is refilled with another layout: d[2] held the normal above and now holds
    // S_v. The remaining three entries are the second derivatives, which vanish on a plane.
    ExpectNear(d[0], CVertex(2, 0, 0), 1e-12);
    ExpectNear(d[2], CVertex(0, 3, 0), 1e-12);
    ExpectNear(d[1] + d[3] + d[4], kOrigin, 1e-12);
    ExpectNear(p.DerivV(0.1, 0.1, 0, 0), CVertex(0, 3, 0), 1e-12);

    // With knots [2, 5] in u, S_u is the change of the point per unit of u.
    const CPlaneSurf k = ShiftedKnotsPlane();
    // The surface is linear in u, so the difference quotient has no truncation error. Only
    // rounding divided by h remains, far below the 1e-9 allowed.
    const double h = 1e-3;
    const CVektor fd = (1.0 / h) * (k.PointAt(3.0 + h, 0.5) - k.PointAt(3.0, 0.5));
    ExpectNear(k.DerivU(3.0, 0.5), fd, 1e-9);
    ExpectNear(k.DerivU(3.0, 0.5, 0, 0), fd, 1e-9);
}

TEST(PlaneSurf, BoundariesAreProjectedAndFitTheSquare)
{
    CPlaneSurf p;
    // Outer boundary at z = 5: projected into the plane.
    p.AddBoundaryCurve(Square(3, 7, 5.0).get(), true);
    // A null curve is ignored: the count stays at the one curve added before.
    p.AddBoundaryCurve(nullptr, true);
    ASSERT_EQ(p.boundaryCurves.size(), 1u);
    // The square passed in was a temporary that is gone by now, so the plane has to hold a curve
    // of its own. Its flat z range at 0 shows that this curve, made from one at z = 5, was
    // projected.
    EXPECT_EQ(p.boundaryCurves[0]->GetBoundingBox(), BoundingBox(3, 7, 3, 7, 0, 0));
    p.BuildTrimFromBoundary();
    // The plane is refitted to the boundary's box with a margin of 1 on each side: 3 .. 7 becomes
    // 2 .. 8, hence origin 2 and axis length 6. Parameters still run over 0 .. 1, so (1, 1) lands
    // on (8, 8).
    ExpectNear(p.origin, CVertex(2, 2, 0), 1e-12);
    ExpectNear(p.axisU, CVertex(6, 0, 0), 1e-12);
    ExpectNear(p.axisV, CVertex(0, 6, 0), 1e-12);
    ExpectNear(p.PointAt(1, 1), CVertex(8, 8, 0), 1e-12);
    ASSERT_TRUE(p.trimLoops);
    EXPECT_EQ(p.ClassifyTrimLoops(), TRIM_TRIMMED);
    // The loop runs around the square's parameters 1/6 .. 5/6.
    const BoundingBox loopBox = p.trimLoops->GetBoundingBox();
    // The loop is stored in parameters of the refitted plane: (3 - 2) / 6 = 1/6 and (7 - 2) / 6 =
    // 5/6.
    EXPECT_NEAR(loopBox.xmin, 1.0 / 6, 1e-6);
    EXPECT_NEAR(loopBox.xmax, 5.0 / 6, 1e-6);

    // Trimming needs an outer boundary; without one nothing happens.
    CPlaneSurf bare;
    bare.BuildTrimFromBoundary();
    EXPECT_FALSE(bare.trimLoops);
    ExpectNear(bare.axisU, CVertex(1, 0, 0), 1e-12);
}

TEST(PlaneSurf, FaceLoopsGiveOneBoundaryPerHole)
{
    FaceLoops loops;
    loops.AddOuterLoopCurve(Square(0, 10).get());
    loops.AddInnerLoopCurve(Square(2, 3).get());
    loops.AddInnerLoopCurve(Square(6, 8).get());
    // The holes' group holds the curves of both holes as its members.
    const auto memberCount = loops.innerLoops->GetMembers().size();
    const CPlaneSurf p(kOrigin, CVektor(1, 0, 0), CVektor(0, 1, 0), loops, "F");
    EXPECT_EQ(p.name, "F");
    EXPECT_EQ(p.boundaryCurves.size(), 1 + memberCount);
    // The outer square 0 .. 10 gets the same margin of 1, which replaces the origin given to the
    // constructor.
    ExpectNear(p.origin, CVertex(-1, -1, 0), 1e-12);
    ASSERT_TRUE(p.trimLoops);
    // One loop for the outer boundary and one for each of the two holes, however many boundary
    // curves they were made from.
    EXPECT_EQ(p.trimLoops->GetSize(), 3);
    // The trim loop curve of a boundary is its NURBS form; others are null.
    const std::unique_ptr<CGeo> edge(p.TrimLoopCurve(1, 0.01));
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->IsNurbsCurve());
    // The two indices just outside the valid range, -1 and the count itself, give null instead of
    // reading past the curves.
    EXPECT_EQ(p.TrimLoopCurve(-1, 0.01), nullptr);
    EXPECT_EQ(p.TrimLoopCurve(int(p.boundaryCurves.size()), 0.01), nullptr);
}

// A plane face is cut like any other face: the material of a plane lies
// between its loops, so a face with a hole gives one piece beside the hole
// and two across it.
TEST(PlaneSurf, SectionLinesCrossTheMaterialBetweenTheLoops)
{
    FaceLoops loops;
    loops.AddOuterLoopCurve(Square(0, 10).get());
    loops.AddInnerLoopCurve(Square(6, 8).get());
    CPlaneSurf p(kOrigin, CVektor(1, 0, 0), CVektor(0, 1, 0), loops, "F");
    struct Case {
        double x;
        int pieces;
        double length;
    };
    // x = 2.5 misses the hole and gives one piece of 10. x = 7 loses the hole's y range 6 .. 8 and
    // leaves 6 + 2 = 8 in two pieces. x = 12 lies outside the face.
    for (const Case c : {Case{2.5, 1, 10.0}, Case{7.0, 2, 8.0}, Case{12.0, 0, 0.0}}) {
        SectionParams params;
        params.planeCount = 1;
        params.rangeStart = -1.0;
        params.rangeEnd = 11.0;
        params.firstPlane = c.x;
        params.cutDirection = CVektor(1, 0, 0);
        params.upDirection = CVektor(0, 1, 0);
        // GenCutLines has to run first: GetCutLines only hands out what it produced. With a single
        // plane, index 0 is the one at firstPlane.
        p.GenCutLines(params);
        std::unique_ptr<CVertexMatrix> lines(p.GetCutLines(0));
        if (c.pieces == 0) {
            // No matrix and an empty matrix both count as no section.
            EXPECT_TRUE(!lines || lines->IsEmpty()) << c.x;
            continue;
        }
        ASSERT_NE(lines, nullptr) << c.x;
        EXPECT_EQ(lines->GetSize(), c.pieces) << c.x;
        // Lengths are summed within each row only, so the gap across the hole between two pieces
        // is not counted.
        double length = 0.0;
        for (const CVertexArray& row : *lines)
            for (int i = 0; i < row.GetSize(); ++i) {
                EXPECT_NEAR(row[i].x, c.x, 1e-9);
                EXPECT_NEAR(row[i].z, 0.0, 1e-9);
                if (i > 0)
                    length += Distance(row[i - 1], row[i]);
            }
        EXPECT_NEAR(length, c.length, 1e-6) << c.x;
    }
}

TEST(PlaneSurf, ReversalsAndSwapKeepThePoints)
{
    CPlaneSurf p;
    CVertexMatrix loops{CVertexArray{{0.2, 0.3, 0}, {0.6, 0.3, 0}, {0.6, 0.7, 0}, {0.2, 0.3, 0}}};
    // The same matrix is given to another plane further down, which expects its original values,
    // so reversing p must change a copy held by p.
    p.SetTrimLoops(&loops);
    const CPlaneSurf before(p);
    p.ReverseU();
    // Reversing u moves the origin to the far end of the axis and negates the axis, so the point
    // at u is the one formerly at 1 - u.
    ExpectNear(p.origin, CVertex(1, 0, 0), 1e-12);
    ExpectNear(p.axisU, CVertex(-1, 0, 0), 1e-12);
    ASSERT_TRUE(p.trimLoops);
    const CVertexArray& loop = (*p.trimLoops)[0];
    // Trim loops are mirrored too: u = 0.2 becomes 0.8. The loop is closed, so its last point has
    // this value whichever way its points are ordered.
    ExpectNear(loop[loop.GetSize() - 1], CVertex(0.8, 0.3, 0), 1e-12);
    for (const CVertex& uv : Samples(p)) ExpectNear(p.PointAt(uv.x, uv.y), before.PointAt(1 - uv.x, uv.y), 1e-12);

    CPlaneSurf q;
    q.ReverseV();
    ExpectNear(q.origin, CVertex(0, 1, 0), 1e-12);
    ExpectNear(q.PointAt(0.3, 0.25), CVertex(0.3, 0.75, 0), 1e-12);

    CPlaneSurf s(kOrigin, CVektor(2, 0, 0), CVektor(0, 3, 0), "S");
    s.SetTrimLoops(&loops);
    s.SwapUV();
    // Exchanging the axes flips the normal: (0, 3, 0) x (2, 0, 0) = (0, 0, -6). Here u runs along
    // the old v axis, so (0.5, 0.25) gives y = 0.5 * 3 and x = 0.25 * 2.
    ExpectNear(s.GetMidNormal(), CVertex(0, 0, -6), 1e-12);
    // Loop points swap their coordinates but keep their order: the second point (0.6, 0.3) is
    // still second, as (0.3, 0.6).
    ExpectNear((*s.trimLoops)[0][1], CVertex(0.3, 0.6, 0), 1e-12);
    ExpectNear(s.PointAt(0.5, 0.25), CVertex(0.5, 1.5, 0), 1e-12);
}

TEST(PlaneSurf, ConversionsEvaluateLikeThePlane)
{
    CPlaneSurf p(kOrigin, CVektor(2, 0, 0), CVektor(0, 3, 0), "C");
    CVertexMatrix loops{CVertexArray{{0.2, 0.2, 0}, {0.8, 0.2, 0}, {0.8, 0.8, 0}, {0.2, 0.2, 0}}};
    p.SetTrimLoops(&loops);
    p.SetColor(0x00ABCDEFu);
    const std::unique_ptr<CGeo> n(p.ToNurbs());
    ASSERT_NE(n, nullptr);
    // The type must be confirmed before the static_cast below, which does no check itself.
    ASSERT_TRUE(n->IsNurbsSurf());
    const auto& ns = static_cast<const CNurbsSurf&>(*n);
    ExpectNear(ns.PointAt(1, 1), CVertex(2, 3, 0), 1e-12);
    EXPECT_EQ(ns.name, "C");
    ASSERT_TRUE(ns.trimLoops);
    EXPECT_EQ(ns.trimLoops->GetSize(), 1);
    ExpectSameSurface(p, ns);

    const std::unique_ptr<CGeo> b(p.ToBezier(0.01));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->IsBezSurf());
    const auto& bs = static_cast<const CBezSurf&>(*b);
    EXPECT_EQ(bs.CountPatches(), 1);
    EXPECT_TRUE(bs.trimLoops);
    ExpectSameSurface(p, bs);

    // Knots other than the unit range: both forms still evaluate like it.
    const CPlaneSurf k = ShiftedKnotsPlane();
    const std::unique_ptr<CGeo> kn(k.ToNurbs());
    const std::unique_ptr<CGeo> kb(k.ToBezier(0.01));
    // The samples run over u = 2 .. 5, so the converted surfaces must keep the knot range as well
    // as the shape.
    ExpectSameSurface(k, static_cast<const CSurface&>(*kn));
    ExpectSameSurface(k, static_cast<const CSurface&>(*kb));
}

TEST(PlaneSurf, BoxTransformAndClone)
{
    CPlaneSurf p(CVertex(1, 2, 3), CVektor(2, 0, 0), CVektor(0, 0, 4), "T");
    // Without trim loops the box covers the whole parameter square: x from 1 to 1 + 2, z from 3 to
    // 3 + 4, and y flat at 2.
    EXPECT_EQ(p.GetBoundingBox(), BoundingBox(1, 3, 2, 2, 3, 7));
    p.AddBoundaryCurve(Polygon({CVertex(1.5, 2, 4), CVertex(2.5, 2, 4), CVertex(2, 2, 5)}).get(), false);

    CTransform t;
    t.Translate(CVektor(0, 0, 10));
    // The shift runs along the rotation axis, so the two steps give the same result in either
    // order.
    t.RotateAboutAxis(CVektor(0, 0, 1), std::numbers::pi / 2);
    const CPlaneSurf before(p);
    p.Transform(t);
    for (const CVertex& uv : Samples(p)) {
        // TransformPoint changes its argument in place, hence the local copy of the point.
        CVertex q = before.PointAt(uv.x, uv.y);
        TransformPoint(q, t);
        ExpectNear(p.PointAt(uv.x, uv.y), q, 1e-12);
    }
    CVertex s = before.boundaryCurves[0]->GetBoundingBox().Min();
    ASSERT_TRUE(p.boundaryCurves[0]);
    // Boundary curves must move with the plane. The check also needs the earlier copy to own its
    // curves: if they were shared, both boxes would have moved together.
    EXPECT_NE(p.boundaryCurves[0]->GetBoundingBox().Min(), s);

    const std::unique_ptr<CGeo> c(p.Clone());
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsPlaneSurf());
    const auto& copy = static_cast<const CPlaneSurf&>(*c);
    EXPECT_NE(copy.GetUID(), p.GetUID());
    ExpectNear(copy.origin, p.origin, 1e-12);
    ASSERT_EQ(copy.boundaryCurves.size(), 1u);
    ASSERT_TRUE(copy.boundaryCurves[0]);
    // A clone is deep: a different curve object with the same box, under a new UID.
    EXPECT_NE(copy.boundaryCurves[0].get(), p.boundaryCurves[0].get());
    EXPECT_EQ(copy.boundaryCurves[0]->GetBoundingBox(), p.boundaryCurves[0]->GetBoundingBox());
}

// A face cut out of a plane ends at its loops, meshed or not: the corners of
// its parameter square lie a margin outside its outer boundary. The caps
// square to an axis are the ones whose box is flat, and a round cap's box
// grew beyond the cylinder it closed.
TEST(PlaneSurf, TrimmedFaceBoxEndsAtItsLoops)
{
    InstallMeshServices();
    struct Case {
        const char* what;
        CVertex origin;
        CVektor u, v;
        std::shared_ptr<CGeo> outer;
        BoundingBox expected;
        double inward; // how far the loops' chords may fall short of the boundary
    };
    // The diamond's edges are straight, so its loops may lose nothing but rounding. The circle of
    // radius 5 about (2, 3) is followed by chords, which stay inside it, so its box may fall up to
    // 0.1 short.
    const Case cases[] = {
        {"diamond in x = 100", CVertex(100, 0, 0), CVektor(0, 1, 0), CVektor(0, 0, 1),
         std::shared_ptr<CGeo>(
             Polygon({CVertex(100, 0, -5), CVertex(100, 5, 0), CVertex(100, 0, 5), CVertex(100, -5, 0)}).release()),
         BoundingBox(100, 100, -5, 5, -5, 5), 1e-9},
        {"circle in z = 0", kOrigin, CVektor(1, 0, 0), CVektor(0, 1, 0),
         std::make_shared<CCircle>(CVertex(2, 3, 0), 5.0), BoundingBox(-3, 7, -2, 8, 0, 0), 0.1},
    };
    for (const Case& c : cases) {
        FaceLoops loops;
        loops.AddOuterLoopCurve(c.outer.get());
        CPlaneSurf p(c.origin, c.u, c.v, loops, "cap");
        // An untrimmed plane would report the box of its whole parameter square, so the comparison
        // makes sense only once the face counts as trimmed.
        ASSERT_EQ(p.ClassifyTrimLoops(), TRIM_TRIMMED) << c.what;
        // The box is read anew on each call, so the same check serves the face before and after it
        // has a mesh.
        const auto expectWithin = [&](const char* state) {
            const BoundingBox b = p.GetBoundingBox();
            const double lo[3] = {b.xmin, b.ymin, b.zmin}, hi[3] = {b.xmax, b.ymax, b.zmax};
            const double elo[3] = {c.expected.xmin, c.expected.ymin, c.expected.zmin};
            const double ehi[3] = {c.expected.xmax, c.expected.ymax, c.expected.zmax};
            for (int k = 0; k < 3; ++k) {
                // The tolerance is one-sided: the box may not reach beyond the expected one, only
                // stay short of it by the inward amount. For the circle's xmax of 7, values from
                // 6.9 to 7 pass.
                EXPECT_GE(lo[k], elo[k] - 1e-9) << c.what << ", " << state << ", axis " << k;
                EXPECT_LE(lo[k], elo[k] + c.inward) << c.what << ", " << state << ", axis " << k;
                EXPECT_LE(hi[k], ehi[k] + 1e-9) << c.what << ", " << state << ", axis " << k;
                EXPECT_GE(hi[k], ehi[k] - c.inward) << c.what << ", " << state << ", axis " << k;
            }
        };
        expectWithin("without mesh");
        p.GenTrirep(CTridesign(0.01, 1000.0, 0.5, 1, TridesignFullMask));
        // Without a mesh the second check would only repeat the first.
        ASSERT_NE(p.GetTrirep(), nullptr) << c.what;
        expectWithin("meshed");
    }
}
