/*
 * Checks the Bernstein polynomials and the functions that evaluate, differentiate, split and
 * elevate a single Bezier segment. The curve functions work on bare pointers to control points, so
 * the caller provides the storage and, for the in-place operations, must lay the points out in a
 * fixed way first. Results are compared with hand-worked values, with finite differences, or with
 * the same curve before the change.
 */
#include "geometry/core/Bernstein.h"
#include "geometry/curves/BezierSegment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Has no arithmetic operators, so the curve functions must do their sums through x, y and z.
struct P3 {
    double x = 0, y = 0, z = 0;
};

P3 Pt(double x, double y, double z = 0) { return P3{x, y, z}; }

void ExpectNear(const P3& a, const P3& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Bernstein, PartitionOfUnityAndKnownValues)
{
    // Degree n yields n + 1 values, so the highest degree needs one slot more than its number.
    double b[kMaxBezierOrder + 1];
    for (int n = 0; n <= kMaxBezierOrder; ++n) {
        for (double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
            BernsteinValues(t, n, b);
            double sum = 0;
            for (int i = 0; i <= n; ++i)
                sum += b[i];
            EXPECT_NEAR(sum, 1.0, 1e-12) << n << " " << t;
        }
    }
    // At t = 0.5 all terms share the factor 1/8, so the binomials 1 and 3 give 0.125 and 0.375.
    BernsteinValues(0.5, 3, b);
    EXPECT_DOUBLE_EQ(b[0], 0.125);
    EXPECT_DOUBLE_EQ(b[1], 0.375);
    EXPECT_DOUBLE_EQ(Binomial(15, 7), 6435.0);
    // Rows above 15 yield 0.
    EXPECT_EQ(Binomial(16, 1), 0.0);
}

TEST(Bernstein, DegreeOutOfRangeWritesNothing)
{
    // The sevens act as markers. Degree 16 would need 17 slots, so any write would also run past
    // this array.
    double b[4] = {7, 7, 7, 7};
    BernsteinValues(0.5, 16, b);
    BernsteinValues(0.5, -1, b);
    EXPECT_EQ(b[0], 7);
}

TEST(BezierSegment, CubicPointAndDerivatives)
{
    const P3 cp[] = {Pt(0, 0), Pt(1, 1), Pt(2, 1), Pt(3, 0)};
    // The weights 1/8, 3/8, 3/8, 1/8 give y = 0.75. The derivative is 3 times the weighted point
    // differences (1, 1), (1, 0), (1, -1), which average to (1, 0).
    ExpectNear(BezierPoint(cp, 3, 0.5), Pt(1.5, 0.75));
    ExpectNear(BezierDerivative(cp, 3, 0.5), Pt(3, 0));
    // Second derivative of this cubic: 6 * ((1-u)(P0-2P1+P2) + u(P1-2P2+P3)).
    ExpectNear(BezierSecondDerivative(cp, 3, 0.5), Pt(0, -6));
}

TEST(BezierSegment, DerivativesMatchFiniteDifferences)
{
    const P3 cp[] = {Pt(0, 0, 1), Pt(1, 3, -2), Pt(2, -1, 0.5), Pt(4, 2, 2), Pt(5, 0, 1), Pt(7, 1, 0)};
    const double h = 1e-6;
    // Order m uses the first m + 1 points of cp. The parameters -0.2 and 1.3 check that the
    // polynomials continue outside 0 to 1.
    for (int m = 1; m <= 5; ++m) {
        for (double u : {-0.2, 0.0, 0.3, 0.77, 1.0, 1.3}) {
            const P3 a = BezierPoint(cp, m, u - h), b = BezierPoint(cp, m, u + h);
            ExpectNear(BezierDerivative(cp, m, u), Pt((b.x - a.x) / (2 * h), (b.y - a.y) / (2 * h), (b.z - a.z) / (2 * h)), 1e-5);
            // Differencing the first derivative, itself checked just above, avoids dividing by h
            // squared, which would magnify rounding errors far beyond the tolerance.
            const P3 da = BezierDerivative(cp, m, u - h), db = BezierDerivative(cp, m, u + h);
            ExpectNear(BezierSecondDerivative(cp, m, u),
                       Pt((db.x - da.x) / (2 * h), (db.y - da.y) / (2 * h), (db.z - da.z) / (2 * h)), 1e-4);
        }
    }
}

TEST(BezierSegment, OrderOutOfRangeIsHarmless)
{
    // A single point is enough because an order out of range must not touch cp[1] or beyond; the
    // point function then returns cp[0] and the derivatives return zero.
    P3 cp[1] = {Pt(1, 2, 3)};
    ExpectNear(BezierPoint(cp, 16, 0.5), Pt(1, 2, 3));
    ExpectNear(BezierDerivative(cp, 0, 0.5), Pt(0, 0, 0));
    ExpectNear(BezierSecondDerivative(cp, 99, 0.5), Pt(0, 0, 0));
}

TEST(BezierSegment, SplitReproducesBothHalves)
{
    const P3 orig[] = {Pt(0, 0), Pt(1, 2, 1), Pt(3, 2), Pt(4, -1, 2)};
    for (int k = 1; k <= 3; ++k) {
        const double u = 0.3;
        // Splitting needs 2k + 1 slots: the first k points at the front and the last point in slot
        // 2k. Afterwards the halves occupy slots 0 to k and k to 2k and share slot k.
        std::vector<P3> q(2 * k + 1);
        for (int i = 0; i < k; ++i)
            q[i] = orig[i];
        q[2 * k] = orig[k];
        SplitBezierInPlace(q.data(), k, u);
        for (double s : {0.0, 0.4, 1.0}) {
            // A local s maps to s * u in the first half and u + s * (1 - u) in the second: s = 0.4
            // means 0.12 and 0.58.
            ExpectNear(BezierPoint(q.data(), k, s), BezierPoint(orig, k, s * u));
            ExpectNear(BezierPoint(q.data() + k, k, s), BezierPoint(orig, k, u + s * (1 - u)));
        }
    }
}

TEST(BezierSegment, ElevationKeepsShape)
{
    // A line raised to a cubic gets its points at 0, 1/3, 2/3, 1.
    std::vector<P3> q = {Pt(0, 0), Pt(0, 0), Pt(0, 0), Pt(3, 6)};
    // Elevation from order n uses n + 2 slots, with the old points in the last n + 1 and a copy of
    // the first point in front. Starting at slot 1 leaves slot 0 free for the second raise, from
    // quadratic to cubic.
    ElevateBezierInPlace(q.data() + 1, 1);
    ElevateBezierInPlace(q.data(), 2);
    ExpectNear(q[1], Pt(1, 2));
    ExpectNear(q[2], Pt(2, 4));
    ExpectNear(q[3], Pt(3, 6));

    const P3 cubic[] = {Pt(0, 0, 1), Pt(1, 3, 0), Pt(2, -1, 2), Pt(5, 1, 0)};
    std::vector<P3> e = {cubic[0], cubic[0], cubic[1], cubic[2], cubic[3]};
    ElevateBezierInPlace(e.data(), 3);
    for (double u : {0.0, 0.2, 0.5, 0.9, 1.0})
        ExpectNear(BezierPoint(e.data(), 4, u), BezierPoint(cubic, 3, u));
}

} // namespace
