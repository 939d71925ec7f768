#include "geometry/curves/CCseg.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using Chain = std::unique_ptr<CCseg>;

Chain Polyline(std::initializer_list<CVertex> pts)
{
    return Chain(CCseg::FromPolyline(CVertexArray(pts)));
}

// Reference: trapezoids along a fine polyline of the chain.
void PolylineIntegrals(const CCseg& c, double& area, double& volume)
{
    const int n = 100000;
    const double t0 = c.GetStartParam(), t1 = c.GetEndParam();
    area = volume = 0.0;
    CVertex prev = c.PointAt(t0);
    for (int i = 1; i <= n; ++i) {
        const CVertex q = c.PointAt(t0 + (t1 - t0) * i / n);
        area += (q.x - prev.x) * (q.y + prev.y) * 0.5;
        volume += kPi * (q.x - prev.x) * (prev.y * prev.y + prev.y * q.y + q.y * q.y) / 3.0;
        prev = q;
    }
}

} // namespace

TEST(CsegIntegrals, StraightChains)
{
    const Chain line = Polyline({{0, 1, 0}, {2, 3, 0}});
    EXPECT_DOUBLE_EQ(line->AreaIntegral(), 4.0);
    EXPECT_DOUBLE_EQ(line->VolumeIntegral(), 26 * kPi / 3);
    const Chain back = Polyline({{2, 3, 0}, {0, 1, 0}});
    EXPECT_DOUBLE_EQ(back->AreaIntegral(), -4.0);
    EXPECT_DOUBLE_EQ(back->VolumeIntegral(), -26 * kPi / 3);

    const Chain square = Polyline({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}});
    EXPECT_DOUBLE_EQ(square->AreaIntegral(), 1.0);
    square->Reverse();
    EXPECT_DOUBLE_EQ(square->AreaIntegral(), -1.0);

    // A rectangle revolved about x: the ring between radii 2 and 7.
    const Chain rect(CCseg::FromRectangle(1, 4, 2, 7));
    EXPECT_DOUBLE_EQ(rect->AreaIntegral(), 15.0);
    EXPECT_NEAR(rect->VolumeIntegral(), kPi * (49.0 - 4.0) * 3.0, 1e-11);
    EXPECT_DOUBLE_EQ(rect->AreaIntegral(0, 4), 15.0);
}

// Circles of cubic pieces: exact integrals of the cubic curve (against a
// fine polyline) and close to the true circle (cubic error ~2.7e-4 R).
TEST(CsegIntegrals, CirclesOfCubicPieces)
{
    for (double sense : {-1.0, 1.0}) {
        const CCircle circle({3, 20, 0}, sense * 5.0);
        const Chain c(CCseg::FromCircle(circle));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->segmentCount, 4);
        double area = 0.0, volume = 0.0;
        PolylineIntegrals(*c, area, volume);
        EXPECT_NEAR(c->AreaIntegral(), area, 1e-7);
        EXPECT_NEAR(c->VolumeIntegral(), volume, 1e-5);
        EXPECT_NEAR(c->AreaIntegral(), -sense * 25 * kPi, 25 * kPi * 1e-3);
        EXPECT_NEAR(c->VolumeIntegral(), -sense * 2 * kPi * kPi * 20 * 25, 2 * kPi * kPi * 20 * 25 * 1e-3);
        EXPECT_NEAR(c->AreaIntegral(), circle.AreaIntegral(), 25 * kPi * 1e-3);
    }
    // The upper half of a centred circle from left to right sweeps the ball.
    const Chain half(CCseg::FromArc(kPi, 0.0, 10.0));
    EXPECT_NEAR(half->VolumeIntegral(), 4.0 / 3.0 * kPi * 1000.0, 4.0 / 3.0 * kPi * 1000.0 * 1e-3);
    EXPECT_NEAR(half->AreaIntegral(), 50 * kPi, 50 * kPi * 1e-3);
}

TEST(CsegIntegrals, PiecesByParameter)
{
    const Chain c(CCseg::FromCircle(CCircle({1, 12, 0}, {5, 12, 0}, {-3, 12, 0}, -4)));
    ASSERT_TRUE(c);
    const double t0 = c->GetStartParam(), t1 = c->GetEndParam();
    EXPECT_NEAR(c->AreaIntegral(t0, t1), c->AreaIntegral(), 1e-11);
    EXPECT_NEAR(c->VolumeIntegral(t0, t1), c->VolumeIntegral(), 1e-9);
    for (double a : {0.1, 0.7}) {
        for (double b : {1.0, 1.9, 2.6}) {
            const double m = 0.5 * (a + b);
            EXPECT_NEAR(c->AreaIntegral(a, m) + c->AreaIntegral(m, b), c->AreaIntegral(a, b), 1e-10);
            EXPECT_NEAR(c->VolumeIntegral(a, m) + c->VolumeIntegral(m, b), c->VolumeIntegral(a, b), 1e-8);
            EXPECT_DOUBLE_EQ(c->VolumeIntegral(b, a), c->VolumeIntegral(a, b));
            // Reversed bounds integrate backwards, also across segments.
            EXPECT_DOUBLE_EQ(c->AreaIntegral(b, a), -c->AreaIntegral(a, b));
        }
    }
    EXPECT_DOUBLE_EQ(c->SegmentVolumePart(0, 0.0000001, 0.9999995), c->SegmentVolume(0));
    const double most = c->SegmentVolumePart(0, 0.0, 0.9999);
    EXPECT_NE(most, c->SegmentVolume(0));
    EXPECT_NEAR(most, c->SegmentVolume(0), std::fabs(c->SegmentVolume(0)) * 1e-3);
    EXPECT_EQ(c->SegmentVolume(7), 0.0);
    EXPECT_EQ(c->SegmentArea(-1, 0, 1), 0.0);
    EXPECT_EQ(c->SegmentVolumePart(0, 0.6, 0.4), 0.0);
}

// The parameter up to which a profile (the upper half disc from left to
// right) reaches several volumes.
TEST(CsegIntegrals, ParamAtVolume)
{
    const Chain half(CCseg::FromArc(kPi, 0.0, 10.0));
    const double total = half->VolumeIntegral();
    for (double f : {0.05, 0.25, 0.5, 0.8, 0.99}) {
        const double t = half->ParamAtVolume(f * total);
        EXPECT_NEAR(half->VolumeIntegral(half->GetStartParam(), t), f * total, total * 2e-4) << f;
        // Against the sphere cap pi h^2 (3R - h) / 3 of the true circle.
        const double x = half->PointAt(t).x;
        const double h = x + 10.0;
        EXPECT_NEAR(kPi * h * h * (30.0 - h) / 3.0, f * total, total * 2e-3) << f;
    }
}

TEST(CsegIntegrals, ParamAtVolumeOfNaNIsNaN)
{
    const Chain half(CCseg::FromArc(kPi, 0.0, 10.0));
    EXPECT_TRUE(std::isnan(half->ParamAtVolume(std::nan(""))));
}
