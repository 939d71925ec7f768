/*
 * Checks closed-form area and volume-of-revolution integrals of Bezier segments against
 * independent references. A Gauss rule built here integrates y x' and pi y^2 x' over a parameter
 * range, using only point and derivative evaluation, and straight lines give values that can be
 * worked out by hand. Random segments come from fixed seeds, so a given build repeats its cases.
 * The integrals are signed: swapping the bounds or the direction flips them.
 */
#include "geometry/curves/BezierIntegrals.h"

#include "geometry/curves/BezierSegment.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {


// Gauss-Legendre rule on [0, 1], exact for polynomials up to degree 2N - 1.
struct GaussRule {
    // Nodes and weights share an index and are already scaled to [0, 1], so the weights add up to
    // 1.
    std::vector<double> x, w;
    // Finds each root of the Legendre polynomial of degree N by Newton's method and derives its
    // weight from the slope there. For N = 1 the root is t = 0 with slope 1, giving node 0.5 and
    // weight 1, the midpoint rule.
    explicit GaussRule(int N)
    {
        for (int i = 1; i <= N; ++i) {
            // This cosine lies close to the i-th root counted down from 1, so each start converges
            // to its own root.
            double t = std::cos(kPi * (i - 0.25) / (N + 0.5));
            double dp = 0.0;
            for (int it = 0; it < 100; ++it) {
                double p0 = 1.0, p1 = t;
                for (int k = 2; k <= N; ++k) {
                    // Three-term recurrence: after the loop p1 holds the polynomial of degree N at
                    // t and p0 the one of degree N - 1, both needed for the slope.
                    const double p2 = ((2 * k - 1) * t * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                dp = N * (t * p1 - p0) / (t * t - 1.0);
                const double step = p1 / dp;
                t -= step;
                // Rounding may keep the step from getting this small, so the cap of 100 passes
                // guarantees an end.
                if (std::fabs(step) < 1e-16)
                    break;
            }
            x.push_back(0.5 * (t + 1.0));
            // The usual weight on [-1, 1] has 2 in the numerator; halving the interval leaves 1.
            w.push_back(1.0 / ((1.0 - t * t) * dp * dp));
        }
    }
};

// Reference values by quadrature of y x' and pi y^2 x' over [u0, u1].
double QuadArea(const std::vector<CVertex>& cp, double u0, double u1)
{
    // Built once, on the first call. 32 nodes are exact up to degree 63, while the integrand has
    // degree 2n - 1, or 29 at order 15.
    static const GaussRule g(32);
    const int n = int(cp.size()) - 1;
    double s = 0.0;
    for (std::size_t i = 0; i < g.x.size(); ++i) {
        const double u = u0 + (u1 - u0) * g.x[i];
        s += g.w[i] * BezierPoint(cp.data(), n, u).y * BezierDerivative(cp.data(), n, u).x;
    }
    // The signed width both rescales the rule and gives reversed bounds their sign: 0.9 to 0.1
    // multiplies by -0.8.
    return s * (u1 - u0);
}

double QuadVolume(const std::vector<CVertex>& cp, double u0, double u1)
{
    // y^2 x' has degree 3n - 1, which is 44 at order 15 and still within the rule's exact range.
    static const GaussRule g(32);
    const int n = int(cp.size()) - 1;
    double s = 0.0;
    for (std::size_t i = 0; i < g.x.size(); ++i) {
        const double u = u0 + (u1 - u0) * g.x[i];
        const double y = BezierPoint(cp.data(), n, u).y;
        s += g.w[i] * y * y * BezierDerivative(cp.data(), n, u).x;
    }
    return kPi * s * (u1 - u0);
}

// Returns the n + 1 control points of an order n segment. The shift of 3 per point makes x drift
// upwards, but the random spread of 20 is larger, so x may still turn back.
std::vector<CVertex> RandomSegment(std::mt19937& gen, int n)
{
    std::uniform_real_distribution<double> U(-10.0, 10.0);
    std::vector<CVertex> cp;
    for (int j = 0; j <= n; ++j)
        cp.emplace_back(U(gen) + 3.0 * j, U(gen), U(gen));
    return cp;
}

} // namespace

TEST(BezierIntegrals, StraightSegmentBothDirections)
{
    const CVertex a{0, 1, 0}, b{2, 3, 0};
    // By hand: width 2 times mean height (1 + 3) / 2 is 4, and the cone frustum is pi * 2 * (1 + 3
    // + 9) / 3.
    EXPECT_DOUBLE_EQ(LineArea(a, b), 4.0);
    EXPECT_DOUBLE_EQ(LineVolume(a, b), 26.0 * kPi / 3.0);
    EXPECT_DOUBLE_EQ(LineArea(b, a), -4.0);
    EXPECT_DOUBLE_EQ(LineVolume(b, a), -26.0 * kPi / 3.0);
    const CVertex cp[2] = {a, b};
    EXPECT_DOUBLE_EQ(BezierArea(cp, 1), 4.0);
    EXPECT_DOUBLE_EQ(BezierVolume(cp, 1), 26.0 * kPi / 3.0);
}

TEST(BezierIntegrals, CubicTableAgreesWithGeneralForm)
{
    // Evenly spaced points on y = x + 1 for x from 0 to 3, so the area is 3 * (1 + 4) / 2 = 7.5.
    const CVertex line[4] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}};
    EXPECT_NEAR(CubicArea(line), 7.5, 1e-14);
    EXPECT_NEAR(BezierArea(line, 3), 7.5, 1e-14);
    EXPECT_NEAR(BezierAreaPart(line, 3, 0.0, 1.0), 7.5, 1e-14);
    std::mt19937 gen(7);
    for (int i = 0; i < 20; ++i) {
        const auto cp = RandomSegment(gen, 3);
        EXPECT_NEAR(CubicArea(cp.data()), BezierArea(cp.data(), 3), 1e-12);
    }
}

