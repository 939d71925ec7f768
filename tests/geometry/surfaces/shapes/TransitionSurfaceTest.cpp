// Transition surface between two Bezier surfaces: from the v-max border of
// the first to the v-min border of the second, meeting both with matching
// cross-border directions.

#include "geometry/core/CMatrix2D.h"
#include "geometry/surfaces/CBezSurf.h"

#include "../bezsurf/BezSurfTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using bezsurf_test::Orders;

// A sheet of nu patches of u degree du, one bilinear-in-v patch row from
// y0 to y1, with height z(x, y).
template <class Height>
std::unique_ptr<CBezSurf> Sheet(int nu, int du, int dv, double y0, double y1, Height z)
{
    const std::uint32_t C = std::uint32_t(nu * du + 1), R = std::uint32_t(dv + 1);
    CMatrix2D<CVertex> net(C, R);
    for (std::uint32_t r = 0; r < R; ++r)
        for (std::uint32_t c = 0; c < C; ++c) {
            const double x = double(c) / du, y = y0 + (y1 - y0) * r / dv;
            net(c, r) = CVertex(x, y, z(x, y));
        }
    COrder ou, ov;
    ou.orders.assign(std::size_t(nu), std::uint8_t(du));
    ov.orders.assign(1, std::uint8_t(dv));
    return std::make_unique<CBezSurf>(net, ou, ov, nullptr, "S");
}

auto Flat = [](double, double) { return 0.0; };

TEST(TransitionSurface, ParallelFlatPatchesGiveAFlatStraightBridge)
{
    const auto a = Sheet(1, 1, 1, 0.0, 1.0, Flat);
    const auto b = Sheet(1, 1, 1, 2.0, 3.0, Flat);
    const CBezSurf t(*a, *b, "Intersurf2");
    ASSERT_EQ(t.nu, 1);
    ASSERT_EQ(t.nv, 1);
    EXPECT_EQ(t.GetName(), "Intersurf2");
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const CVertex p = t.PointAt(i / 4.0, j / 4.0);
            EXPECT_NEAR(p.z, 0.0, 1e-12);
        }
    for (int j = 0; j <= 4; ++j) {
        const CVertex side = t.PointAt(0.0, j / 4.0);
        EXPECT_NEAR(side.x, 0.0, 1e-12);
        EXPECT_GE(side.y, 1.0 - 1e-12);
        EXPECT_LE(side.y, 2.0 + 1e-12);
    }
    ExpectNear(t.PointAt(0.0, 0.0), CVertex(0, 1, 0), 1e-12);
    ExpectNear(t.PointAt(1.0, 1.0), CVertex(1, 2, 0), 1e-12);
    // A and B are untouched.
    ExpectNear(a->PointAt(1.0, 1.0), CVertex(1, 1, 0), 1e-12);
}

TEST(TransitionSurface, DegreesAreMatchedAndTheBordersKept)
{
    auto wave = [](double x, double y) { return 0.2 * std::sin(2.0 * x) + 0.1 * y * y; };
    const auto a = Sheet(1, 1, 2, 0.0, 1.0, wave);
    const auto b = Sheet(1, 3, 2, 2.0, 3.0, wave);
    const CBezSurf t(*a, *b, "T");
    ASSERT_EQ(t.nu, 1);
    EXPECT_EQ(t.Patch(0, 0).DegreeU(), 3);
    for (int i = 0; i <= 8; ++i) {
        const double u = i / 8.0;
        ExpectNear(t.PointAt(u, 0.0), a->PointAt(u, 1.0), 1e-12);
        ExpectNear(t.PointAt(u, 1.0), b->PointAt(u, 0.0), 1e-12);
    }
}

TEST(TransitionSurface, CrossBorderDirectionsFollowBothSurfaces)
{
    // Two bicubic sheets that rise and fall differently; at the corners the
    // bridge leaves A and enters B in their own v directions.
    auto za = [](double x, double y) { return 0.3 * y + 0.1 * x * x; };
    auto zb = [](double x, double y) { return -0.2 * (y - 2.0) + 0.1 * x; };
    const auto a = Sheet(2, 3, 3, 0.0, 1.0, za);
    const auto b = Sheet(2, 3, 3, 2.0, 3.0, zb);
    const CBezSurf t(*a, *b, "T");
    ASSERT_EQ(t.nu, 2);
    for (double u : {0.0, 1.0, 2.0}) {
        const CVektor ta = Normalized(a->DerivV(u, 1.0)), tt0 = Normalized(t.DerivV(u, 0.0));
        const CVektor tb = Normalized(b->DerivV(u, 0.0)), tt1 = Normalized(t.DerivV(u, 1.0));
        EXPECT_NEAR(Dot(ta, tt0), 1.0, 1e-9) << u;
        EXPECT_NEAR(Dot(tb, tt1), 1.0, 1e-9) << u;
    }
}

TEST(TransitionSurface, ColumnsPairByIndexAndKnotsAreUniform)
{
    const auto a2 = Sheet(2, 1, 1, 0.0, 1.0, Flat);
    const auto b3 = Sheet(3, 1, 1, 2.0, 3.0, Flat);
    const CBezSurf t(*a2, *b3, "T");
    EXPECT_EQ(t.nu, 2);
    EXPECT_EQ(t.nv, 1);
    EXPECT_TRUE(t.knotsU.uniform);
    EXPECT_DOUBLE_EQ(t.SpanBoundaryU(2), 2.0);
    EXPECT_DOUBLE_EQ(t.SpanBoundaryV(1), 1.0);
    EXPECT_TRUE(t.IsValid());
    // With fewer columns in B the bridge ends with B's last column.
    const CBezSurf s(*b3, *a2, "S");
    EXPECT_EQ(s.nu, 2);
    EXPECT_TRUE(s.IsValid());
}

}  // namespace
