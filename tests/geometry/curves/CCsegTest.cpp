/*
 * Checks CCseg, a chain of Bezier segments that share their joints and may differ in order,
 * together with what it inherits from CSpline. Most tests build a chain through MakeChain,
 * sometimes replace its knots by uneven ones from Breakpoints, then evaluate, edit, store or
 * sample it. Edits work in place, so the tests copy the chain first and compare both at equal
 * parameters. Further groups cover validity checks on damaged chains, flat and archive storage,
 * projection of points and conversion to polylines.
 */
#include "geometry/core/CKnots.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCseg.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using Chain = std::unique_ptr<CCseg>;

// Takes ownership of the raw pointer from the factory. A chain uses the sum of its orders plus one
// points, since neighbours share a joint; without other knots each segment spans one parameter
// unit. A failed check is recorded but does not stop the calling test.
Chain MakeChain(const std::vector<CVertex>& pts, std::vector<std::uint8_t> orders)
{
    COrder o;
    o.orders = std::move(orders);
    Chain c(CCseg::FromPointsAndOrders(pts, o));
    EXPECT_TRUE(c && c->IsValid());
    return c;
}

// Makes uneven knots with one value per segment end, so a chain of three segments needs four
// values. The count has to be read before the values are moved away.
CKnots Breakpoints(std::vector<double> values)
{
    CKnots k;
    k.uniform = false;
    k.order = 0;
    k.count = int(values.size());
    k.spans = k.count - 1;
    k.values = std::move(values);
    return k;
}

// Cubic quarter circle of radius 1 about the origin from (1,0) to (0,1).
constexpr double kArc = 0.5522847498307936;  // 4/3 (sqrt 2 - 1)

// The inner points lie kArc from the ends along the end tangents.
Chain QuarterCircle()
{
    return MakeChain({{1, 0, 0}, {1, kArc, 0}, {kArc, 1, 0}, {0, 1, 0}}, {3});
}

// Full circle of four cubic quarters, closed.
Chain FullCircle()
{
    std::vector<CVertex> pts;
    for (int q = 0; q < 4; ++q) {
        const double a = q * std::numbers::pi / 2;
        const CVertex p0(std::cos(a), std::sin(a), 0);
        const CVertex t0(-std::sin(a), std::cos(a), 0);
        // The end point and its tangent belong to the next quarter as well; turning p1 by 90
        // degrees gives the direction of travel there.
        const CVertex p1(std::cos(a + std::numbers::pi / 2), std::sin(a + std::numbers::pi / 2), 0);
        const CVertex t1(-p1.y, p1.x, 0);
        // Each quarter adds its start and two inner points, and its end is the start of the next
        // one. Four quarters give 12 points, plus the closing one.
        pts.push_back(p0);
        pts.push_back(p0 + kArc * t0);
        pts.push_back(p1 - kArc * t1);
    }
    // Repeating the first point closes the circle exactly, while a computed sin(2 pi) would leave
    // a gap of about 2e-16.
    pts.push_back(pts.front());
    return MakeChain(pts, {3, 3, 3, 3});
}

// Line, cubic and quadratic joined: orders 1, 3, 2.
Chain MixedChain()
{
    // The line uses points 0 and 1, the cubic 1 to 4 and the quadratic 4 to 6, which is 1 + 3 + 2
    // + 1 = 7 points.
    return MakeChain({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 1, 1}, {5, 0, 0}, {6, -2, 0}, {8, 0, 0}}, {1, 3, 2});
}

