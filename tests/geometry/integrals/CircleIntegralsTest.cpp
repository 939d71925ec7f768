#include "geometry/curves/CCircle.h"

#include "geometry/core/CEdge.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {


// Reference by a fine polyline along the arc (trapezoids), accurate to
// about 1e-9 relative with this many pieces.
void PolylineIntegrals(const CCircle& c, double& area, double& volume)
{
    const int n = 200000;
    area = volume = 0.0;
    CVertex prev = c.PointAt(0.0);
    for (int i = 1; i <= n; ++i) {
        const CVertex q = c.PointAt(double(i) / n);
        area += (q.x - prev.x) * (q.y + prev.y) * 0.5;
        volume += kPi * (q.x - prev.x) * (prev.y * prev.y + prev.y * q.y + q.y * q.y) / 3.0;
        prev = q;
    }
}

CCircle ArcByAngles(const CVertex& centre, double r, double a, double sweep)
{
    return CCircle(centre, r, a, a + sweep);
}

} // namespace

TEST(CircleIntegrals, QuarterArcBothDirections)
{
    const CCircle upperCw({0, 0, 0}, {0, 10, 0}, {10, 0, 0}, -10);
    EXPECT_NEAR(upperCw.AreaIntegral(), 25 * kPi, 1e-12);
    // The same arc travelled the other way integrates negatively.
    const CCircle upperCcw({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, 10);
    EXPECT_NEAR(upperCcw.AreaIntegral(), -25 * kPi, 1e-12);
    // Quarter sphere cap volume: pi integral of (100 - x^2) over [0, 10].
    const double vol = kPi * (1000.0 - 1000.0 / 3.0);
    EXPECT_NEAR(upperCw.VolumeIntegral(), vol, 1e-10);
    EXPECT_NEAR(upperCcw.VolumeIntegral(), -vol, 1e-10);
    // The lower quarter, counter-clockwise towards larger x.
    const CCircle lowerCcw({0, 0, 0}, {0, -10, 0}, {10, 0, 0}, 10);
    EXPECT_NEAR(lowerCcw.AreaIntegral(), -25 * kPi, 1e-12);
    EXPECT_NEAR(lowerCcw.VolumeIntegral(), vol, 1e-10);
}

TEST(CircleIntegrals, WindowsOverX)
{
    const CCircle arc({0, 0, 0}, {0, 10, 0}, {10, 0, 0}, -10);
    const double part = 0.5 * (5.0 * std::sqrt(75.0) + 100.0 * std::asin(0.5));
    EXPECT_NEAR(arc.AreaIntegral(0, 5), part, 1e-12);
    EXPECT_NEAR(arc.AreaIntegral(-100, 5), part, 1e-12);
    EXPECT_NEAR(arc.AreaIntegral(5, 0), -part, 1e-12);  // reversed bounds: negated
    EXPECT_EQ(arc.AreaIntegral(20, 30), 0.0);
    EXPECT_EQ(arc.AreaIntegral(-5, 0), 0.0);
    EXPECT_EQ(arc.VolumeIntegral(10, 12), 0.0);
    EXPECT_NEAR(arc.AreaIntegral(0, 10), arc.AreaIntegral(), 1e-12);
    // The window form is a graph integral over x: the reversed arc lies on
    // the same half and gives the same window values.
    CCircle back = arc;
    back.Reverse();
    EXPECT_NEAR(back.AreaIntegral(0, 5), part, 1e-12);
    EXPECT_NEAR(back.AreaIntegral(10, 0), back.AreaIntegral(), 1e-12);
    for (double b : {1.0, 3.3, 7.9}) {
        EXPECT_NEAR(arc.VolumeIntegral(0, b) + arc.VolumeIntegral(b, 10), arc.VolumeIntegral(), 1e-9);
        EXPECT_NEAR(arc.AreaIntegral(0, b) + arc.AreaIntegral(b, 10), arc.AreaIntegral(), 1e-12);
    }
}

// Circles made of one arc, of two halves and of four quarters, with a centre
// off the axis, both senses: the enclosed area, positive clockwise.
TEST(CircleIntegrals, CirclesMadeOfArcs)
{
    const CVertex c{3, 7, 0};
    const double R = 2.0;
    for (double sense : {1.0, -1.0}) {
        const double r = sense * R;
        const double expected = -sense * kPi * R * R;  // counter-clockwise is negative
        EXPECT_NEAR(CCircle(c, r).AreaIntegral(), expected, 1e-12);
        for (int pieces : {2, 4, 3}) {
            double sum = 0.0;
            for (int i = 0; i < pieces; ++i) {
                const double a = 0.4 + sense * 2 * kPi * i / pieces;
                sum += ArcByAngles(c, r, a, sense * 2 * kPi / pieces).AreaIntegral();
            }
            EXPECT_NEAR(sum, expected, 1e-12) << pieces;
        }
    }
}

// A disc and a torus-like ring revolved about x: the clockwise circle
// sweeps the ring's volume 2 pi^2 c R^2, the upper half of a centred circle
// the ball 4/3 pi R^3.
TEST(CircleIntegrals, VolumesOfRevolution)
{
    const double R = 5.0, cy = 20.0;
    const CCircle ring({1, cy, 0}, -R);
    EXPECT_NEAR(ring.VolumeIntegral(), 2 * kPi * kPi * cy * R * R, 1e-9);
    EXPECT_NEAR(CCircle({1, cy, 0}, R).VolumeIntegral(), -2 * kPi * kPi * cy * R * R, 1e-9);
    const CCircle upper({4, 0, 0}, {4 - R, 0, 0}, {4 + R, 0, 0}, -R);
    EXPECT_NEAR(upper.VolumeIntegral(), 4.0 / 3.0 * kPi * R * R * R, 1e-10);
    // Made of four quarters in either sense.
    for (double sense : {-1.0, 1.0}) {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
            sum += ArcByAngles({1, cy, 0}, sense * R, 0.1 + sense * i * kPi / 2, sense * kPi / 2).VolumeIntegral();
        EXPECT_NEAR(sum, -sense * 2 * kPi * kPi * cy * R * R, 1e-9);
    }
}

// Arbitrary arcs, including ones running over the leftmost or rightmost
// point of their circle, against a fine polyline.
TEST(CircleIntegrals, ArbitraryArcsAgainstPolyline)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> U(0.0, 1.0);
    for (int i = 0; i < 12; ++i) {
        const double r = (i % 2 ? -1.0 : 1.0) * (1.0 + 9.0 * U(gen));
        const double a = 2 * kPi * U(gen);
        const double sweep = (r > 0 ? 1.0 : -1.0) * (0.1 + 6.0 * U(gen));
        const CCircle arc = ArcByAngles({10 * U(gen) - 5, 10 * U(gen) - 5, 0}, r, a, sweep);
        double area = 0.0, volume = 0.0;
        PolylineIntegrals(arc, area, volume);
        EXPECT_NEAR(arc.AreaIntegral(), area, 1e-7 * (1 + std::fabs(area))) << i;
        EXPECT_NEAR(arc.VolumeIntegral(), volume, 1e-7 * (1 + std::fabs(volume))) << i;
    }
}

// A half disc profile: the volume reached at x is the cap pi h^2 (3R - h)/3.
TEST(CircleIntegrals, ParamAtVolume)
{
    const double R = 10.0;
    const CCircle upper({0, 0, 0}, {-R, 0, 0}, {R, 0, 0}, -R);
    for (double h : {1.0, 5.0, 10.0, 17.5}) {
        const double V = kPi * h * h * (3 * R - h) / 3.0;
        const double t = upper.ParamAtVolume(V);
        EXPECT_NEAR(upper.PointAt(t).x, h - R, 2e-3) << h;
    }
}