// Every order 1..15, whole and in pieces, against a Gauss rule that is
// exact for these polynomial integrands.
TEST(BezierIntegrals, ExactForEveryOrder)
{
    std::mt19937 gen(11);
    for (int n = 1; n <= 15; ++n) {
        const auto cp = RandomSegment(gen, n);
        // Relative tolerance with a floor, so a near-zero integral does not demand an impossible
        // match; the factor 100 below brings it to 1e-11.
        const double scaleA = 1e-13 * (1.0 + std::fabs(QuadArea(cp, 0, 1)));
        const double scaleV = 1e-13 * (1.0 + std::fabs(QuadVolume(cp, 0, 1)));
        EXPECT_NEAR(BezierArea(cp.data(), n), QuadArea(cp, 0, 1), 100 * scaleA) << n;
        EXPECT_NEAR(BezierVolume(cp.data(), n), QuadVolume(cp, 0, 1), 100 * scaleV) << n;
        // An inner piece, one from the start, one with reversed bounds and one reaching past both
        // ends, where the polynomial simply continues.
        for (auto [u0, u1] : {std::pair{0.2, 0.7}, std::pair{0.0, 0.35}, std::pair{0.9, 0.1}, std::pair{-0.1, 1.1}}) {
            EXPECT_NEAR(BezierAreaPart(cp.data(), n, u0, u1), QuadArea(cp, u0, u1), 100 * scaleA) << n;
            EXPECT_NEAR(BezierVolumePart(cp.data(), n, u0, u1), QuadVolume(cp, u0, u1), 100 * scaleV) << n;
        }
    }
}

// A straight line raised to order 15: the integrals are those of the line
// to rounding, not spoiled by cancellation in a power-basis expansion.
TEST(BezierIntegrals, HighOrderStaysExact)
{
    std::vector<CVertex> cp{{1000.0, 250.0, 0.0}, {1002.0, 253.0, 0.0}};
    // k is the order before each elevation, so 14 rounds take 2 points to 16.
    for (int k = 1; k < 15; ++k) {
        std::vector<CVertex> q(cp.size() + 1);
        q[1] = cp[0];
        for (std::size_t i = 0; i < cp.size(); ++i)
            q[i + 1] = cp[i];
        // The k + 1 old points sit one slot up with q[0] free, and the call turns the array into
        // the k + 2 points of the next order.
        ElevateBezierInPlace(q.data(), k);
        cp = q;
    }
    ASSERT_EQ(cp.size(), 16u);
    const double area = (1002.0 - 1000.0) * (250.0 + 253.0) / 2.0;
    const double vol = kPi * 2.0 * (250.0 * 250.0 + 250.0 * 253.0 + 253.0 * 253.0) / 3.0;
    EXPECT_NEAR(BezierArea(cp.data(), 15), area, area * 1e-13);
    EXPECT_NEAR(BezierVolume(cp.data(), 15), vol, vol * 1e-13);
    // Height is linear in the parameter, so the middle half has the full mean height 251.5 over
    // half the width. The volume has no such symmetry, so only the sum of its halves is compared.
    EXPECT_NEAR(BezierAreaPart(cp.data(), 15, 0.25, 0.75), area / 2, area * 1e-13);
    const double half = BezierVolumePart(cp.data(), 15, 0.0, 0.5) + BezierVolumePart(cp.data(), 15, 0.5, 1.0);
    EXPECT_NEAR(half, vol, vol * 1e-13);
}

TEST(BezierIntegrals, PiecesAddUpAndReverse)
{
    std::mt19937 gen(3);
    for (int n : {2, 3, 5, 9}) {
        const auto cp = RandomSegment(gen, n);
        const double a = BezierAreaPart(cp.data(), n, 0.1, 0.4) + BezierAreaPart(cp.data(), n, 0.4, 0.8);
        EXPECT_NEAR(a, BezierAreaPart(cp.data(), n, 0.1, 0.8), 1e-10);
        EXPECT_NEAR(BezierAreaPart(cp.data(), n, 0.8, 0.1), -BezierAreaPart(cp.data(), n, 0.1, 0.8), 1e-10);
        // An empty range must give exactly 0, hence no tolerance.
        EXPECT_EQ(BezierAreaPart(cp.data(), n, 0.3, 0.3), 0.0);
        const double v = BezierVolumePart(cp.data(), n, 0.0, 0.6) + BezierVolumePart(cp.data(), n, 0.6, 1.0);
        EXPECT_NEAR(v, BezierVolume(cp.data(), n), 1e-9);
    }
    // Orders 16 and 0 lie outside the 1 to 15 tested above and are expected to answer 0; 17 is the
    // number of control points of order 16.
    const CVertex dummy[17] = {};
    EXPECT_EQ(BezierArea(dummy, 16), 0.0);
    EXPECT_EQ(BezierVolume(dummy, 0), 0.0);
}