TEST(CCsegEval, KnownCubicOnUnitAndWideSpan)
{
    Chain c = MakeChain({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {3});
    ExpectNear(c->PointAt(0.5), {1.5, 0.75, 0}, 1e-12);
    ExpectNear(c->DerivativeAt(0.5), {3, 0, 0}, 1e-12);
    // Stretching the span to [0, 2] puts the same curve point at t = 1 and halves the derivative
    // from 3 to 1.5.
    c->knots = Breakpoints({0, 2});
    ExpectNear(c->PointAt(1.0), {1.5, 0.75, 0}, 1e-12);
    ExpectNear(c->DerivativeAt(1.0), {1.5, 0, 0}, 1e-12);
}

TEST(CCsegEval, QuarterCircleAgainstClosedForm)
{
    Chain c = QuarterCircle();
    // The cubic's own closed form at u: sum of Bernstein terms.
    for (double u : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double b0 = std::pow(1 - u, 3), b1 = 3 * u * (1 - u) * (1 - u), b2 = 3 * u * u * (1 - u), b3 = u * u * u;
        ExpectNear(c->PointAt(u), {b0 + b1 + kArc * b2, kArc * b1 + b2 + b3, 0}, 1e-12);
        // The approximation stays within 3e-4 of the unit circle.
        const CVertex p = c->PointAt(u);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 3e-4);
    }
    // At the middle the cubic meets the circle: 0.5 + 0.375 * kArc = 0.7071, hence the much
    // tighter tolerance.
    ExpectNear(c->PointAt(0.5), {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-15);
    // The tangent is not scaled to unit length: it is 3 times the difference of the first two
    // control points.
    ExpectNear(c->GetStartTangent(), {0, 3 * kArc, 0}, 1e-12);
    EXPECT_NEAR(c->CurvatureAt(0.5), 1.0, 1e-2);
    EXPECT_NEAR(c->GetMaxCurvature(), c->CurvatureAt(0.5), 1e-15);
}

TEST(CCsegEval, StraightChainIsLinear)
{
    // The segments are 3 and 6 long, which makes the total 9. Both span one parameter unit, so the
    // derivative equals the full difference of their end points.
    Chain c = MakeChain({{0, 0, 0}, {1, 2, 2}, {3, 6, 6}}, {1, 1});
    ExpectNear(c->PointAt(0.5), {0.5, 1, 1}, 1e-12);
    ExpectNear(c->PointAt(1.5), {2, 4, 4}, 1e-12);
    ExpectNear(c->DerivativeAt(1.5), {2, 4, 4}, 1e-12);
    ExpectNear(c->SecondDerivativeAt(0.3), {0, 0, 0}, 1e-12);
    EXPECT_EQ(c->GetMaxCurvature(), 0.0);
    EXPECT_EQ(c->CurvatureAt(0.5), 0.0);
    EXPECT_DOUBLE_EQ(c->GetLength(), 9.0);
    // Beyond the ends the end segments' polynomials continue.
    ExpectNear(c->PointAt(-1.0), {-1, -2, -2}, 1e-12);
}

TEST(CCsegEval, MixedOrdersAtJointsAndInside)
{
    Chain c = MixedChain();
    ASSERT_EQ(c->pointCount, 7);
    // The table holds the index of each segment's first point and, as an extra entry, the index of
    // the last point, so it is one longer than the number of segments.
    EXPECT_EQ(c->segmentStart, (std::vector<std::uint32_t>{0, 1, 4, 6}));
    ExpectNear(c->PointAt(0.25), {0.5, 0, 0}, 1e-12);
    ExpectNear(c->PointAt(1.0), {2, 0, 0}, 1e-12);
    ExpectNear(c->PointAt(1.5), {0.125 * 2 + 0.375 * 3 + 0.375 * 4 + 0.125 * 5, 0.375 + 0.375, 0.375}, 1e-12);
    ExpectNear(c->PointAt(2.5), {0.25 * 5 + 0.5 * 6 + 0.25 * 8, -1, 0}, 1e-12);
    ExpectNear(c->PointAt(3.0), {8, 0, 0}, 1e-12);
    // A parameter on a joint belongs to the segment that begins there, so t = 1 reports the cubic.
    // Segment indices outside the chain are moved to the first or last segment.
    EXPECT_EQ(c->GetOrderAt(1.0), 3);
    EXPECT_EQ(c->GetSegmentOrder(-1), 1);
    EXPECT_EQ(c->GetSegmentOrder(3), 2);
    // At the joint t = 1: arriving along the line, leaving along the cubic.
    ExpectNear(c->DerivativeAtSide(1.0, 0), {2, 0, 0}, 1e-12);
    ExpectNear(c->DerivativeAtSide(1.0, 1), {3, 3, 0}, 1e-12);
    ExpectNear(c->DerivativeAt(1.0), {3, 3, 0}, 1e-12);
}

TEST(CCsegEval, DerivativesMatchFiniteDifferencesOnUnevenKnots)
{
    Chain c = MixedChain();
    // The spans are 1.5, 0.3 and 2.2 long, so a missing division by the span length, once for the
    // first and twice for the second derivative, would show.
    c->knots = Breakpoints({-1.0, 0.5, 0.8, 3.0});
    const double h = 1e-6;
    // The samples stay farther than h from the breakpoints, so no difference reaches across a
    // joint, where the derivative may jump.
    for (double t : {-0.7, 0.0, 0.6, 0.75, 1.2, 2.9}) {
        const int span = c->knots.FindSpan(t);
        // The array receives the first derivative in d[0] and the second in d[1].
        std::array<CVektor, 2> d;
        c->GetDerivatives(t, span, d);
        const CVertex fd1 = (1.0 / (2 * h)) * (c->PointAt(t + h) - c->PointAt(t - h));
        ExpectNear(d[0], fd1, 1e-5);
        ExpectNear(c->DerivativeAt(t), d[0], 1e-12);
        const CVertex fd2 = (1.0 / (2 * h)) * (c->DerivativeAt(t + h) - c->DerivativeAt(t - h));
        ExpectNear(d[1], fd2, 1e-3);
        ExpectNear(c->SecondDerivativeAt(t), d[1], 1e-12);
    }
    // An explicit segment index evaluates that segment's polynomial anywhere.
    std::array<CVektor, 2> d;
    // Index 99 is taken as the last segment, which starts at 0.8 and is 2.2 long. Its derivative
    // is 2 / 2.2 times the blend of the point differences (1, -2, 0) and (2, 2, 0).
    c->GetDerivatives(2.0, 99, d);
    const double u = (2.0 - 0.8) / 2.2;
    ExpectNear(d[0], (2.0 / 2.2) * ((1 - u) * CVertex(1, -2, 0) + u * CVertex(2, 2, 0)), 1e-12);
}

TEST(CCsegLength, StraightAndArcAgainstExact)
{
    Chain line = MakeChain({{0, 0, 0}, {3, 4, 0}}, {1});
    EXPECT_DOUBLE_EQ(line->GetLength(), 5.0);
    // A straight line stored as a cubic measures by chords as well.
    Chain straightCubic = MakeChain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {3});
    EXPECT_NEAR(straightCubic->GetLength(), 3.0, 1e-12);
    // Quarter arc: chords for a sagitta of 0.01 stay within 0.5 % of pi/2.
    Chain arc = QuarterCircle();
    const double exact = std::numbers::pi / 2;
    EXPECT_LT(arc->GetLength(), exact + 1e-3);
    EXPECT_NEAR(arc->GetLength(), exact, 0.005 * exact);
    Chain circle = FullCircle();
    EXPECT_NEAR(circle->GetLength(), 2 * std::numbers::pi, 0.005 * 2 * std::numbers::pi);
}

