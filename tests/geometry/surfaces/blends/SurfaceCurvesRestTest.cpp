// Silhouettes seen along z and plane-section contours of Bezier surfaces,
// checked against bodies whose answers are known in closed form.

#include "geometry/core/CVertexArray.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/SurfaceSectionLines.h"

#include "BlendTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace {

// nu x nv bicubic patches over [0, nu] x [0, nv] of a surface that is at
// most linear in u and at most cubic in v: each control column of a patch is
// the Hermite form of f along v, so the surface equals f exactly.
std::unique_ptr<CBezSurf> CubicInV(int nu, int nv, const std::function<CVertex(double, double)>& f,
                                   const std::function<CVektor(double, double)>& fv)
{
    const std::uint32_t C = std::uint32_t(3 * nu + 1), R = std::uint32_t(3 * nv + 1);
    CMatrix2D<CVertex> net(C, R);
    for (std::uint32_t c = 0; c < C; ++c) {
        const double u = c / 3.0;
        for (int j = 0; j < nv; ++j) {
            const std::uint32_t r = std::uint32_t(3 * j);
            net(c, r) = f(u, j);
            net(c, r + 1) = f(u, j) + fv(u, j) * (1.0 / 3.0);
            net(c, r + 2) = f(u, j + 1) - fv(u, j + 1) * (1.0 / 3.0);
            net(c, r + 3) = f(u, j + 1);
        }
    }
    return std::make_unique<CBezSurf>(net, COrder(std::size_t(nu), 3), COrder(std::size_t(nv), 3), nullptr, "Body");
}

// y = v - g(u) v^3 / 3 and z = -v: the normal is (., 1, 1 - g v^2), so the
// silhouette seen along z lies at v = 1 / sqrt(g(u)).
std::unique_ptr<CBezSurf> Overhang(double g0, double g1)
{
    const auto g = [=](double u) { return g0 + (g1 - g0) * u / 2.0; };
    return CubicInV(
        2, 2, [=](double u, double v) { return CVertex(u, v - g(u) * v * v * v / 3.0, -v); },
        [=](double u, double v) { return CVektor(0.0, 1.0 - g(u) * v * v, -1.0); });
}

// Cubic quarter-circle arcs: the cylinder of radius R around the x axis
// over x in [0, length], round the circle from the top in 4 patches along u
// (roundAlongU) or along v; the other parameter runs along x. The normal
// points outward either way.
std::unique_ptr<CBezSurf> Cylinder(double R, double length, bool roundAlongU)
{
    const double k = 4.0 / 3.0 * (std::numbers::sqrt2 - 1.0);
    // Seen from +x: turning towards -y when u runs round, towards +y when v does.
    const double turn = roundAlongU ? 1.0 : -1.0;
    CVertex ring[13];
    for (int q = 0; q < 4; ++q) {
        const double a0 = std::numbers::pi / 2 + turn * q * std::numbers::pi / 2;
        const double a1 = a0 + turn * std::numbers::pi / 2;
        const CVertex p0(0, std::cos(a0), std::sin(a0)), p3(0, std::cos(a1), std::sin(a1));
        const CVertex t0 = CVertex(0, -std::sin(a0), std::cos(a0)) * turn;
        const CVertex t3 = CVertex(0, -std::sin(a1), std::cos(a1)) * turn;
        ring[3 * q] = p0 * R;
        ring[3 * q + 1] = (p0 + t0 * k) * R;
        ring[3 * q + 2] = (p3 - t3 * k) * R;
        ring[3 * q + 3] = p3 * R;
    }
    const std::uint32_t C = roundAlongU ? 13 : 4, Rows = roundAlongU ? 4 : 13;
    CMatrix2D<CVertex> net(C, Rows);
    for (std::uint32_t r = 0; r < Rows; ++r)
        for (std::uint32_t c = 0; c < C; ++c)
            net(c, r) = roundAlongU ? ring[c] + CVertex(length * r / 3.0, 0, 0) : ring[r] + CVertex(length * c / 3.0, 0, 0);
    return std::make_unique<CBezSurf>(net, roundAlongU ? COrder(4, 3) : COrder(1, 3), roundAlongU ? COrder(1, 3) : COrder(4, 3),
                                      nullptr, "Cylinder");
}

TEST(SurfaceSilhouette, ParamConvergesToTheClosedForm)
{
    // Silhouette inside the first span, inside the last span (the last v
    // boundary must be tried) and on the interior knot line.
    struct Case {
        double g;
        double v;
    };
    for (const Case c : {Case{1.0 / (0.6 * 0.6), 0.6}, Case{1.0 / (1.4 * 1.4), 1.4}, Case{1.0, 1.0}}) {
        const auto s = Overhang(c.g, c.g);
        for (double u : {0.0, 0.7, 2.0}) {
            const CVertex p = s->SilhouetteParamAt(u);
            EXPECT_EQ(p.x, u);
            EXPECT_EQ(p.z, 0.0);
            EXPECT_NEAR(p.y, c.v, 1e-6) << c.v << " at u " << u;
        }
    }
    // Facing up everywhere: the silhouette is the v end of the surface.
    const auto up = blendtest::Floor(2, 3);
    EXPECT_NEAR(up->SilhouetteParamAt(0.5).y, 3.0, 1e-6);
}

TEST(SurfaceSilhouette, CylinderSideLine)
{
    // Cylinder around the x axis with v running round it from the top
    // (v = 0) over 4 quarter arcs: the side line where the normal turns
    // down is the knot line v = 1.
    const double R = 2.0;
    const auto s = Cylinder(R, 5.0, false);
    ASSERT_EQ(s->nv, 4);
    for (double u : {0.0, 0.4, 1.0}) {
        const CVertex p = s->SilhouetteParamAt(u);
        EXPECT_NEAR(p.y, 1.0, 1e-6) << u;
        EXPECT_NEAR(std::fabs(s->PointAt(p.x, p.y).y), R, 1e-5);
    }
}

