// The area antiderivative of an arc close to its circle's leftmost or
// rightmost point, where asin has an infinite slope and only the sum of its
// two terms is well conditioned: it must stay exact for small radii too.

#include "geometry/curves/CCircle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(ArcRimConformance, AreaAntiderivativeNearTheRim)
{
    constexpr double kPi = std::numbers::pi;
    const double radii[] = {0.5, 0.01, 3.0, -0.5, -0.01};
    const double gaps[] = {2e-11, 8e-11, 3e-10, 1e-7};
    for (double r : radii) {
        const double R = std::fabs(r);
        const CCircle c({1.0, 2.0, 0.0}, r);
        for (double d : gaps) {
            for (double side : {-1.0, 1.0}) {
                // Reference in the rim's own terms: with X = R - d,
                // asin(X / R) = pi/2 - 2 asin(sqrt(d / 2R)) and
                // X sqrt(R^2 - X^2) = X sqrt(d (2R - d)), both without cancellation.
                const double X = R - d;
                const double asinTerm = kPi / 2 - 2.0 * std::asin(std::sqrt(d / (2.0 * R)));
                const double half = r > 0.0 ? -1.0 : 1.0;
                const double x = 1.0 + side * X;
                const double expected =
                    x * 2.0 + half * 0.5 * side * (X * std::sqrt(d * (2.0 * R - d)) + R * R * asinTerm);
                // Points within 1e-10 R of the rim are put on it, which moves
                // the linear term x c_y by at most that much.
                EXPECT_NEAR(c.AreaAntiderivative(x), expected, 1e-12 + 2.0 * 1e-10 * R) << r << " " << d << " " << side;
            }
        }
    }
}