TEST(CCsegLength, CurvedSegmentsMatchClosedForms)
{
    // y = x^2 on [0, 1] is the quadratic with control points (0,0) (0.5,0) (1,1);
    // (1/2) sqrt 5 + asinh(2) / 4 is its length.
    const double parabola = std::sqrt(5.0) / 2 + std::asinh(2.0) / 4;
    // The cubic is the quadratic raised by one order: its second inner point is 2/3 * (0.5, 0) +
    // 1/3 * (1, 1) = (2/3, 1/3). Storing the same curve in different ways must not change its
    // length.
    const struct {
        const char* what;
        Chain chain;
        double length;
    } cases[] = {
        {"quadratic", MakeChain({{0, 0, 0}, {0.5, 0, 0}, {1, 1, 0}}, {2}), parabola},
        {"the same as a cubic", MakeChain({{0, 0, 0}, {1.0 / 3, 0, 0}, {2.0 / 3, 1.0 / 3, 0}, {1, 1, 0}}, {3}), parabola},
        // The two halves at x = 0.5.
        {"two pieces", MakeChain({{0, 0, 0}, {0.25, 0, 0}, {0.5, 0.25, 0}, {0.75, 0.5, 0}, {1, 1, 0}}, {2, 2}), parabola},
        {"line and quadratic", MakeChain({{-3, -4, 0}, {0, 0, 0}, {0.5, 0, 0}, {1, 1, 0}}, {1, 2}), 5 + parabola},
    };
    // The tolerance is relative because the lengths range from about 1.48 to 6.48.
    for (const auto& c : cases) EXPECT_NEAR(c.chain->GetLength(), c.length, 1e-9 * c.length) << c.what;
}

