/*
 * Tests the operations of CCnurb curves: evaluation, changes to the knots, joining, length and
 * conversion to Bezier chains. Most follow one pattern: build a curve, change a copy of it in
 * place, then compare the copy with the untouched original, often through ExpectTraces over a
 * parameter range. Exact comparisons with tolerance 0 show that a refused or needless operation
 * leaves the curve as it was. Chains made by ToBezier are approximations for rational curves, so
 * they are measured by distance to the curve in both directions. Random curves use fixed seeds and
 * are repeatable.
 */
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "tests/geometry/nurbs/NurbsTestUtil.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace nurbstest;

using Curve = std::unique_ptr<CCnurb>;

const std::vector<CVertex> kSix{{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 3, 0}, {5, 1, 2}, {6, 0, 0}};

// Six points of order 4 need 6 + 4 = 10 knots. The fourfold end knots make the curve start and end
// on its end points, and the inner knots 0.3 and 0.6 give three spans.
Curve PolyCubic()
{
    return Curve(CCnurb::FromControlPoints(4, Row(kSix), Knots(4, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1})));
}

// Same points and knots as PolyCubic, but with uneven weights, so the rational formulas are
// exercised on a curve of the same layout.
Curve RatCubic()
{
    return Curve(CCnurb::FromControlPoints(4, Row(kSix), Weights({1, 2, 0.5, 1.5, 3, 1}),
                                           Knots(4, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1})));
}

// One polynomial curve, one rational curve and one arc. Their parameter ranges differ, so tests
// that loop over them read the start and end parameter from the curve instead of assuming 0 to 1.
std::vector<Curve> Samples()
{
    std::vector<Curve> v;
    v.push_back(PolyCubic());
    v.push_back(RatCubic());
    v.push_back(Curve(CCnurb::FromArc(CVertex(1, 2, 0), 0.2, 5.5, 3.0)));
    return v;
}

}  // namespace

