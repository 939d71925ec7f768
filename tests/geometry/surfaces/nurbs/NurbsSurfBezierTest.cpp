// Bezier forms of NURBS surfaces both ways, the curve between two parameter
// points, surfaces from trimmed B-spline data and copies through the entity
// base.

#include "NurbsSurfTestUtil.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/COrder.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/FaceLoops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace nurbssurftest;

namespace {

COrder Degrees(std::initializer_list<int> d)
{
    COrder o;
    for (int x : d) o.orders.push_back(static_cast<std::uint8_t>(x));
    return o;
}

CMatrix2D<CVertex> Net(std::uint32_t C, std::uint32_t R)
{
    CMatrix2D<CVertex> net(C, R);
    for (std::uint32_t r = 0; r < R; ++r)
        for (std::uint32_t c = 0; c < C; ++c) net(c, r) = Wavy(int(c), int(r));
    return net;
}

std::unique_ptr<CBezSurf> AsBezSurf(CGeo* g)
{
    auto* b = dynamic_cast<CBezSurf*>(g);
    EXPECT_NE(b, nullptr);
    if (!b) delete g;
    return std::unique_ptr<CBezSurf>(b);
}

// Every sample of a agrees with b at the same parameters.
void ExpectSameSurface(const CSurface& a, const CSurface& b, double tol)
{
    for (const CVertex& uv : Samples(a, 9)) ExpectNear(a.PointAt(uv.x, uv.y), b.PointAt(uv.x, uv.y), tol);
}

} // namespace