TEST(CCsegEval, ZeroLengthSpansGiveTheirNeighbourOrNaN)
{
    COrder o;
    o.orders = {1, 2};
    // The second segment has no parameter length: its parameter belongs to the first.
    std::unique_ptr<CCseg> c(CCseg::CCsegFromKnots({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, o, Breakpoints({0, 1, 1})));
    // The line covers 2 units of x per parameter unit, so t = 1.5 continues it to x = 3. The empty
    // quadratic has no part in either result.
    ExpectNear(c->PointAt(1.0), CVertex(2, 0, 0), 1e-12);
    ExpectNear(c->PointAt(1.5), CVertex(3, 0, 0), 1e-12);
    // Nothing but empty spans: no point at all.
    o.orders = {1};
    std::unique_ptr<CCseg> d(CCseg::CCsegFromKnots({{1, 1, 0}, {2, 0, 0}}, o, Breakpoints({1, 1})));
    EXPECT_FALSE(d->IsValid());
    // With no span to divide by, NaN marks the missing point, so a caller can detect it with
    // isnan.
    EXPECT_TRUE(std::isnan(d->PointAt(1.0).x));
}

TEST(CCsegStructure, SplitKeepsShapeAndPartsRejoin)
{
    Chain c = MixedChain();
    // The copy keeps the state before the splits as the reference.
    Chain orig(new CCseg(*c));
    c->SplitAt(1.5, 7);
    c->SplitAt(0.25, 1);
    ASSERT_TRUE(c->IsValid());
    EXPECT_EQ(c->segmentCount, 5);
    // A split replaces a segment by two of the same order, so the orders become 1, 1, 3, 3, 2, and
    // one more point closes the sum at 11.
    EXPECT_EQ(c->pointCount, 1 + 1 + 1 + 3 + 3 + 2);
    // The step 0.0625 is exact in binary, so the loop meets the split parameters 0.25 and 1.5, the
    // joints and the end 3.0 without drift.
    for (double t = 0; t <= 3.0; t += 0.0625)
        ExpectNear(c->PointAt(t), orig->PointAt(t), 1e-12);
    // On a breakpoint, at or outside the ends nothing happens.
    for (double t : {1.0, 0.0, 3.0, -1.0, 4.0}) {
        Chain d(new CCseg(*orig));
        d->SplitAt(t, 1);
        EXPECT_TRUE(d->IsEqual(*orig, 0.0)) << t;
    }
    // The parts [0, 1.7] and [1.7, 3] together give the original points.
    Chain left(new CCseg(*orig)), right(new CCseg(*orig));
    // GetPart trims in place and keeps the original parameters: the right part starts at 1.7 and
    // not at 0, so both parts can be compared with the original at the same t.
    left->GetPart(0.0, 1.7);
    right->GetPart(1.7, 3.0);
    ASSERT_TRUE(left->IsValid());
    ASSERT_TRUE(right->IsValid());
    EXPECT_DOUBLE_EQ(left->GetEndParam(), 1.7);
    EXPECT_DOUBLE_EQ(right->GetStartParam(), 1.7);
    // Tolerance 0 requires both parts to arrive at the very same cut point, so that they rejoin
    // without a gap.
    ExpectNear(left->GetEndPoint(), right->GetStartPoint(), 0.0);
    for (double t = 0; t <= 3.0; t += 0.05)
        ExpectNear((t <= 1.7 ? left : right)->PointAt(t), orig->PointAt(t), 1e-12);
}

TEST(CCsegStructure, GetPartReversedAndWhole)
{
    Chain c = MixedChain();
    Chain whole(new CCseg(*c));
    whole->GetPart(0.0, 3.0);
    EXPECT_TRUE(whole->IsEqual(*c, 0.0));
    Chain fwd(new CCseg(*c)), back(new CCseg(*c));
    fwd->GetPart(0.4, 2.2);
    // Bounds in falling order give the same part run backwards, so point i of one matches point
    // count - 1 - i of the other.
    back->GetPart(2.2, 0.4);
    ASSERT_EQ(fwd->pointCount, back->pointCount);
    for (int i = 0; i < fwd->pointCount; ++i)
        ExpectNear(fwd->controlPoints.elements[std::size_t(i)],
                   back->controlPoints.elements[std::size_t(back->pointCount - 1 - i)], 1e-12);
}

TEST(CCsegStructure, ReverseTwiceRestores)
{
    Chain c = MixedChain();
    // Reversing keeps the parameter range and mirrors the knots in it, so t becomes 3.5 - t and
    // the breakpoints become 0, 1.5, 3, 3.5. These values are exact in binary, which lets a second
    // reversal restore them with tolerance 0.
    c->knots = Breakpoints({0.0, 0.5, 2.0, 3.5});
    Chain orig(new CCseg(*c));
    c->Reverse();
    ASSERT_TRUE(c->IsValid());
    ExpectNear(c->GetStartPoint(), orig->GetEndPoint(), 1e-12);
    ExpectNear(c->PointAt(3.5 - 1.2), orig->PointAt(1.2), 1e-12);
    // The order list turns round with the points, from 1, 3, 2 to 2, 3, 1.
    EXPECT_EQ(c->order.orders, (std::vector<std::uint8_t>{2, 3, 1}));
    c->Reverse();
    EXPECT_TRUE(c->IsEqual(*orig, 0.0));
}

TEST(CCsegStructure, ReparametrizeByLength)
{
    Chain c = MakeChain({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}, {1, 1});
    // The segments are 1 and 3 long, so the inner breakpoint falls at 1 / 4 of the total and the
    // range becomes 0 to 1.
    c->ReparametrizeByLength();
    EXPECT_EQ(c->knots.GetValues(), (std::vector<double>{0, 0.25, 1}));
    // One segment has no inner breakpoint to place, so its knots can stay uniform.
    Chain one = MakeChain({{0, 0, 0}, {5, 0, 0}}, {1});
    one->ReparametrizeByLength();
    EXPECT_TRUE(one->knots.uniform);
    // Without length the knots stay as they were.
    Chain dot = MakeChain({{1, 1, 1}, {1, 1, 1}}, {1});
    dot->ReparametrizeByLength();
    EXPECT_TRUE(dot->IsValid());
    EXPECT_DOUBLE_EQ(dot->GetEndParam(), 1.0);
}

TEST(CCsegStructure, ElevateCloseAndExtend)
{
    Chain c = MakeChain({{0, 0, 0}, {3, 3, 0}}, {1});
    // The arguments are segment and new order. Refused are an order no higher than the present
    // one, a segment that does not exist and an order above 15.
    EXPECT_FALSE(c->ElevateSegmentOrder(0, 1));
    EXPECT_FALSE(c->ElevateSegmentOrder(1, 3));
    EXPECT_FALSE(c->ElevateSegmentOrder(0, 16));
    // Raising a line to a cubic puts the points at thirds, here at 0, 1, 2 and 3 on both axes.
    ASSERT_TRUE(c->ElevateSegmentOrder(0, 3));
    ASSERT_TRUE(c->IsValid());
    for (int i = 0; i < 4; ++i)
        ExpectNear(c->controlPoints.elements[std::size_t(i)], {double(i), double(i), 0}, 1e-15);

    Chain mixed = MixedChain();
    Chain orig(new CCseg(*mixed));
    // Raising the last segment from 2 to 5 lengthens the point list by three, while the curve and
    // its parameters must stay the same.
    ASSERT_TRUE(mixed->ElevateSegmentOrder(2, 5));
    ASSERT_TRUE(mixed->IsValid());
    for (double t = 0; t <= 3.0; t += 0.1)
        ExpectNear(mixed->PointAt(t), orig->PointAt(t), 1e-12);

    Chain open = MakeChain({{0, 0, 0}, {0.001, 0, 0}}, {1});
    // A target only 1e-7 from the end point adds no segment, which keeps segments of almost no
    // length out of the chain.
    open->AppendLineTo({0.001, 1e-7, 0});
    EXPECT_EQ(open->segmentCount, 1);
    Chain gap(new CCseg(*open));
    gap->CloseWithLine(0.0010000001);  // a tolerance above the gap: nothing
    EXPECT_EQ(gap->segmentCount, 1);
    gap->CloseWithLine(0.001);  // ends exactly 0.001 apart: closed
    EXPECT_EQ(gap->segmentCount, 2);
    ASSERT_TRUE(gap->IsValid());
    ExpectNear(gap->GetEndPoint(), gap->GetStartPoint(), 0.0);
    gap->CloseWithLine(0.001);  // ends coincide now: nothing
    EXPECT_EQ(gap->segmentCount, 2);

    // A line put in front extends the knots downwards to -1 instead of shifting them, so
    // parameters already in use still refer to the same points.
    open->PrependLineFrom({-1, 0, 0});
    open->AppendLineTo({1, 0, 0});
    ASSERT_TRUE(open->IsValid());
    EXPECT_EQ(open->segmentCount, 3);
    EXPECT_DOUBLE_EQ(open->GetStartParam(), -1.0);
    EXPECT_DOUBLE_EQ(open->GetEndParam(), 2.0);
    ExpectNear(open->PointAt(-0.5), {-0.5, 0, 0}, 1e-12);
}

TEST(CCsegStructure, EndPointsTransformAndCopies)
{
    Chain c = MixedChain();
    // Setting an end moves that one control point and leaves its neighbours alone, as the check of
    // element 1 shows.
    c->SetStartPoint({-1, 0, 0});
    c->SetEndPoint({9, 0, 0});
    ExpectNear(c->GetStartPoint(), {-1, 0, 0}, 1e-12);
    ExpectNear(c->GetEndPoint(), {9, 0, 0}, 1e-12);
    ExpectNear(c->controlPoints.elements[1], {2, 0, 0}, 1e-12);

    CTransform t;
    t.Translate(CVektor(1, 2, 3));
    Chain moved(new CCseg(*c));
    moved->Transform(t);
    ExpectNear(moved->PointAt(1.3), c->PointAt(1.3) + CVertex(1, 2, 3), 1e-12);

    // A chain already is in Bezier form, so the result is an equal chain. It is a new object with
    // its own UID, and the caller owns it.
    std::unique_ptr<CGeo> copy(c->ToBezier(0.01));
    auto* chain = KsDynamicDowncast<CCseg>(copy.get());
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->IsEqual(*c, 0.0));
    EXPECT_NE(chain->GetUID(), c->GetUID());
    // The NURBS curve code installs the conversion.
    const std::unique_ptr<CGeo> nurbs(c->ToNurbs());
    ASSERT_NE(nurbs, nullptr);
    EXPECT_TRUE(nurbs->IsNurbsCurve());

    CCseg assigned;
    assigned = *c;
    EXPECT_TRUE(assigned.IsEqual(*c, 0.0));
    // The index table has to come along with an assignment, since evaluation uses it to find the
    // points of a segment.
    EXPECT_EQ(assigned.segmentStart, c->segmentStart);
}

