// Input that describes no curve, or no number, is refused (a null
// construction, false, NaN) instead of being answered with a plausible value.

#include "geometry/core/CEdge.h"
#include "geometry/core/CKnots.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "tests/geometry/nurbs/NurbsTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace nurbstest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<CVertex> kThree{{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};

bool NurbsRefused(int order, const std::vector<double>& knots, const std::vector<double>& weights = {})
{
    CKnots k = CCnurb::FullKnotVector(order, knots);
    k.DetectUniform();
    std::unique_ptr<CCnurb> c(weights.empty() ? CCnurb::FromControlPoints(order, Row(kThree), k)
                                              : CCnurb::FromControlPoints(order, Row(kThree), Weights(weights), k));
    return !c;
}

}  // namespace

TEST(RefusedInput, CurvesThatAreNone)
{
    struct Case {
        const char* what;
        std::function<bool()> refused;
    };
    const std::vector<Case> cases{
        // Once read a knot past the list and answered a length of 4.47.
        {"order 0", [] { return NurbsRefused(0, {0, 1, 2}); }},
        {"order 17", [] { return NurbsRefused(17, std::vector<double>(20, 0.0)); }},
        {"fewer points than the order", [] { return NurbsRefused(4, {0, 0, 0, 0, 1, 1, 1}); }},
        {"knot count not points + order", [] { return NurbsRefused(3, {0, 0, 0, 1, 1}); }},
        // Once a plain polynomial curve.
        {"all weights zero", [] { return NurbsRefused(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0}); }},
        {"a negative weight", [] { return NurbsRefused(3, {0, 0, 0, 1, 1, 1}, {1, -2, 1}); }},
        {"a NaN weight", [] { return NurbsRefused(3, {0, 0, 0, 1, 1, 1}, {1, kNaN, 1}); }},
        {"a segment of order 0",
         [] {
             COrder o;
             o.orders = {2, 0};
             return !std::unique_ptr<CCseg>(CCseg::FromPointsAndOrders(kThree, o));
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.refused()) << c.what;
    // The counterpart that is a curve: the parabola y = 2x - x^2 from (0, 0)
    // to (2, 0), of length sqrt(5) + asinh(2) / 2.
    std::unique_ptr<CCnurb> parabola(CCnurb::FromControlPoints(3, Row(kThree), Knots(3, {0, 0, 0, 1, 1, 1})));
    ASSERT_TRUE(parabola);
    EXPECT_NEAR(parabola->GetLength(), std::sqrt(5.0) + std::asinh(2.0) / 2.0, 1e-9);
}

TEST(RefusedInput, KnotVectorsOfOrderZero)
{
    // A plain breakpoint list: three values are two spans, and detecting
    // its uniform form stays inside the list.
    CKnots k = CCnurb::FullKnotVector(0, {0, 1, 2});
    EXPECT_EQ(k.spans, 2);
    k.DetectUniform();
    EXPECT_TRUE(k.uniform);
}

TEST(RefusedInput, NumbersThatAreNone)
{
    const double kPi = std::numbers::pi;
    // Quarter arc over the upper half, centre (0, 0), radius -10, from (0, 10)
    // to (10, 0): area integral 25 pi.
    const CCircle arc = CCircle::FromCentreStartEnd({0, 0, 0}, {0, 10, 0}, {10, 0, 0}, -10);
    ASSERT_NEAR(arc.AreaIntegral(), 25 * kPi, 1e-9);
    const CCircle nanRadius = CCircle::FromCentreStartEnd({0, 0, 0}, {0, 10, 0}, {10, 0, 0}, kNaN);
    const CCircle offCircle = CCircle::FromCentreStartEnd({0, 0, 0}, {0, 12, 0}, {10, 0, 0}, -10);
    std::unique_ptr<CCseg> line(CCseg::FromLine({0, 1, 0}, {2, 3, 0}));
    const CEdge edge({0, 1, 0}, {2, 3, 0});
    CKnots closed = CCnurb::FullKnotVector(3, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3});
    struct Case {
        const char* what;
        double value;
    };
    const Case cases[]{
        {"arc of NaN radius, area", nanRadius.AreaIntegral()},
        {"arc of NaN radius, volume", nanRadius.VolumeIntegral()},
        {"arc starting off its circle, area", offCircle.AreaIntegral()},
        {"arc starting off its circle, area over a window", offCircle.AreaIntegral(0, 5)},
        {"arc area from NaN", arc.AreaIntegral(kNaN, 1)},
        {"arc volume to NaN", arc.VolumeIntegral(0, kNaN)},
        {"chain area from NaN", line->AreaIntegral(kNaN, 1)},
        {"chain volume from NaN", line->VolumeIntegral(kNaN, 1)},
        {"line area from NaN", edge.AreaIntegral(kNaN, 1)},
        {"line volume from NaN", edge.VolumeIntegral(kNaN, 1)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(std::isnan(c.value)) << c.what << ": " << c.value;
    EXPECT_FALSE(closed.RotateStart(kNaN));
    EXPECT_FALSE(closed.RotateStart(7.0));
    EXPECT_TRUE(closed.RotateStart(1.0));
}