TEST(CCnurbEval, CubicBezierEndsAndDerivative)
{
    const std::vector<CVertex> p{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    Curve c(CCnurb::FromControlPoints(4, Row(p), Knots(4, {0, 0, 0, 0, 1, 1, 1, 1})));
    ExpectNear(c->PointAt(0), p[0], 1e-12);
    ExpectNear(c->PointAt(1), p[3], 1e-12);
    // For a cubic Bezier the end derivatives follow from the first control points: here 3 (p1 -
    // p0) = (3, 6, 0), and the second derivative is (6, -12, 6).
    ExpectNear(c->DerivativeAt(0), 3.0 * (p[1] - p[0]), 1e-12);
    ExpectNear(c->SecondDerivativeAt(0), 6.0 * (p[0] - 2.0 * p[1] + p[2]), 1e-12);
}

TEST(CCnurbEval, DerivativesMatchDifferences)
{
    for (const Curve& c : Samples()) {
        const double a = c->GetStartParam(), b = c->GetEndParam();
        for (double f : {0.1, 0.45, 0.8}) {
            // The step h scales with the parameter range. Central differences lose digits when
            // divided by h, and far more when divided by h squared, which is why the second
            // derivative gets the looser tolerance of 1e-3.
            const double t = a + f * (b - a), h = 1e-5 * (b - a);
            const CVektor d1 = (c->PointAt(t + h) - c->PointAt(t - h)) * (1.0 / (2 * h));
            const CVektor d2 = (c->PointAt(t + h) - 2.0 * c->PointAt(t) + c->PointAt(t - h)) * (1.0 / (h * h));
            ExpectNear(c->DerivativeAt(t), d1, 1e-5 * (1 + d1.Length()));
            ExpectNear(c->SecondDerivativeAt(t), d2, 1e-3 * (1 + d2.Length()));
            std::array<CVektor, 2> both;
            // One call delivers both derivatives, the first in both[0] and the second in both[1];
            // they must agree with the separate functions.
            c->GetDerivatives(t, both);
            ExpectNear(both[0], c->DerivativeAt(t), 1e-9);
            ExpectNear(both[1], c->SecondDerivativeAt(t), 1e-7);
            ExpectNear(c->RationalPointAt(t), c->PointAt(t), 1e-12);
        }
    }
}

TEST(CCnurbEval, BadParametersAndKnotsGiveNoPlausiblePoint)
{
    auto isNaN = [](const CVertex& p) { return std::isnan(p.x) && std::isnan(p.y) && std::isnan(p.z); };
    const double nan = std::nan("");
    for (const Curve& c : Samples()) {
        for (double t : {nan, HUGE_VAL, -HUGE_VAL, 1e300, -1e300}) {
            const CVertex p = c->PointAt(t);
            // For infinite or huge parameters it is enough that one coordinate is not finite. A
            // NaN parameter is held to more: all three coordinates must be NaN.
            EXPECT_FALSE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << t;
        }
        EXPECT_TRUE(isNaN(c->PointAt(nan)));
        EXPECT_TRUE(std::isnan(c->ParamOfPoint(CVertex(nan, 0, 0))));
        EXPECT_TRUE(std::isnan(c->ParamOfPoint(CVertex(1, -HUGE_VAL, 0))));
    }
    // Knot vectors that do not ascend, or have no range, make invalid curves
    // that evaluate to NaN.
    const std::vector<std::vector<double>> badKnots{
        {0, 0, 0, 0, 0.6, 0.3, 1, 1, 1, 1}, {1, 1, 1, 1, 0.5, 0.5, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
        {0, 0, 0, 0, nan, 0.6, 1, 1, 1, 1}};
    for (const auto& kv : badKnots) {
        // The knot object is filled field by field so that the bad values arrive unchanged. Order,
        // count and spans fit the six points, which leaves the values as the sole reason for the
        // curve to be invalid.
        CKnots k;
        k.uniform = false;
        k.order = 4;
        k.count = 10;
        k.spans = 3;
        k.values = kv;
        Curve c(CCnurb::FromControlPoints(4, Row(kSix), k));
        EXPECT_FALSE(c->IsValid()) << kv[4];
        // The parameters cover both ends, the inside and a point beyond 1; 2.0 is also the value
        // that fills the vector without a range.
        for (double t : {0.0, 0.2, 0.45, 0.8, 1.0, 2.0})
            EXPECT_FALSE(std::isfinite(c->PointAt(t).x)) << kv[4] << " " << t;
    }
}

TEST(CCnurbKnots, SplitKeepsTheShape)
{
    for (const Curve& c : Samples()) {
        // At 37 percent of the range the cubics have no knot yet, since 0.37 lies between 0.3 and
        // 0.6. The multiplicity of 2 found below therefore comes from the insertion alone.
        const double t = c->GetStartParam() + 0.37 * (c->GetEndParam() - c->GetStartParam());
        CCnurb s(*c);
        s.SplitAt(t, 2);
        // Each inserted knot adds one control point. The segment table must be rebuilt along with
        // them and holds one entry more than there are segments.
        EXPECT_EQ(s.pointCount, c->pointCount + 2);
        EXPECT_EQ(s.knots.Multiplicity(t), 2);
        EXPECT_EQ(s.segmentStart.size(), std::size_t(s.segmentCount) + 1);
        EXPECT_TRUE(s.IsValid());
        ExpectTraces(*c, c->GetStartParam(), c->GetEndParam(), s);

        CCnurb same(*c);
        // Asking for a multiplicity equal to the order is refused, and the curve must stay
        // identical.
        same.SplitAt(t, c->order);
        EXPECT_TRUE(same.IsEqual(*c, 0.0));
    }
}

TEST(CCnurbKnots, ClampEndsOfAnOpenVector)
{
    Curve c(CCnurb::FromControlPoints(4, Row({{0, 0, 0}, {1, 3, 0}, {3, 3, 0}, {4, 0, 1}}),
                                      Knots(4, {0, 1, 2, 3, 4, 5, 6, 7})));
    // With order 4 the range runs from the fourth knot to the fourth from the end, so knots 0 to 7
    // leave just [3, 4].
    EXPECT_EQ(c->GetStartParam(), 3.0);
    EXPECT_EQ(c->GetEndParam(), 4.0);
    CCnurb clamped(*c);
    clamped.ClampEnds();
    EXPECT_EQ(clamped.pointCount, 4);
    // Clamping repeats the two range ends four times and drops the knots outside. The point count
    // stays 4, but the points move so that the shape is kept.
    EXPECT_EQ(clamped.knots.GetValues(), (std::vector<double>{3, 3, 3, 3, 4, 4, 4, 4}));
    ExpectTraces(*c, 3, 4, clamped);
}

TEST(CCnurbKnots, Parts)
{
    Curve c = RatCubic();
    CCnurb part(*c);
    part.GetPart(0.2, 0.7);
    // The part keeps its original parameters 0.2 to 0.7 and is not mapped to 0 to 1, so later
    // calls can go on using the old values.
    EXPECT_DOUBLE_EQ(part.GetStartParam(), 0.2);
    EXPECT_DOUBLE_EQ(part.GetEndParam(), 0.7);
    EXPECT_TRUE(part.IsValid());
    ExpectTraces(*c, 0.2, 0.7, part);

    CCnurb back(*c);
    // A start larger than the end yields the same part run backwards.
    back.GetPart(0.7, 0.2);
    ExpectTraces(*c, 0.7, 0.2, back);

    CCnurb whole(*c);
    // The full range needs no cut, so the result must be equal to the original with no rounding at
    // all.
    whole.GetPart(0, 1);
    EXPECT_TRUE(whole.IsEqual(*c, 0.0));
    CCnurb reversed(*c);
    reversed.GetPart(1, 0);
    EXPECT_EQ(reversed.pointCount, c->pointCount);
    ExpectTraces(*c, 1, 0, reversed);

    CCnurb point(*c);
    point.SetColor(0x123456);
    // A range of length zero gives a straight curve of order 2 with two equal points. The weights
    // are dropped, while attributes such as the colour survive.
    point.GetPart(0.5, 0.5);
    EXPECT_EQ(point.order, 2);
    EXPECT_EQ(point.pointCount, 2);
    EXPECT_FALSE(point.IsWeighted());
    ExpectNear(point.GetStartPoint(), c->PointAt(0.5), 1e-12);
    ExpectNear(point.GetEndPoint(), c->PointAt(0.5), 1e-12);
    EXPECT_EQ(point.GetColor(), 0x123456u);
}

TEST(CCnurbKnots, PartBetweenFullMultiplicityKnots)
{
    // A chain of two cubic pieces with a doubled... tripled inner knot: the
    // part [0.5, 1] must still be cut although 0.5 needs no insertion.
    Curve c(CCnurb::FromControlPoints(4, Row({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {3, 0, 0}, {4, 1, 0}, {5, 1, 0}, {6, 0, 0}}),
                                      Knots(4, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1})));
    CCnurb part(*c);
    part.GetPart(0.5, 1.0);
    // The fourfold knot at 0.5 separates the pieces, so the second half consists of exactly the
    // last four control points.
    EXPECT_EQ(part.pointCount, 4);
    ExpectTraces(*c, 0.5, 1.0, part);
}

TEST(CCnurbKnots, ElevateOrder)
{
    const std::vector<CVertex> p{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    Curve bez(CCnurb::FromControlPoints(4, Row(p), Knots(4, {0, 0, 0, 0, 1, 1, 1, 1})));
    CCnurb five(*bez);
    five.ElevateOrder(5);
    EXPECT_EQ(five.order, 5);
    // Raising a single Bezier piece by one order adds one control point: 4 become 5.
    EXPECT_EQ(five.pointCount, 5);
    ExpectTraces(*bez, 0, 1, five);
    CCnurb same(*bez);
    // Order 17 is refused and the curve is left untouched.
    same.ElevateOrder(17);
    EXPECT_TRUE(same.IsEqual(*bez, 0.0));

    for (const Curve& c : Samples()) {
        for (int target : {c->order + 1, c->order + 3}) {
            CCnurb e(*c);
            e.ElevateOrder(target);
            ASSERT_EQ(e.order, target);
            EXPECT_TRUE(e.IsValid());
            // Each non-empty span gains one point per added order. PolyCubic has 6 points and 3
            // spans, so order 5 gives 6 + 1 * 3 = 9 points and order 7 gives 15.
            EXPECT_EQ(e.pointCount, c->pointCount + (target - c->order) * c->knots.CountNonEmptySpans());
            EXPECT_EQ(e.IsWeighted(), c->IsWeighted());
            ExpectTraces(*c, c->GetStartParam(), c->GetEndParam(), e, 1e-9);
        }
    }
}

TEST(CCnurbKnots, ElevationKeepsTheSideOfAC0Knot)
{
    // Knot 0.1 of multiplicity 3 makes a corner of the cubic; the derivative
    // there is taken from the span that starts at it, before and after.
    const std::vector<CVertex> p{{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 3, 0}, {5, 1, 0}, {6, 4, 0}, {8, 0, 0}};
    // The knots are given as distinct values with their multiplicities: 4 + 3 + 4 = 11 knots,
    // which fits seven points of order 4.
    Curve c(CCnurb::FromControlPoints(4, Row(p), CKnots({0, 0.1, 1}, {4, 3, 4}, 4)));
    ASSERT_TRUE(c->IsValid());
    for (int target : {5, 6, 8}) {
        CCnurb e(*c);
        e.ElevateOrder(target);
        ASSERT_EQ(e.order, target);
        ExpectNear(e.PointAt(0.1), c->PointAt(0.1), 1e-12);
        // The derivative jumps at this knot, so a change of side in the span search would show
        // here, although the position would still agree.
        ExpectNear(e.DerivativeAt(0.1), c->DerivativeAt(0.1), 1e-9);
        ExpectTraces(*c, 0, 1, e);
    }
}

TEST(CCnurbKnots, EmptyEndSpansFallBackToTheirNeighbours)
{
    // Unclamped cubic, knots 0 .. 11, range [3, 8]; raising an end knot to
    // multiplicity 3 leaves empty spans at that end.
    std::vector<CVertex> pts;
    for (int i = 0; i < 8; ++i) pts.push_back(CVertex(i, (i * 7 % 5) - 2.0, 0.5 * i));
    std::vector<double> kv;
    for (int i = 0; i <= 11; ++i) kv.push_back(i);
    Curve c(CCnurb::FromControlPoints(4, Row(pts), Knots(4, kv)));
    // Both ends are tried, since an empty span at the end and one at the start have to fall back
    // in opposite directions.
    for (double at : {8.0, 3.0}) {
        CCnurb s(*c);
        s.SplitAt(at, 3);
        ASSERT_EQ(s.knots.Multiplicity(at), 3);
        // 2.5 and 8.5 lie outside the range [3, 8]. There the curve continues the polynomial of
        // its end span, and the inserted knots must not change that.
        for (double t : {2.5, 3.0, 3.4, 5.5, 7.9, 8.0, 8.5}) {
            ExpectNear(s.PointAt(t), c->PointAt(t), 1e-9);
            ExpectNear(s.DerivativeAt(t), c->DerivativeAt(t), 1e-9);
        }
    }
}

TEST(CCnurbAppend, SharedJointAndElevation)
{
    Curve a = PolyCubic();
    Curve b(CCnurb::FromControlPoints(4, Row({{6, 0, 0}, {7, -1, 0}, {8, 0, 0}, {9, 2, 0}}), Knots(4, {0, 0, 0, 0, 1, 1, 1, 1})));
    CCnurb ab(*a);
    ab.Append(*b);
    // The joint point is stored once: 6 + 4 - 1 = 9. The joint knot keeps multiplicity 3, one less
    // than the order, so the pieces meet in position without a forced common tangent.
    EXPECT_EQ(ab.pointCount, a->pointCount + b->pointCount - 1);
    EXPECT_EQ(ab.knots.Multiplicity(1.0), 3);
    EXPECT_TRUE(ab.IsValid());
    // GetPart cuts in place, so the lambda works on a copy of ab. The appended curve's range 0 to
    // 1 has moved to 1 to 2.
    ExpectTraces(*a, 0, 1, [&] { CCnurb h(ab); h.GetPart(0, 1); return h; }());
    ExpectTraces(*b, 0, 1, [&] { CCnurb h(ab); h.GetPart(1, 2); return h; }());

    // A quadratic is raised (on a copy) before it is appended to a cubic.
    Curve q(CCnurb::FromControlPoints(3, Row({{6, 0, 0}, {7, 1, 0}, {8, 0, 0}}), Knots(3, {0, 0, 0, 1, 1, 1})));
    CCnurb aq(*a);
    aq.Append(*q);
    EXPECT_EQ(aq.order, 4);
    EXPECT_EQ(q->order, 3);
    ExpectNear(aq.GetEndPoint(), CVertex(8, 0, 0), 1e-12);
    // The appended quadratic starts at parameter 1, so 1.5 in the joined curve is its own 0.5.
    ExpectNear(aq.PointAt(1.5), q->PointAt(0.5), 1e-12);
}

TEST(CCnurbAppend, RationalArcToPolynomialCurve)
{
    Curve line(CCnurb::FromTwoPoints(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    Curve arc(CCnurb::FromArc(CVertex(1, 1, 0), -kPi / 2, 0.0, 1.0));
    CCnurb joined(*line);
    // The line has neither the order nor the weights of the arc. Joining raises it to order 3 and
    // gives it weights, the first of which is 1.
    joined.Append(*arc);
    EXPECT_TRUE(joined.IsWeighted());
    EXPECT_EQ(joined.order, 3);
    EXPECT_EQ(joined.weights.elements.front(), 1.0);
    EXPECT_TRUE(joined.IsValid());
    const double a = joined.GetStartParam(), e = joined.GetEndParam();
    for (int i = 0; i <= 20; ++i) {
        const double t = a + (e - a) * i / 20.0;
        const CVertex p = joined.PointAt(t);
        // The line ends at x = 1 and the arc lies to the right of that, so x decides which shape a
        // point must satisfy; the parameter of the joint is not needed.
        if (p.x <= 1.0 + 1e-12)
            EXPECT_NEAR(p.y, 0.0, 1e-12);
        else
            EXPECT_NEAR(Distance(p, CVertex(1, 1, 0)), 1.0, 1e-12);
    }
}

TEST(CCnurbAppend, HigherOrderPolynomialCurveToARationalArc)
{
    Curve arc(CCnurb::FromArc(CVertex(0, 0, 0), 0.0, kPi / 2, 1.0));
    std::vector<CVertex> p = kSix;
    // The quarter arc ends at (0, 1), so the cubic is moved up by 1 to start there and no bridge
    // is inserted.
    for (CVertex& v : p) v = v + CVektor(0, 1, 0);
    Curve cubic(CCnurb::FromControlPoints(4, Row(p), Knots(4, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1})));
    CCnurb joined(*arc);
    EXPECT_TRUE(joined.Append(*cubic));
    EXPECT_EQ(joined.order, 4);
    // The arc grows from 3 to 4 points when raised to order 4; with the cubic's 6 and one shared
    // point that makes 9.
    EXPECT_EQ(joined.pointCount, 9);
    EXPECT_TRUE(joined.IsWeighted());
    EXPECT_TRUE(joined.IsValid());
    ExpectTraces(*arc, 0, kPi / 2, [&] { CCnurb h(joined); h.GetPart(0, kPi / 2); return h; }());
    ExpectTraces(*cubic, 0, 1, [&] { CCnurb h(joined); h.GetPart(kPi / 2, kPi / 2 + 1); return h; }());
}

TEST(CCnurbAppend, RefusesWhatItCannotRaiseAndChangesNothing)
{
    // An inner knot of full multiplicity splits the quadratic in two; its
    // order is not raised, so it cannot take a cubic.
    Curve broken(CCnurb::FromControlPoints(3, Row({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}, {5, 0, 0}}),
                                           Knots(3, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1})));
    Curve cubic(CCnurb::FromControlPoints(4, Row({{5, 0, 0}, {6, 1, 0}, {7, 1, 0}, {8, 0, 0}}), Knots(4, {0, 0, 0, 0, 1, 1, 1, 1})));
    CCnurb a(*broken);
    // Both directions are tried: here the curve being extended would have to be raised, further
    // down the one being appended. Either way Append returns false and leaves its object
    // unchanged.
    EXPECT_FALSE(a.Append(*cubic));
    EXPECT_TRUE(a.IsEqual(*broken, 0.0));
    EXPECT_EQ(a.order, 3);
    CCnurb b(*cubic);
    EXPECT_FALSE(b.Append(*broken));
    EXPECT_TRUE(b.IsEqual(*cubic, 0.0));
}

TEST(CCnurbAppend, JointWeightsKeepBothShapes)
{
    // b starts with weight 2 where a ends with weight 1: both parts must
    // keep their shape.
    Curve a(CCnurb::FromControlPoints(3, Row({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), Weights({1, 3, 1}), Knots(3, {0, 0, 0, 1, 1, 1})));
    // Multiplying all weights of a rational curve by one factor does not change its shape. Scaling
    // these by 1/2 gives 1, 0.5 and 2, which matches the end weight of a; changing the joint
    // weight alone would bend one of the parts.
    Curve b(CCnurb::FromControlPoints(3, Row({{2, 0, 0}, {3, -1, 0}, {4, 0, 0}}), Weights({2, 1, 4}), Knots(3, {0, 0, 0, 1, 1, 1})));
    CCnurb ab(*a);
    ab.Append(*b);
    ExpectTraces(*a, 0, 1, [&] { CCnurb h(ab); h.GetPart(0, 1); return h; }(), 1e-12);
    ExpectTraces(*b, 0, 1, [&] { CCnurb h(ab); h.GetPart(1, 2); return h; }(), 1e-12);
}

TEST(CCnurbAppend, UnclampedEndsAreClampedForTheJoint)
{
    // The joint takes the end knots and end control points; on a curve whose
    // knots run on past its range they are not its ends.
    const UnclampedChain c = MakeUnclampedChain();
    // The unclamped curve is used in both roles, first as the curve that is extended and then as
    // the one that is appended.
    const std::pair<const CCnurb*, const CCnurb*> cases[] = {{c.open.get(), c.after.get()},
                                                             {c.before.get(), c.open.get()}};
    for (const auto& [a, b] : cases) {
        CCnurb ab(*a);
        ASSERT_TRUE(ab.Append(*b));
        EXPECT_TRUE(ab.IsValid());
        ExpectJoinedAtTheirParameters(ab, *a, *b);
    }
}

TEST(CCnurbAppend, GapIsBridgedByAStraightSpan)
{
    for (int k : {2, 3, 4}) {
        std::vector<CVertex> pa, pb;
        for (int i = 0; i < k + 1; ++i) {
            pa.push_back(CVertex(i, (i % 2) * 0.5, 0));
            pb.push_back(CVertex(10 + i, -(i % 2) * 0.5, 0));
        }
        // k zeros, one inner knot and k ones are 2k + 1 knots, as needed for k + 1 points of order
        // k.
        std::vector<double> kv(std::size_t(k), 0.0);
        kv.push_back(0.5);
        kv.insert(kv.end(), std::size_t(k), 1.0);
        Curve a(CCnurb::FromControlPoints(k, Row(pa), Knots(k, kv)));
        Curve b(CCnurb::FromControlPoints(k, Row(pb), Knots(k, kv)));
        CCnurb ab(*a);
        ab.Append(*b);
        ASSERT_TRUE(ab.IsValid()) << k;
        EXPECT_EQ(ab.knots.count, ab.pointCount + ab.order);
        const CVertex E = a->GetEndPoint(), S = b->GetStartPoint();
        // The bridge takes up the parameters 1 to 2. It must be linear in the parameter as well as
        // straight: f = 0.25 lies a quarter of the way from E to S. The second curve then moves to
        // 2 to 3.
        for (double f : {0.0, 0.25, 0.5, 1.0})
            ExpectNear(ab.PointAt(1.0 + f), LerpPoint(E, S, f), 1e-12);
        ExpectTraces(*b, 0, 1, [&] { CCnurb h(ab); h.GetPart(2, 3); return h; }());
    }
}

TEST(CCnurbLength, MatchesClosedForms)
{
    const double parabola = std::sqrt(5.0) / 2 + std::asinh(2.0) / 4;  // y = x^2 on [0, 1]
    // These control points give x = t and y = t * t, so the curve is exactly the parabola whose
    // length is about 1.479.
    Curve quad(CCnurb::FromControlPoints(3, Row({{0, 0, 0}, {0.5, 0, 0}, {1, 1, 0}}), Knots(3, {0, 0, 0, 1, 1, 1})));
    // Elevation and knot insertion keep the shape, so the length has to stay the same while the
    // integration sees other orders and spans.
    auto raised = [](const Curve& c, int order) {
        Curve e(new CCnurb(*c));
        e->ElevateOrder(order);
        return e;
    };
    auto split = [](Curve c) {
        c->SplitAt(0.3, 1);
        c->SplitAt(0.7, 2);
        return c;
    };
    // The constant pieces jump between their points, and the jumps count as length: 1 + 1 = 2. The
    // polyline gives 5 + 6 = 11, and an arc gives radius times angle, 3 * 5.3 = 15.9.
    const struct {
        const char* what;
        Curve curve;
        double length;
    } cases[] = {
        {"constant pieces", Curve(CCnurb::FromControlPoints(1, Row({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), Knots(1, {0, 1, 2, 3}))), 2.0},
        {"polyline", Curve(CCnurb::FromControlPoints(2, Row({{0, 0, 0}, {3, 4, 0}, {3, 10, 0}}), Knots(2, {0, 0, 0.4, 1, 1}))), 11.0},
        {"parabola", Curve(new CCnurb(*quad)), parabola},
        {"parabola of order 4 with inner knots", split(raised(quad, 4)), parabola},
        {"parabola of order 6", raised(quad, 6), parabola},
        {"arc", Curve(CCnurb::FromArc(CVertex(1, 2, 0), 0.2, 5.5, 3.0)), 3.0 * 5.3},
        {"arc of order 5", raised(Curve(CCnurb::FromArc(CVertex(1, 2, 0), 0.2, 5.5, 3.0)), 5), 3.0 * 5.3},
        {"arc with inner knots", split(Curve(CCnurb::FromArc(CVertex(0, 0, 0), 0.0, 1.0, 2.0))), 2.0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.curve && c.curve->IsValid()) << c.what;
        // The tolerance is relative to the expected length.
        EXPECT_NEAR(c.curve->GetLength(), c.length, 1e-9 * c.length) << c.what;
    }
}

TEST(CCnurbBezier, PolynomialAndRationalChains)
{
    Curve c = PolyCubic();
    // ToBezier hands over a new object that the caller owns. Should it be of another type, the
    // cast gives null and the assertion below stops the test.
    std::unique_ptr<CCseg> chain(dynamic_cast<CCseg*>(c->ToBezier(0.01)));
    ASSERT_TRUE(chain);
    // A polynomial span is already a Bezier curve in another basis, so the three spans become
    // three segments and match to rounding error.
    EXPECT_EQ(chain->segmentCount, 3);
    EXPECT_TRUE(chain->IsValid());
    ExpectTraces(*c, 0, 1, *chain, 1e-12);
    // The chain counts the degree here: a segment of a curve of order 4 reports 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chain->GetSegmentOrder(i), 3);

    // Polynomial pieces cannot form an exact circle, so the quarter arc is split and approximated.
    // The radius is checked within 0.02, twice the tolerance asked for.
    Curve quarter(CCnurb::FromArc(CVertex(), 0, kPi / 2, 10.0));
    std::unique_ptr<CCseg> arc(dynamic_cast<CCseg*>(quarter->ToBezier(0.01)));
    ASSERT_TRUE(arc);
    EXPECT_GT(arc->segmentCount, 1);
    for (int i = 0; i <= 100; ++i)
        EXPECT_NEAR(arc->PointAt(arc->GetStartParam() + (arc->GetEndParam() - arc->GetStartParam()) * i / 100.0).Length(), 10.0, 0.02);
}

namespace {

// Distance from q to a dense polyline through pts: the nearest vertex
// first, then the two edges beside it.
double DistanceToPolyline(const std::vector<CVertex>& pts, const CVertex& q)
{
    std::size_t nearest = 0;
    double best2 = HUGE_VAL;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double d2 = SquaredDistance(q, pts[i]);
        if (d2 < best2) {
            best2 = d2;
            nearest = i;
        }
    }
    double best = std::sqrt(best2);
    // Edge i joins points i - 1 and i. At the first or last vertex just one edge exists, and the
    // limits leave out the other. pts must not be empty.
    for (std::size_t i = std::max<std::size_t>(nearest, 1); i <= std::min(nearest + 1, pts.size() - 1); ++i) {
        const CVektor d = pts[i] - pts[i - 1];
        const double len2 = Dot(d, d);
        // The projection is clamped to the edge, and two equal points give s = 0 instead of a
        // division by zero.
        const double s = len2 > 0.0 ? std::clamp(Dot(q - pts[i - 1], d) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, Distance(q, pts[i - 1] + d * s));
    }
    return best;
}

}  // namespace

TEST(CCnurbBezier, RationalChainsKeepTheToleranceBothWays)
{
    // Random rational curves with strongly varying weights: the chain must
    // stay within the tolerance along the whole curve, not only where the
    // refinement looked; and the curve must stay near the chain, which may
    // bulge where the curve does not. A distance is the nearest of a dense
    // polyline of the other curve, tightened by a projection onto it.
    std::mt19937 rng(7);
    // Drawing the logarithm spreads the weights evenly over their ratios, so 0.05 to 0.1 is as
    // likely as 10 to 20.
    std::uniform_real_distribution<double> coord(-10.0, 10.0), logWeight(std::log(0.05), std::log(20.0));
    constexpr int kDense = 2000;
    auto dense = [](const CGeo& g) {
        std::vector<CVertex> v;
        const double s0 = g.GetStartParam(), s1 = g.GetEndParam();
        for (int i = 0; i <= kDense; ++i)
            v.push_back(g.PointAt(s0 + (s1 - s0) * i / kDense));
        return v;
    };
    auto distance = [](const CSpline& to, const std::vector<CVertex>& toPts, const CVertex& q) {
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < toPts.size(); ++i)
            if (SquaredDistance(q, toPts[i]) < SquaredDistance(q, toPts[nearest]))
                nearest = i;
        // Turns the index of the nearest sample back into a parameter, the inverse of the spacing
        // used in dense. It serves as the start for the local search in NearestParamFrom.
        const double t = to.GetStartParam() + (to.GetEndParam() - to.GetStartParam()) * double(nearest) / kDense;
        return std::min(DistanceToPolyline(toPts, q), Distance(q, to.PointAt(to.NearestParamFrom(t, q))));
    };
    const double tol = 0.001;
    // Order 2 stays out: its chains are the same straight pieces.
    for (int trial = 0; trial < 48; ++trial) {
        // Orders 3 to 5 are paired with one to five inner knots. The cycles of 3 and 5 combine, so
        // the fifteen pairings come round about three times in 48 trials.
        const int order = 3 + trial % 3;
        const int n = order + 1 + trial % 5;
        std::vector<CVertex> pts;
        std::vector<double> w;
        for (int i = 0; i < n; ++i) {
            pts.emplace_back(coord(rng), coord(rng), coord(rng));
            w.push_back(std::exp(logWeight(rng)));
        }
        // Clamped knots with evenly spaced inner values. For order 3 and n = 5 there are two inner
        // knots, 1/3 and 2/3, which makes 3 + 2 + 3 = 8 in all.
        std::vector<double> inner(std::size_t(order), 0.0);
        for (int i = 1; i <= n - order; ++i)
            inner.push_back(double(i) / double(n - order + 1));
        inner.insert(inner.end(), std::size_t(order), 1.0);
        Curve c(CCnurb::FromControlPoints(order, Row(pts), Weights(w), Knots(order, inner)));
        ASSERT_TRUE(c && c->IsValid()) << trial;
        std::unique_ptr<CCseg> chain(dynamic_cast<CCseg*>(c->ToBezier(tol)));
        ASSERT_TRUE(chain) << trial;
        const std::vector<CVertex> chainPts = dense(*chain), curvePts = dense(*c);
        double curveToChain = 0.0, chainToCurve = 0.0;
        // Every twentieth sample is measured, 101 in each direction, against all 2001 samples of
        // the other curve.
        for (int i = 0; i <= kDense; i += 20) {
            curveToChain = std::max(curveToChain, distance(*chain, chainPts, curvePts[std::size_t(i)]));
            chainToCurve = std::max(chainToCurve, distance(*c, curvePts, chainPts[std::size_t(i)]));
        }
        EXPECT_LE(curveToChain, tol) << "trial " << trial << " order " << order;
        EXPECT_LE(chainToCurve, tol) << "trial " << trial << " order " << order;
    }
}

TEST(CCnurbBezier, RationalChainsKeepTheToleranceAlongEverySegment)
{
    // Distances are taken along every segment of the chain, several points
    // each, and along every span of the curve between the chain's joints: a
    // long chain looked at in a fixed number of points over the whole curve
    // hides the segments that stray (a check of span midpoints alone once
    // let chains of higher orders stray 30 times the tolerance). Each
    // distance is to a point of the other curve (at the same parameter, or
    // projected from there or from the nearest of its points around the
    // segment), so it bounds the true distance from above.
    const struct {
        const char* what;
        int trials, minOrder, maxOrder, minSpans, maxSpans;
        double minWeight, maxWeight;
    } families[] = {
        {"orders 3 to 8, 3 to 8 spans, weights 0.2 to 5", 148, 3, 8, 3, 8, 0.2, 5.0},
        {"orders 3 to 5, 1 to 5 spans, weights 0.05 to 20", 48, 3, 5, 1, 5, 0.05, 20.0},
    };
    const double tol = 0.001;
    static constexpr int kPerSegment = 8;
    // From q to the curve to, projected from the same parameter t and from
    // the nearest of to's points around the segment [a, b].
    auto distance = [](const CSpline& to, double a, double b, double t, const CVertex& q) {
        // Two candidates come first: the point at the same parameter, and the point found by
        // searching from there. The search is local and can stop at a distant minimum, so a second
        // start is tried below.
        double best = std::min(Distance(q, to.PointAt(t)), Distance(q, to.PointAt(to.NearestParamFrom(t, q))));
        // The window reaches half a segment beyond both ends, because the nearest point may belong
        // to a neighbour; it is clipped to the range of the curve.
        const double lo = std::max(to.GetStartParam(), a - (b - a) / 2), hi = std::min(to.GetEndParam(), b + (b - a) / 2);
        double from = t, nearest = HUGE_VAL;
        // 17 samples across the window pick the second start for the local search.
        for (int i = 0; i <= 2 * kPerSegment; ++i) {
            const double s = lo + (hi - lo) * i / (2 * kPerSegment);
            if (const double d = Distance(q, to.PointAt(s)); d < nearest) {
                nearest = d;
                from = s;
            }
        }
        return std::min(best, Distance(q, to.PointAt(to.NearestParamFrom(from, q))));
    };
    for (const auto& family : families) {
        SCOPED_TRACE(family.what);
        // Each family starts again from the same seed, so adding or changing one does not alter
        // the curves of the others.
        std::mt19937 rng(81);
        std::uniform_real_distribution<double> coord(-10.0, 10.0),
            logWeight(std::log(family.minWeight), std::log(family.maxWeight));
        std::uniform_int_distribution<int> orders(family.minOrder, family.maxOrder),
            spans(family.minSpans, family.maxSpans);
        int straying = 0;
        double worst = 0.0;
        for (int trial = 0; trial < family.trials; ++trial) {
            const int order = orders(rng);
            // A clamped curve with s spans has order - 1 + s points: order 4 with 3 spans gives 6
            // points and 2 inner knots. One span means no inner knots at all.
            const int n = order - 1 + spans(rng);
            std::vector<CVertex> pts;
            std::vector<double> w;
            for (int i = 0; i < n; ++i) {
                pts.emplace_back(coord(rng), coord(rng), coord(rng));
                w.push_back(std::exp(logWeight(rng)));
            }
            std::vector<double> inner(std::size_t(order), 0.0);
            for (int i = 1; i <= n - order; ++i)
                inner.push_back(double(i) / double(n - order + 1));
            inner.insert(inner.end(), std::size_t(order), 1.0);
            Curve c(CCnurb::FromControlPoints(order, Row(pts), Weights(w), Knots(order, inner)));
            ASSERT_TRUE(c && c->IsValid()) << trial;
            std::unique_ptr<CCseg> chain(dynamic_cast<CCseg*>(c->ToBezier(tol)));
            ASSERT_TRUE(chain) << trial;
            double stray = 0.0;
            for (int j = 0; j < chain->segmentCount; ++j) {
                // The chain keeps the parameters of the curve, so the boundaries of a segment also
                // mark the matching stretch of the curve and one t can be used for both.
                const double a = chain->knots.GetBoundary(j), b = chain->knots.GetBoundary(j + 1);
                // Nine points per segment, both joints included.
                for (int i = 0; i <= kPerSegment; ++i) {
                    const double t = a + (b - a) * i / kPerSegment;
                    // First from the chain to the curve, then from the curve to the chain; a bulge
                    // on either side counts.
                    stray = std::max(stray, distance(*c, a, b, t, chain->PointAt(t)));
                    stray = std::max(stray, distance(*chain, a, b, t, c->PointAt(t)));
                }
            }
            // Curves beyond the tolerance are counted instead of failing one by one, so that a
            // single message reports the worst distance of the whole family.
            if (stray > tol)
                ++straying;
            worst = std::max(worst, stray);
        }
        EXPECT_EQ(straying, 0) << "worst distance " << worst;
    }
}

TEST(CCnurbBezier, ToleranceAtOrBelowZeroMeansTheDefaultAndTheSplittingIsBounded)
{
    // A strongly weighted rational cubic: a tolerance of 0 once split it
    // for minutes into thousands of pieces. 0 and below mean 0.01.
    Curve c(CCnurb::FromControlPoints(4, Row({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}), Weights({1, 30, 0.05, 1}),
                                      Knots(4, {0, 0, 0, 0, 1, 1, 1, 1})));
    std::unique_ptr<CCseg> byDefault(dynamic_cast<CCseg*>(c->ToBezier(0.01)));
    ASSERT_TRUE(byDefault);
    // NaN is tested too, because it fails every comparison and would pass unnoticed through a
    // plain check for values at or below zero. Equal segment counts show that the default of 0.01
    // was used.
    for (double tol : {0.0, -1.0, std::nan("")}) {
        std::unique_ptr<CCseg> chain(dynamic_cast<CCseg*>(c->ToBezier(tol)));
        ASSERT_TRUE(chain) << tol;
        EXPECT_EQ(chain->segmentCount, byDefault->segmentCount) << tol;
    }
    // A tolerance the numbers cannot hold ends with a bounded chain.
    std::unique_ptr<CCseg> tiny(dynamic_cast<CCseg*>(c->ToBezier(1e-300)));
    ASSERT_TRUE(tiny);
    // 1e-300 is positive, so the default does not apply; the limit on the number of pieces has to
    // end the splitting.
    EXPECT_LE(tiny->segmentCount, 2048);
}