TEST(CCsegBase, IsValidRefusesBrokenRecords)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*breakIt)(CCseg&);
    };
    // Each entry spoils one thing in a valid chain. The cases with order 16 and order 0 rebuild
    // the index table, so that a stale table is not what gets them refused.
    const Case cases[] = {
        {"no segments", [](CCseg& c) { c = CCseg(); }},
        {"table disagrees", [](CCseg& c) { c.segmentStart[2] += 1; }},
        {"point count", [](CCseg& c) { c.pointCount += 1; }},
        {"coordinate 1e20", [](CCseg& c) { c.controlPoints.elements[3].y = 1e20; }},
        {"coordinate -1e20", [](CCseg& c) { c.controlPoints.elements[0].z = -1e20; }},
        {"empty range", [](CCseg& c) { c.knots = Breakpoints({1, 1, 1, 1}); }},
        {"span count", [](CCseg& c) { c.knots = Breakpoints({0, 1, 2}); }},
        {"uniform span count", [](CCseg& c) { c.knots.spans = 5; c.knots.count = 6; }},
        {"unsorted breakpoints", [](CCseg& c) { c.knots = Breakpoints({0, 2, 1, 3}); }},
        {"NaN breakpoint", [](CCseg& c) { c.knots = Breakpoints({0, std::nan(""), 2, 3}); }},
        {"order 16", [](CCseg& c) { c.order[0] = 16; c.BuildSegmentIndex(); }},
        {"order 0", [](CCseg& c) { c.order[1] = 0; c.BuildSegmentIndex(); }},
        {"order list length", [](CCseg& c) { c.order.orders.push_back(1); }},
    };
    for (const Case& k : cases) {
        // Every case gets a fresh chain, because the damage is done in place.
        Chain c = MixedChain();
        k.breakIt(*c);
        EXPECT_FALSE(c->IsValid()) << k.what;
        // Evaluating a broken chain stays inside its storage.
        (void)c->PointAt(1.5);
        (void)c->DerivativeAt(2.5);
    }
    // Orders outside 1..15 are refused even when the counts agree with them:
    // by the construction, and by IsValid for a record that holds them.
    for (std::uint8_t bad : {std::uint8_t(0), std::uint8_t(16)}) {
        COrder o;
        o.orders = {1, bad, 1};
        // The number of points follows the bad order: 1 + 0 + 1 + 1 = 3 for order 0 and 1 + 16 + 1
        // + 1 = 19 for order 16. The counts therefore agree, and the order itself is what is
        // wrong.
        std::vector<CVertex> pts(std::size_t(o.SumOfOrders()) + 1);
        for (std::size_t i = 0; i < pts.size(); ++i)
            pts[i] = CVertex(double(i), 1, 0);
        // The two factories differ: FromPointsAndOrders returns null for a bad order, while
        // CCsegFromKnots returns an object, so its callers must ask IsValid themselves.
        EXPECT_FALSE(Chain(CCseg::FromPointsAndOrders(pts, o))) << int(bad);
        Chain c(CCseg::CCsegFromKnots(pts, o, CKnots()));
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->IsValid()) << int(bad);
        (void)c->PointAt(1.5);
        (void)c->SecondDerivativeAt(1.5);
    }
    // The base class can be created alone but holds no usable curve.
    CSpline bare;
    EXPECT_FALSE(bare.IsValid());
    EXPECT_EQ(int(bare.GetType()), 0);
}

TEST(CCsegBase, SegmentCountLimit)
{
    std::vector<CVertex> pts(CSpline::kMaxSegments + 2);
    for (std::size_t i = 0; i < pts.size(); ++i)
        pts[i] = CVertex(double(i), 0, 0);
    Chain c = MakeChain(pts, std::vector<std::uint8_t>(CSpline::kMaxSegments, 1));
    EXPECT_TRUE(c->IsValid());
    // Appending does not enforce the limit itself; the extra segment is added and IsValid then
    // refuses the chain. The target lies far from the end, so the line is not dropped as too
    // short.
    c->AppendLineTo({-5, 0, 0});
    EXPECT_FALSE(c->IsValid());
}