TEST(NurbsSurfFromBezier, CubicPatchesGiveTripleInteriorKnots)
{
    // 2 x 3 cubic patches on span boundaries 0, 1, 2 and 0, 0.5, 2, 3.
    CKnots bu, bv;
    bu.spans = 2;
    bu.count = 3;
    bv.uniform = false;
    bv.values = {0, 0.5, 2, 3};
    bv.spans = 3;
    bv.count = 4;
    CVertexMatrix loops{CVertexArray{{0.2, 0.2, 0}, {1.8, 0.2, 0}, {1.8, 2.8, 0}, {0.2, 2.8, 0}, {0.2, 0.2, 0}}};
    CBezSurf bez(Net(7, 10), Degrees({3, 3}), Degrees({3, 3, 3}), bu, bv, &loops, "B");
    bez.SetColor(0x00123456u);

    const CNurbsSurf s(bez);
    EXPECT_EQ(s.orderU, 4);
    EXPECT_EQ(s.orderV, 4);
    EXPECT_EQ(s.GetNetColumns(), 7);
    EXPECT_EQ(s.GetNetRows(), 10);
    EXPECT_EQ(s.nu, 4);
    EXPECT_EQ(s.nv, 7);
    EXPECT_FALSE(s.rational);
    EXPECT_EQ(s.name, "B");
    EXPECT_EQ(s.GetColor(), 0x00123456u);
    EXPECT_EQ(s.knotsV.GetValues(), (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(s.knotsU.Multiplicity(1.0), 3);
    ASSERT_TRUE(s.trimLoops);
    ASSERT_EQ(s.trimLoops->GetSize(), 1);
    ASSERT_EQ((*s.trimLoops)[0].GetSize(), (*bez.trimLoops)[0].GetSize());
    for (int k = 0; k < (*s.trimLoops)[0].GetSize(); ++k) ExpectNear((*s.trimLoops)[0][k], (*bez.trimLoops)[0][k], 0.0);
    ExpectSameSurface(s, bez, 1e-12);
}

TEST(NurbsSurfFromBezier, MixedDegreesAndTheInstalledConverter)
{
    // Linear and cubic patch columns: the conversion raises the linear ones.
    const CBezSurf bez(Net(5, 3), Degrees({1, 3}), Degrees({2}), nullptr, "M");
    const std::unique_ptr<CGeo> g(bez.ToNurbs());
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->IsNurbsSurf());
    const auto& s = static_cast<const CNurbsSurf&>(*g);
    EXPECT_EQ(s.orderU, 4);
    EXPECT_EQ(s.orderV, 3);
    ExpectSameSurface(s, bez, 1e-12);

    // An empty Bezier surface gives an empty NURBS surface, not a crash.
    const CNurbsSurf empty{CBezSurf()};
    EXPECT_EQ(empty.orderU, 0);
    EXPECT_TRUE(empty.controlPoints.IsEmpty());
}

TEST(NurbsSurfToBezier, PolynomialSurfacesConvertExactly)
{
    // Non-uniform interior knots; an unclamped u vector whose domain is only
    // part of its knots; a single-knot B-spline of order 2 x 2.
    const CNurbsSurf cases[] = {
        CubicQuadratic(false),
        MakeSurf(3, 3, Knots(3, {-2, -1, 0, 1, 2, 3, 4, 5}), Knots(3, {0, 0, 0, 1, 2, 2, 2}), Wavy),
        MakeSurf(2, 2, Knots(2, {0, 0, 1, 1}), Knots(2, {0, 0, 1, 1}), Wavy),
    };
    for (const CNurbsSurf& s : cases) {
        const auto bez = AsBezSurf(s.ToBezier(1e-3));
        ASSERT_TRUE(bez);
        EXPECT_EQ(bez->nu, s.knotsU.CountNonEmptySpans());
        EXPECT_EQ(bez->nv, s.knotsV.CountNonEmptySpans());
        EXPECT_TRUE(bez->IsValid());
        ExpectSameSurface(s, *bez, 1e-10);
    }
    // And back: the patch surface converts to the same surface again.
    const CNurbsSurf s = CubicQuadratic(false);
    const auto bez = AsBezSurf(s.ToBezier(1e-3));
    ExpectSameSurface(CNurbsSurf(*bez), s, 1e-10);
}

TEST(NurbsSurfToBezier, RationalSurfacesAreRefinedToTheTolerance)
{
    // A quarter cylinder of radius 10: one rational quadratic span around.
    const std::unique_ptr<CCnurb> line(CCnurb::FromTwoPoints(CVertex(10, 0, 0), CVertex(10, 0, 5)));
    const CNurbsSurf s(*line, RevolutionAxis{kOrigin, kAxisZ, 0.0, std::numbers::pi / 2, 1}, "Q");
    ASSERT_TRUE(s.rational);
    const double tol = 1e-3;
    const auto bez = AsBezSurf(s.ToBezier(tol));
    ASSERT_TRUE(bez);
    EXPECT_GT(bez->nu, 1);
    EXPECT_EQ(bez->nv, 1);
    // At the knot grid of the result the patches keep within the tolerance.
    for (int i = 0; i <= bez->nu; ++i)
        for (int j = 0; j <= bez->nv; ++j) {
            const double u = bez->SpanBoundaryU(i), v = bez->SpanBoundaryV(j);
            EXPECT_LE(Distance(bez->PointAt(u, v), s.PointAt(u, v)), tol);
        }
    // Across the spans too, within a few tolerances.
    for (const CVertex& uv : Samples(s, 11))
        EXPECT_NEAR(std::hypot(bez->PointAt(uv.x, uv.y).x, bez->PointAt(uv.x, uv.y).y), 10.0, 5 * tol);

    // Strongly varying weights: five passes at most, a result all the same.
    const CNurbsSurf wild =
        MakeSurf(3, 3, Knots(3, {0, 0, 0, 1, 1, 1}), Knots(3, {0, 0, 0, 1, 1, 1}), Wavy,
                 [](int i, int j) { return i == 1 && j == 1 ? 1000.0 : 1.0; });
    const auto wildBez = AsBezSurf(wild.ToBezier(1e-12));
    ASSERT_TRUE(wildBez);
    EXPECT_LE(wildBez->nu, 32);
    EXPECT_LE(wildBez->nv, 32);
}

TEST(NurbsSurfToBezier, SphereWithPolesKeepsTheToleranceBetweenTheKnots)
{
    // A half circle from pole to pole as one rational cubic span, turned
    // about the y axis: both knots of the profile lie on poles, where the
    // weightless net meets the sphere whatever the spans round the axis.
    CMatrix2D<CVertex> points(4, 1);
    CMatrix2D<double> weights(4, 1);
    const CVertex corners[4] = {CVertex(0, -10, 0), CVertex(20, -10, 0), CVertex(20, 10, 0), CVertex(0, 10, 0)};
    for (std::uint32_t i = 0; i < 4; ++i) {
        points(i, 0) = corners[i];
        weights(i, 0) = i == 0 || i == 3 ? 1.0 : 1.0 / 3.0;
    }
    const std::unique_ptr<CCnurb> profile(CCnurb::FromControlPoints(4, points, weights, Knots(4, {0, 0, 0, 0, 1, 1, 1, 1})));
    ASSERT_TRUE(profile);
    const CNurbsSurf s(*profile, RevolutionAxis{kOrigin, kAxisY, 0.0, 2 * std::numbers::pi, 1}, "S");
    ASSERT_TRUE(s.rational);
    const double tol = 1e-3;
    const auto bez = AsBezSurf(s.ToBezier(tol));
    ASSERT_TRUE(bez);
    for (const CVertex& uv : Samples(s, 23)) {
        ExpectNear(bez->PointAt(uv.x, uv.y), s.PointAt(uv.x, uv.y), 5 * tol);
        EXPECT_NEAR(Distance(bez->PointAt(uv.x, uv.y), kOrigin), 10.0, 5 * tol);
    }
}

TEST(NurbsSurfToBezier, InconsistentDataGivesNull)
{
    CNurbsSurf s = CubicQuadratic(false);
    s.controlPoints.Resize(2, 2);
    EXPECT_EQ(s.ToBezier(1e-3), nullptr);
    EXPECT_EQ(CNurbsSurf().ToBezier(1e-3), nullptr);
}

TEST(NurbsSurfCurveBetweenUv, ChoosesLineIsoCurveOrChain)
{
    // Flat bilinear: a straight line even when both parameters differ.
    const CNurbsSurf flat(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 3, 0), CVertex(2, 3, 0), "P");
    const std::unique_ptr<CSpline> line(flat.CurveBetweenUv(CVertex(0.1, 0.2, 0), CVertex(0.9, 0.7, 0), 1e-3));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->IsNurbsCurve());
    ExpectNear(line->GetStartPoint(), CVertex(0.2, 0.6, 0), 1e-10);
    ExpectNear(line->GetEndPoint(), CVertex(1.8, 2.1, 0), 1e-10);

    const CNurbsSurf s = CubicQuadratic(true);
    // Equal v within 1e-6: the exact iso curve along u.
    const CVertex a(0.2, 2.0, 0), b(1.7, 2.0 + 5e-7, 0);
    const std::unique_ptr<CSpline> iso(s.CurveBetweenUv(a, b, 1e-3));
    ASSERT_NE(iso, nullptr);
    EXPECT_TRUE(iso->IsNurbsCurve());
    ExpectNear(iso->GetStartPoint(), s.PointAt(a.x, a.y + 2.5e-7), 1e-9);
    // Equal u: along v, reversed when v falls.
    const std::unique_ptr<CSpline> down(s.CurveBetweenUv(CVertex(1.0, 3.5, 0), CVertex(1.0, 1.2, 0), 1e-3));
    ASSERT_NE(down, nullptr);
    ExpectNear(down->GetStartPoint(), s.PointAt(1.0, 3.5), 1e-9);
    ExpectNear(down->GetEndPoint(), s.PointAt(1.0, 1.2), 1e-9);
    // Both differ: a segment chain from point to point.
    const std::unique_ptr<CSpline> chain(s.CurveBetweenUv(CVertex(0.2, 1.2, 0), CVertex(1.8, 3.6, 0), 1e-3));
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->IsCseg());
    ExpectNear(chain->GetStartPoint(), s.PointAt(0.2, 1.2), 1e-6);
    ExpectNear(chain->GetEndPoint(), s.PointAt(1.8, 3.6), 1e-6);
}

