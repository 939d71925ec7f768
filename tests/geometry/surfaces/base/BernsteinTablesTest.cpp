/*
 * Checks the Bernstein tables and conversions against independent references: literal binomials,
 * central differences of the basis values, and direct evaluation of a polynomial in powers of t.
 * The derivative test also draws on BernsteinValues and BinomialRow, so an error in either can
 * fail it too. Degree 15 is the highest one tested, hence the scratch arrays of 16 doubles.
 */
#include "geometry/core/Bernstein.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BernsteinTables, BinomialRow15AndLimits)
{
    const std::int32_t expected[16] = {1, 15, 105, 455, 1365, 3003, 5005, 6435,
                                       6435, 5005, 3003, 1365, 455, 105, 15, 1};
    const std::int32_t* row = BinomialRow(15);
    ASSERT_NE(row, nullptr);
    for (int k = 0; k <= 15; ++k)
        EXPECT_EQ(row[k], expected[k]) << k;
    EXPECT_EQ(BinomialRow(0)[0], 1);
    EXPECT_EQ(BinomialRow(16), nullptr);
    EXPECT_EQ(BinomialRow(-1), nullptr);
}

TEST(BernsteinTables, DerivativesAtEndsAndSumToZero)
{
    double d[16];
    BernsteinDerivatives(0.0, 3, d);
    EXPECT_DOUBLE_EQ(d[0], -3.0);
    EXPECT_DOUBLE_EQ(d[1], 3.0);
    EXPECT_DOUBLE_EQ(d[2], 0.0);
    EXPECT_DOUBLE_EQ(d[3], 0.0);
    BernsteinDerivatives(1.0, 3, d);
    EXPECT_DOUBLE_EQ(d[0], 0.0);
    EXPECT_DOUBLE_EQ(d[1], 0.0);
    EXPECT_DOUBLE_EQ(d[2], -3.0);
    EXPECT_DOUBLE_EQ(d[3], 3.0);

    // Against central differences of the values, every degree, inside and
    // outside [0, 1].
    for (int n = 1; n <= 15; ++n) {
        for (double t : {-0.3, 0.0, 0.17, 0.5, 0.93, 1.0, 1.4}) {
            BernsteinDerivatives(t, n, d);
            double lo[16], hi[16], sum = 0.0;
            const double h = 1e-6;
            BernsteinValues(t - h, n, lo);
            BernsteinValues(t + h, n, hi);
            for (int j = 0; j <= n; ++j) {
                // Relative tolerance for large derivatives, with a floor of 1e-4 for those near
                // zero.
                EXPECT_NEAR(d[j], (hi[j] - lo[j]) / (2 * h), 1e-4 * (1 + std::fabs(d[j]))) << n << " " << t << " " << j;
                sum += d[j];
            }
            // The basis sums to 1 at every t, so its derivatives cancel. The rounding allowance
            // grows with the largest binomial: for n = 15 it is 1e-9 * 6435 * 16, about 1e-4.
            EXPECT_NEAR(sum, 0.0, 1e-9 * BinomialRow(n)[n / 2] * 16);
        }
    }
}

TEST(BernsteinTables, PowerToBezierRatios)
{
    // Entry j of row (n, i) is C(i, j) / C(n, j), so both j = 0 and i = n give 1.
    EXPECT_DOUBLE_EQ(PowerToBezierRow(3, 1)[1], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(PowerToBezierRow(3, 2)[1], 2.0 / 3.0);
    for (int n = 1; n <= 15; ++n)
        for (int i = 0; i <= n; ++i) {
            EXPECT_EQ(PowerToBezierRow(n, i)[0], 1.0);
            EXPECT_EQ(PowerToBezierRow(n, n)[i], 1.0);
        }
    EXPECT_EQ(PowerToBezierRow(0, 0), nullptr);
    EXPECT_EQ(PowerToBezierRow(3, 4), nullptr);

    // The cubic t has Bezier points 0, 1/3, 2/3, 1.
    const double a[4] = {0.0, 1.0, 0.0, 0.0};
    double b[4];
    PowerToBezier(a, 3, 1.0, b);
    EXPECT_DOUBLE_EQ(b[0], 0.0);
    EXPECT_DOUBLE_EQ(b[1], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(b[2], 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(b[3], 1.0);
}

// The Bezier form restricted to [0, s] evaluates like the polynomial.
TEST(BernsteinTables, PowerToBezierOnSubrangeMatchesPolynomial)
{
    const CVertex a[5] = {{1, 2, 3}, {-2, 0.5, 1}, {0.3, -1, 2}, {4, 0, -1}, {-0.7, 1.1, 0.2}};
    CVertex b[5];
    const double s = 0.6;
    PowerToBezier(a, 4, s, b);
    for (double r : {0.0, 0.25, 0.5, 1.0}) {
        double w[5];
        BernsteinValues(r, 4, w);
        CVertex bez, poly;
        double tp = 1.0;
        for (int i = 0; i <= 4; ++i) {
            bez += w[i] * b[i];
            poly += tp * a[i];
            // Parameter r of the restricted form is t = r * s of the polynomial: r = 0.5 compares
            // at t = 0.3.
            tp *= r * s;
        }
        EXPECT_NEAR(bez.x, poly.x, 1e-12);
        EXPECT_NEAR(bez.y, poly.y, 1e-12);
        EXPECT_NEAR(bez.z, poly.z, 1e-12);
    }
    // The first point is subtracted from the second.
    EXPECT_EQ(ControlPointDifference(CVertex(1, 2, 3), CVertex(4, 4, 4)), CVertex(3, 2, 1));
}