TEST(CCsegBase, ClosedEqualAndSegmentPoints)
{
    Chain c = MakeChain({{0, 0, 0}, {1, 0, 0}, {1e-6, 0, 0}}, {1, 1});
    // The comparison is strict: a gap equal to the tolerance still counts as open.
    EXPECT_FALSE(c->IsClosed(1e-6));
    EXPECT_TRUE(c->IsClosed(1.1e-6));
    // A chain equals itself even with a negative tolerance, but an identical copy does not.
    // Comparing an object with itself is therefore settled before any distance is measured.
    EXPECT_TRUE(c->IsEqual(*c, -1.0));
    Chain copy(new CCseg(*c));
    EXPECT_TRUE(c->IsEqual(*copy, 0.0));
    EXPECT_FALSE(c->IsEqual(*copy, -1.0));
    // A shift of 0.01 lies between the two tolerances, so the first comparison must fail and the
    // second must pass.
    copy->controlPoints.elements[1].x += 0.01;
    EXPECT_FALSE(c->IsEqual(*copy, 0.005));
    EXPECT_TRUE(c->IsEqual(*copy, 0.02));

    Chain m = MixedChain();
    // The matrix is a copy owned by the caller, with one column per point, so order 3 gives 4.
    // Changes reach the chain through SetSegmentPoints; column 1 of segment 1 is chain point 1 + 1
    // = 2.
    std::unique_ptr<CMatrix2D<CVertex>> seg(m->GetSegmentPoints(1));
    ASSERT_EQ(seg->columns, 4u);
    ExpectNear(seg->elements[3], {5, 0, 0}, 1e-12);
    seg->elements[1] = CVertex(7, 7, 7);
    m->SetSegmentPoints(1, *seg);
    ExpectNear(m->controlPoints.elements[2], {7, 7, 7}, 1e-12);
}

TEST(CCsegStorage, FlatRecordRoundTripAndRefusal)
{
    Chain c = MixedChain();
    c->knots = Breakpoints({0, 0.5, 2, 3.5});
    c->SetName("Kontur \xC3\xA4");
    // A call with size 0 and a null buffer just reports the number of bytes needed.
    const std::size_t needed = c->SaveFlat(0, nullptr);
    EXPECT_EQ(needed, c->CSpline::SaveFlat(0, nullptr) + 3 + 16);
    // Seven points take 24 bytes each, three doubles, and the four breakpoints take 8 bytes each.
    // The chain itself adds one byte per order, the 3 in the line above.
    EXPECT_EQ(c->CSpline::SaveFlat(0, nullptr), 62 + 24 * 7 + (26 + 8 * 4) + 2 * 8);
    // The fill byte makes any write visible.
    std::vector<unsigned char> buf(needed, 0xAB);
    // A buffer that is too small still returns the full size, so the caller has to compare the
    // result with its own size to learn whether something was written.
    EXPECT_EQ(c->SaveFlat(needed - 1, buf.data()), needed);
    EXPECT_EQ(buf[0], 0xAB);  // one byte short: nothing written
    ASSERT_EQ(c->SaveFlat(needed, buf.data()), needed);

    CCseg back;
    // Loading returns the number of bytes consumed, or 0 when the record is refused.
    ASSERT_EQ(back.LoadFlat(buf.data(), buf.size()), needed);
    EXPECT_TRUE(back.IsValid());
    EXPECT_TRUE(back.IsEqual(*c, 0.0));
    EXPECT_EQ(back.GetName(), "Kontur \xC3\xA4");
    EXPECT_EQ(back.segmentStart, c->segmentStart);

    // Every truncation is refused and leaves the target untouched.
    for (std::size_t n = 0; n < needed; ++n) {
        CCseg t;
        EXPECT_EQ(t.LoadFlat(buf.data(), n), 0u) << n;
        // The count is still 0, so a record that breaks off halfway leaves no partly filled chain
        // behind.
        EXPECT_EQ(t.segmentCount, 0);
    }
}

TEST(CCsegStorage, FlatRecordWithHostileCounts)
{
    Chain c = MixedChain();
    std::vector<unsigned char> buf(c->SaveFlat(0, nullptr));
    c->SaveFlat(buf.size(), buf.data());
    // Grid column count far beyond the buffer.
    std::vector<unsigned char> bad = buf;
    // Read as a little-endian 32-bit number these bytes are 2147483647. The count must be checked
    // against the remaining bytes before it is used to allocate or copy.
    bad[34] = 0xFF; bad[35] = 0xFF; bad[36] = 0xFF; bad[37] = 0x7F;
    CCseg t;
    EXPECT_EQ(t.LoadFlat(bad.data(), bad.size()), 0u);
    // Order bytes that do not match the counts load, but are not valid.
    bad = buf;
    // The order bytes end the record, so this sets the first of the three orders to 200. LoadFlat
    // accepts it, and it is left to IsValid to refuse the chain.
    bad[bad.size() - 3] = 200;
    ASSERT_NE(t.LoadFlat(bad.data(), bad.size()), 0u);
    EXPECT_FALSE(t.IsValid());
    (void)t.PointAt(0.5);
}