TEST(NurbsSurfClone, ACloneIsAnIndependentNurbsSurface)
{
    CNurbsSurf s = CubicQuadratic(true);
    s.name = "N";
    const std::unique_ptr<CGeo> c(s.Clone());
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsNurbsSurf());
    EXPECT_NE(c->GetUID(), s.GetUID());
    const auto& copy = static_cast<const CNurbsSurf&>(*c);
    EXPECT_EQ(copy.name, "N");
    EXPECT_EQ(copy.weights.elements, s.weights.elements);
    ExpectSameSurface(copy, s, 0.0);
}

TEST(NurbsSurfFromBSplineData, TrimsByTheCurveSpaceOfTheLoops)
{
    // A flat quadratic net over [0, 4] x [0, 3] in the plane z = 0: x = u, y = v.
    const CKnots ku = Knots(3, {0, 0, 0, 1, 2, 4, 4, 4}), kv = Knots(3, {0, 0, 0, 3, 3, 3});
    const CNurbsSurf flat = MakeSurf(3, 3, ku, kv, [](int, int) { return kOrigin; });
    CMatrix2D<CVertex> net(std::uint32_t(flat.GetNetColumns()), std::uint32_t(flat.GetNetRows()));
    // Greville abscissae make the parameterisation the identity.
    const double gu[] = {0, 0.5, 1.5, 3, 4}, gv[] = {0, 1.5, 3};
    for (std::uint32_t j = 0; j < net.GetRows(); ++j)
        for (std::uint32_t i = 0; i < net.GetColumns(); ++i) net(i, j) = CVertex(gu[i], gv[j], 0);

    // One closed chain, as the readers deliver a parameter-space loop.
    auto square = [](FaceLoops& loops, double a, double b) {
        const CVertexArray p{{a, a, 0}, {b, a, 0}, {b, b, 0}, {a, b, 0}, {a, a, 0}};
        const std::unique_ptr<CCseg> chain(CCseg::FromPolyline(p));
        loops.AddOuterLoopCurve(chain.get());
    };
    for (const std::int32_t space : {CURVES_IN_UV, CURVES_IN_MODEL, CURVES_UNDECIDED}) {
        FaceLoops loops;
        square(loops, 0.5, 2.5);
        loops.curveSpace = space;
        loops.trimState = TRIM_TRIMMED;
        const CNurbsSurf s(3, 3, ku, kv, net, loops, "D");
        EXPECT_EQ(s.name, "D");
        EXPECT_EQ(s.nu, 3);
        EXPECT_EQ(s.nv, 1);
        EXPECT_FALSE(s.rational);
        ExpectNear(s.PointAt(1.7, 2.2), CVertex(1.7, 2.2, 0), 1e-12);
        if (space == CURVES_UNDECIDED) {
            EXPECT_FALSE(s.trimLoops);
            continue;
        }
        ASSERT_TRUE(s.trimLoops) << space;
        EXPECT_EQ(s.ClassifyTrimLoops(), TRIM_TRIMMED);
        const BoundingBox box = s.trimLoops->GetBoundingBox();
        EXPECT_NEAR(box.xmin, 0.5, 1e-6);
        EXPECT_NEAR(box.ymax, 2.5, 1e-6);
    }

    // A net too small for the orders and knots stays untrimmed and inert.
    FaceLoops loops;
    square(loops, 0.5, 2.5);
    loops.curveSpace = CURVES_IN_MODEL;
    const CNurbsSurf bad(3, 3, ku, kv, CMatrix2D<CVertex>(2, 2), loops, "X");
    EXPECT_FALSE(bad.trimLoops);
    ExpectNear(bad.PointAt(1, 1), kOrigin, 0.0);
}