TEST(SurfaceSilhouette, CurveFollowsTheVaryingSilhouette)
{
    // g from 1/1.6^2 to 1/1.2^2: the silhouette wanders across v with u.
    const double g0 = 1.0 / (1.6 * 1.6), g1 = 1.0 / (1.2 * 1.2);
    const auto s = Overhang(g0, g1);
    const std::unique_ptr<CCseg> curve(s->SilhouetteCurve());
    ASSERT_NE(curve, nullptr);
    const auto exact = [&](double u) { return s->PointAt(u, 1.0 / std::sqrt(g0 + (g1 - g0) * u / 2.0)); };
    ExpectNear(curve->GetStartPoint(), exact(0.0), 1e-5);
    ExpectNear(curve->GetEndPoint(), exact(2.0), 1e-5);
    // Every point of the curve lies near the true silhouette line.
    const double t0 = curve->GetStartParam(), t1 = curve->GetEndParam();
    for (int i = 0; i <= 40; ++i) {
        const CVertex q = curve->PointAt(t0 + (t1 - t0) * i / 40.0);
        double best = 1e9;
        for (int j = 0; j <= 400; ++j) best = std::min(best, Distance(q, exact(2.0 * j / 400.0)));
        EXPECT_LT(best, 0.02) << i;
    }
}

TEST(BezSurfPlaneSection, CylinderSectionLiesOnTheCircle)
{
    const double R = 2.0;
    auto s = Cylinder(R, 5.0, true);
    const CPlane plane(CVertex(1.7, 0, 0), CVektor(1, 0, 0));
    const std::unique_ptr<CVertexArray> chain(s->PlaneSectionNearestChain(plane, CVertex(1.0, 0.3, 0)));
    ASSERT_NE(chain, nullptr);
    ASSERT_GE(chain->GetSize(), 2);
    for (int i = 0; i < chain->GetSize(); ++i) {
        const CVertex& q = (*chain)[i];
        EXPECT_EQ(q.z, 0.0);
        EXPECT_NEAR(s->PointAt(q.x, q.y).x, 1.7, 1e-5) << i;
    }
    EXPECT_GT(CutLineCacheSize(s.get()), 0);  // the cache stays filled

    const std::unique_ptr<CCseg> contour(s->PlaneSectionCseg(plane, CVertex(1.0, 0.3, 0)));
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(contour->segmentCount, 4);
    ASSERT_EQ(contour->controlPoints.elements.size(), 13u);
    for (const CVertex& q : contour->controlPoints.elements) EXPECT_NEAR(q.x, 1.7, 1e-9);
    const double t0 = contour->GetStartParam(), t1 = contour->GetEndParam();
    for (int i = 0; i <= 64; ++i) {
        const CVertex q = contour->PointAt(t0 + (t1 - t0) * i / 64.0);
        EXPECT_NEAR(std::hypot(q.y, q.z), R, 3e-4 * R) << i;
    }
    // A plane that misses the body gives nothing.
    EXPECT_EQ(s->PlaneSectionCseg(CPlane(CVertex(9, 0, 0), CVektor(1, 0, 0)), CVertex(1, 0.5, 0)), nullptr);
}

TEST(BezSurfPlaneSection, NearestOfSeveralChains)
{
    // A V-shaped trough: the plane z = 0.5 cuts it along u = 0.5 and u = 1.5.
    auto s = blendtest::Body(2, 1, [](double u, double v) { return CVertex(u, v, std::fabs(u - 1.0)); });
    const CPlane plane(CVertex(0, 0, 0.5), CVektor(0, 0, 1));
    for (const double u : {0.5, 1.5}) {
        const std::unique_ptr<CVertexArray> chain(s->PlaneSectionNearestChain(plane, CVertex(u + 0.1, 0.5, 0)));
        ASSERT_NE(chain, nullptr);
        for (int i = 0; i < chain->GetSize(); ++i) EXPECT_NEAR((*chain)[i].x, u, 1e-6) << i;
    }
}

TEST(BezSurfPlaneSection, ExtrudedProfileFourPatches)
{
    // One row of 4 cubic patches: a curved profile in (y, z) along u,
    // extruded along x over v (13 control points, on-curve ones in the plane).
    auto s = blendtest::Body(4, 1, [](double u, double v) { return CVertex(3.0 * v, u, 0.3 * u * (4.0 - u)); });
    const CPlane plane(CVertex(2.2, 0, 0), CVektor(1, 0, 0));
    const std::unique_ptr<CCseg> contour(s->PlaneSectionCseg(plane, CVertex(2, 0.5, 0)));
    ASSERT_NE(contour, nullptr);
    ASSERT_EQ(contour->controlPoints.elements.size(), 13u);
    for (int o = 0; o <= 4; ++o)
        ExpectNear(contour->controlPoints.elements[std::size_t(3 * o)], s->PointAt(o, 2.2 / 3.0), 1e-6);
    for (int i = 0; i <= 20; ++i) {
        const CVertex q = contour->PointAt(contour->GetStartParam() + (contour->GetEndParam() - contour->GetStartParam()) * i / 20.0);
        EXPECT_NEAR(q.x, 2.2, 1e-9);
        // The profile is the same in every plane x = const, and y = u.
        ExpectNear(q, s->PointAt(q.y, 2.2 / 3.0), 1e-9);
    }
}

}  // namespace