TEST(CSplineParams, ProjectionAndParamOfPoint)
{
    Chain c = MixedChain();
    for (double t : {0.3, 1.4, 2.6}) {
        // Evaluating and projecting back must return to the same parameter on the line, the cubic
        // and the quadratic alike.
        const double back = c->ParamOfPoint(c->PointAt(t));
        EXPECT_NEAR(back, t, 1e-6) << t;
    }
    // A joint comes back as the breakpoint itself.
    EXPECT_EQ(c->ParamOfPoint(CVertex(2, 0, 0)), 1.0);
    // Points beyond the ends project onto the ends of an open chain.
    EXPECT_EQ(c->ParamOfPoint(CVertex(-5, 0, 0)), 0.0);
    EXPECT_EQ(c->ParamOfPoint(CVertex(20, 0, 0)), 3.0);

    Chain circle = FullCircle();
    ASSERT_TRUE(circle->IsClosed(1e-6));
    const double a = 0.02;
    // The point lies just after the seam, where t = 0 and t = 4 meet, but the search starts at
    // 3.95, just before it. The projection has to cross the seam and still return a parameter
    // inside 0 to 4.
    const CVertex nearSeam(std::cos(a), std::sin(a), 0);
    const double t = circle->ProjectPoint(3.95, nearSeam);
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 4.0);
    // A point at radius 2 projects along its ray onto the circle, so the angle of 2 radians must
    // survive. The tolerance allows for the cubics being only near a circle.
    const double p = circle->ParamOfPoint(CVertex(2 * std::cos(2.0), 2 * std::sin(2.0), 0));
    EXPECT_NEAR(std::atan2(circle->PointAt(p).y, circle->PointAt(p).x), 2.0, 1e-3);
}

TEST(CSplineParams, SubdivisionRules)
{
    Chain arc = QuarterCircle();
    // A tolerance of 0 switches the curvature rule off and a range of 1e-7 is too short to divide,
    // so both give one piece. A tiny tolerance ends at the cap of 30.
    EXPECT_EQ(arc->CurvatureSubdivisions(0, 1, 0.0), 1);
    EXPECT_EQ(arc->CurvatureSubdivisions(0, 1e-7, 0.01), 1);
    EXPECT_EQ(arc->CurvatureSubdivisions(0, 1, 1e-12), 30);
    // On a unit circle a sagitta of 0.01 allows 2 * acos(0.99) = 0.283 radians per chord. The
    // quarter turn of 1.571 then needs 5.55, so 6 pieces, give or take one.
    const int n = arc->CurvatureSubdivisions(0, 1, 0.01);
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 7);
    // The chord of 1.414 divided by 0.5 is 2.83, rounded up to 3.
    EXPECT_EQ(arc->ChordSubdivisions(0, 1, 0.5), 3);  // chord sqrt 2
    EXPECT_EQ(arc->ChordSubdivisions(0, 1, 100), 1);
    // Degenerate lengths give a bounded count, never an undefined one.
    EXPECT_GE(arc->ChordSubdivisions(0, 1, 0.0), 1);
    EXPECT_EQ(arc->ChordSubdivisions(0.5, 0.5, 0.0), 1);
}

TEST(CSplinePolyline, SamplingRules)
{
    Chain c = MakeChain({{0, 0, 0}, {10, 0, 0}, {11, 1, 0}, {12, 1, 0}, {13, 0, 0}}, {1, 3});
    // The arguments after the mode are the curvature tolerance and the longest chord allowed. The
    // caller owns the polyline.
    std::unique_ptr<CVertexArray> p(c->ToPolyline(0, 0.01, 1000));
    ASSERT_TRUE(p);
    // The straight span adds only its end point.
    ASSERT_GE(p->Points().size(), 3u);
    ExpectNear(p->Points()[0], {0, 0, 0}, 1e-12);
    ExpectNear(p->Points()[1], {10, 0, 0}, 1e-12);
    ExpectNear(p->Points().back(), {13, 0, 0}, 1e-12);
    // Taking off the start point and the end of the line leaves one point per piece of the cubic.
    const std::size_t curved = p->Points().size() - 2;
    EXPECT_EQ(int(curved), c->CurvatureSubdivisions(1, 2, 0.01));

    std::unique_ptr<CVertexArray> off(c->ToPolyline(0, 0.0, 999.0));
    EXPECT_EQ(off->Points().size(), 3u);  // tolerance 0 and length rule off: one piece per span
    // At 998.9 the length rule is on, but neither span is that long, so each still gives one
    // piece.
    std::unique_ptr<CVertexArray> on(c->ToPolyline(0, 0.0, 998.9));
    EXPECT_EQ(on->Points().size(), 3u);
    std::unique_ptr<CVertexArray> step(c->ToPolyline(0, 0.0, 1.0));
    // The line is 10 long and the cubic's chord is 3, so chords of 1 give 10 and 3 pieces after
    // the start point.
    EXPECT_EQ(step->Points().size(), 1u + 10u + 3u);  // chords of at most 1

    std::unique_ptr<CVertexArray> many(c->ToPolyline(50, 0.01, 1000));
    // 30 pieces at most; the straight span is held to chords not shorter than the tolerance.
    EXPECT_EQ(many->Points().size(), 1u + 30u + 30u);
    // With a tolerance of 5 the line of length 10 is held to 2 pieces, while the cubic still gets
    // the full 30.
    std::unique_ptr<CVertexArray> coarse(c->ToPolyline(50, 5.0, 1000));
    EXPECT_EQ(coarse->Points().size(), 1u + 2u + 30u);

    // Chords of at most 0.25: 40 pieces on the line, capped at 30 except in modes below -1.
    std::unique_ptr<CVertexArray> capped(c->ToPolyline(0, 0.0, 0.25));
    // The cubic's chord of 3 over 0.25 gives 12 pieces, which stays below the cap.
    EXPECT_EQ(capped->Points().size(), 1u + 30u + 12u);
    std::unique_ptr<CVertexArray> uncapped(c->ToPolyline(-2, 0.0, 0.25));
    EXPECT_EQ(uncapped->Points().size(), 1u + 40u + 12u);
    std::unique_ptr<CVertexArray> auto1(c->ToPolyline(-1, 123.0, 1000));
    EXPECT_GT(auto1->Points().size(), 3u);  // tolerance taken from the box, not the argument

    std::unique_ptr<CVertexMatrix> set(c->ToPolylineSet(0, 0.01, 1000));
    ASSERT_EQ(set->Rows().size(), 1u);
    // A single curve fills one row with the same points as ToPolyline.
    EXPECT_EQ(set->Rows()[0].Points().size(), p->Points().size());

    CCseg empty;
    // A chain without segments gives a null pointer instead of an empty polyline, so callers must
    // test the result.
    EXPECT_EQ(empty.ToPolyline(0, 0.01, 1000), nullptr);
}

TEST(CSplinePolyline, FlatCurveInModeMinusOne)
{
    // A curve in the XY plane has a zero z extent; the largest extent decides.
    Chain arc = QuarterCircle();
    // The control points span 1 by 1 by 0. Mode -1 takes a thousandth of the largest extent,
    // 0.001, as its tolerance and ignores the 0.0 passed in.
    std::unique_ptr<CVertexArray> p(arc->ToPolyline(-1, 0.0, 1000));
    EXPECT_EQ(int(p->Points().size()) - 1, arc->CurvatureSubdivisions(0, 1, 0.001));
}

} // namespace

namespace {

TEST(CCsegStorage, ObjectArchiveRoundTripAndTruncation)
{
    Chain c = MixedChain();
    c->knots = Breakpoints({0, 0.5, 2, 3.5});
    c->SetName("Walzkontur");
    CObjectArchive out;
    c->Serialize(out);
    // The bytes are copied out, so the later parts can edit or shorten them without touching the
    // archive.
    const std::vector<std::uint8_t> bytes = out.GetBuffer();

    CObjectArchive in(bytes.data(), bytes.size());
    CCseg back;
    back.Serialize(in);
    // Nothing may be left over, which shows that reading consumes just what writing produced.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_TRUE(back.IsValid());
    EXPECT_TRUE(back.IsEqual(*c, 0.0));
    EXPECT_EQ(back.GetName(), "Walzkontur");
    EXPECT_EQ(back.GetColor(), c->GetColor());

    // The stored start and end parameters are not read back: the knots decide.
    std::vector<std::uint8_t> edited = bytes;
    const double fake = 99.0;
    // Puts 99 over the eight bytes at offset 8. The loaded chain must still start at 0, the first
    // breakpoint, so a changed parameter field cannot move the curve.
    std::memcpy(edited.data() + 8, &fake, sizeof fake);
    CObjectArchive in2(edited.data(), edited.size());
    CCseg other;
    other.Serialize(in2);
    EXPECT_DOUBLE_EQ(other.GetStartParam(), 0.0);

    // Unlike LoadFlat, which returns 0, reading from an archive reports every truncated length by
    // an exception.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        CObjectArchive cut(bytes.data(), n);
        CCseg t;
        EXPECT_THROW(t.Serialize(cut), CObjectArchiveException) << n;
    }
}

} // namespace

namespace {

TEST(CCsegStructure, BoundingBoxOfControlPoints)
{
    Chain c = MixedChain();
    const BoundingBox box = c->GetBoundingBox();
    // The box covers the control points and can be larger than the curve: point (6, -2) sets ymin
    // to -2, although the quadratic only gets down to y = -1.
    EXPECT_EQ(box, BoundingBox(0, 8, -2, 1, 0, 1));
    // The chain lies inside the box of its control points.
    for (double t = 0; t <= 3.0; t += 0.1) {
        const CVertex p = c->PointAt(t);
        EXPECT_TRUE(p.x >= box.xmin && p.x <= box.xmax && p.y >= box.ymin && p.y <= box.ymax);
    }
    EXPECT_TRUE(CCseg().GetBoundingBox().IsEmpty());
}

} // namespace

namespace {

TEST(CCsegBase, KindsAndCreationByName)
{
    // Creating by name goes through the runtime class table and returns a base pointer that owns
    // the object; the downcast pointer merely borrows it. A chain made this way has no segments,
    // so it is not valid until it is filled.
    std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject("CCseg"));
    auto* chain = KsDynamicDowncast<CCseg>(obj.get());
    ASSERT_NE(chain, nullptr);
    EXPECT_FALSE(chain->IsValid());
    EXPECT_EQ(chain->GetName(), "Spline");
    EXPECT_EQ(chain->GetType(), GT_CSEG);
    // GetType gives the exact kind, while IsType also accepts the spline family the chain belongs
    // to.
    EXPECT_TRUE(chain->IsType(GT_SPLINE_FAMILY));
    EXPECT_TRUE(chain->IsType(GT_CSEG));
    EXPECT_FALSE(chain->IsType(GT_CPOLY));
    EXPECT_TRUE(chain->IsCurve() && chain->IsSpline() && chain->IsCseg());
    EXPECT_TRUE(obj->IsKindOf(KS_RUNTIME_CLASS(CSpline)));
    std::unique_ptr<CObject> bare(CRuntimeClass::CreateObject("CSpline"));
    ASSERT_NE(KsDynamicDowncast<CSpline>(bare.get()), nullptr);
    EXPECT_EQ(KsDynamicDowncast<CSpline>(bare.get())->GetType(), GT_GEO);
}

} // namespace
