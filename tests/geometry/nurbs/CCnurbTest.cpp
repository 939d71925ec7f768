/*
 * Exercises CCnurb from its knot and weight layout, through its constructions, to storage. Two
 * builders supply a polynomial and a rational cubic on the same points and knots, and the tests on
 * validity, equality and archiving alter or copy these. The construction tests build curves from
 * arcs, circles, conics, a segment chain and an edge, then compare them with the source's
 * equation, points or evaluation. Curve is an owning pointer, so whatever a factory, ToNurbs or
 * Clone returns is released when its test ends.
 */
#include "geometry/core/CConic.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CTransform.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "tests/geometry/nurbs/NurbsTestUtil.h"
#include "platform/CObjectArchive.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace nurbstest;

using Curve = std::unique_ptr<CCnurb>;

// A cubic of 6 points with an interior knot structure worth testing.
Curve TwoSpanCubic()
{
    // The knot count must be points plus order, here 6 + 4 = 10. Four equal knots at each end pin
    // the curve to its first and last points, and 0.3 and 0.6 cut the range into three spans.
    return Curve(CCnurb::FromControlPoints(
        4, Row({{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 3, 0}, {5, 1, 2}, {6, 0, 0}}),
        Knots(4, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1})));
}

// Shares points and knots with TwoSpanCubic but adds one positive weight per point. The weights
// differ from each other, so they cannot cancel and the curve stays rational.
Curve RationalCubic()
{
    return Curve(CCnurb::FromControlPoints(
        4, Row({{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 3, 0}, {5, 1, 2}, {6, 0, 0}}),
        Weights({1, 2, 0.5, 1.5, 3, 1}), Knots(4, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1})));
}

}  // namespace

// --- data model and constructions -----------------------------------------------------

TEST(CCnurbModel, EqualWeightsMakeAPolynomialCurve)
{
    const auto pts = Row({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    const CKnots k = Knots(3, {0, 0, 0, 1, 1, 1});
    // A common weight cancels between numerator and denominator of the rational form, so 2.5
    // everywhere changes no point. The factory therefore stores no weights and gives the
    // polynomial type.
    Curve equal(CCnurb::FromControlPoints(3, pts, Weights({2.5, 2.5, 2.5}), k));
    EXPECT_EQ(equal->GetType(), GT_CNURB);
    EXPECT_EQ(equal->GetWeightCount(), 0);
    EXPECT_TRUE(equal->IsType(GT_SPLINE_FAMILY));
    EXPECT_FALSE(equal->IsType(GT_CNURB_RATIONAL));

    // A difference of 1e-6 in one weight is already enough to keep all three and switch the type
    // to rational.
    Curve differs(CCnurb::FromControlPoints(3, pts, Weights({2.5, 2.5 + 1e-6, 2.5}), k));
    EXPECT_EQ(differs->GetType(), GT_CNURB_RATIONAL);
    EXPECT_TRUE(differs->IsRationalNurbsCurve());
    EXPECT_EQ(differs->GetWeightCount(), 3);
    EXPECT_TRUE(differs->IsValid());
}

TEST(CCnurbModel, CountsAndSegmentTable)
{
    Curve c = TwoSpanCubic();
    EXPECT_EQ(c->segmentCount, 3);
    EXPECT_EQ(c->GetKnotCount(), 10);
    // Index 7 lies beyond the three segments and still yields 3. The value is the degree, one less
    // than the curve's order of 4.
    EXPECT_EQ(c->GetSegmentOrder(7), 3);
    // One entry more than there are segments: the closing 5 is the index of the last of the six
    // points.
    EXPECT_EQ(c->segmentStart, (std::vector<std::uint32_t>{0, 1, 2, 5}));
    // Seven default points suffice because only the knots matter here: 7 + 4 = 11 of them, and the
    // even steps 0, 1, 2, 3, 4 set the uniform flag.
    Curve seven(CCnurb::FromControlPoints(4, Row(std::vector<CVertex>(7)), Knots(4, {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4})));
    EXPECT_EQ(seven->GetKnotCount(), 11);
    EXPECT_TRUE(seven->knots.uniform);
}

TEST(CCnurbConstruct, QuarterArc)
{
    const CVertex c(1, 2, 3);
    Curve arc(CCnurb::FromArc(c, 0.0, kPi / 2, 2.0));
    ASSERT_TRUE(arc);
    ASSERT_EQ(arc->pointCount, 3);
    ExpectNear(arc->controlPoints.elements[0], CVertex(3, 2, 3), 1e-12);
    // The middle control point is off the circle, at the corner where the end tangents meet: x = 1
    // + 2 from the start, y = 2 + 2 from the end.
    ExpectNear(arc->controlPoints.elements[1], CVertex(3, 4, 3), 1e-12);
    ExpectNear(arc->controlPoints.elements[2], CVertex(1, 4, 3), 1e-12);
    // The middle weight is the cosine of half the sweep, which makes the quadratic an exact arc
    // rather than an approximation.
    EXPECT_NEAR(arc->weights.elements[1], std::cos(kPi / 4), 1e-15);
    EXPECT_EQ(arc->knots.GetValues(), (std::vector<double>{0, 0, 0, kPi / 2, kPi / 2, kPi / 2}));
    // Only the distance to the centre is checked, since inside the arc the parameter of a rational
    // quadratic is not exactly the angle.
    for (double t : {0.0, 0.1, kPi / 4, 1.3, kPi / 2})
        EXPECT_NEAR(Distance(arc->PointAt(t), c), 2.0, 1e-12) << t;
    EXPECT_NEAR(Dot(arc->DerivativeAt(0.0), arc->PointAt(0.0) - c), 0.0, 1e-12);
}

TEST(CCnurbConstruct, FullArcReversedArcAndZeroSweep)
{
    Curve full(CCnurb::FromArc(CVertex(), 0.0, 2 * kPi, 1.0));
    // Four quarter arcs share their joints, giving 4 * 2 + 1 = 9 points. Each joint angle appears
    // twice in the knots, so 9 + 3 = 12 values.
    ASSERT_EQ(full->pointCount, 9);
    EXPECT_EQ(full->knots.GetValues(), (std::vector<double>{0, 0, 0, kPi / 2, kPi / 2, kPi, kPi, 3 * kPi / 2,
                                                             3 * kPi / 2, 2 * kPi, 2 * kPi, 2 * kPi}));
    for (int i = 0; i <= 64; ++i)
        EXPECT_NEAR(full->PointAt(2 * kPi * i / 64).Length(), 1.0, 1e-12);

    const CVertex c(5, 0, 0);
    // A sweep from pi down to 0 still needs increasing knots, so the range becomes 0 to pi while
    // the points run backwards. Parameter t then matches pi - t on the forward arc.
    Curve back(CCnurb::FromArc(c, kPi, 0.0, 1.0));
    ExpectNear(back->controlPoints.elements[0], CVertex(4, 0, 0), 1e-12);
    EXPECT_NEAR(back->GetStartParam(), 0.0, 1e-15);
    EXPECT_NEAR(back->GetEndParam(), kPi, 1e-15);
    Curve fwd(CCnurb::FromArc(c, 0.0, kPi, 1.0));
    for (double t : {0.0, 0.7, 2.0, kPi})
        ExpectNear(back->PointAt(t), fwd->PointAt(kPi - t), 1e-12);

    // An empty sweep still yields a full quadratic: three coincident points and six knots equal to
    // the angle 0.5.
    Curve none(CCnurb::FromArc(CVertex(), 0.5, 0.5, 1.0));
    ASSERT_EQ(none->pointCount, 3);
    EXPECT_EQ(none->controlPoints.elements[0], none->controlPoints.elements[2]);
    EXPECT_EQ(none->controlPoints.elements[0], none->controlPoints.elements[1]);
    EXPECT_EQ(none->knots.GetValues(), std::vector<double>(6, 0.5));

    // Angles from a file must not decide the allocation.
    EXPECT_EQ(CCnurb::FromArc(CVertex(), 0.0, 1e30, 1.0), nullptr);
    // NaN needs its own case because ordered comparisons with it are false, so a plain upper limit
    // on the sweep would not catch it.
    EXPECT_EQ(CCnurb::FromArc(CVertex(), 0.0, std::nan(""), 1.0), nullptr);
}

TEST(CCnurbConstruct, CircleLiesAtZeroHeight)
{
    // The centre's height of 5 must not reach the curve, and the negative radius must still give
    // points 2 away from the centre.
    const CCircle circle(CVertex(1, 1, 5), -2.0, 0.0, kPi / 3);
    Curve c(dynamic_cast<CCnurb*>(circle.ToNurbs()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetType(), GT_CNURB_RATIONAL);
    for (double t : {c->GetStartParam(), c->GetEndParam(), 0.5 * (c->GetStartParam() + c->GetEndParam())}) {
        EXPECT_NEAR(c->PointAt(t).z, 0.0, 1e-15);
        EXPECT_NEAR(Distance(c->PointAt(t), CVertex(1, 1, 0)), 2.0, 1e-12);
    }
    ExpectNear(c->GetStartPoint(), CVertex(circle.start.x, circle.start.y, 0.0), 1e-12);
    ExpectNear(c->GetEndPoint(), CVertex(circle.end.x, circle.end.y, 0.0), 1e-12);
}

TEST(CCnurbConstruct, ConicsInPiecesOfAtMost120Degrees)
{
    // x^2 / 4 + y^2 = 1
    const CConic full({0.25, 0, 1, 0, 0, -1}, CVertex(2, 0, 0), CVertex(2, 0, 0));
    Curve e(dynamic_cast<CCnurb*>(full.ToNurbs()));
    ASSERT_TRUE(e);
    // Equal start and end points mean the whole ellipse, built from four pieces with 4 * 2 + 1 = 9
    // points. The knots split 0 to 1 into quarters instead of carrying angles.
    ASSERT_EQ(e->pointCount, 9);
    EXPECT_EQ(e->knots.GetValues(), (std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}));
    for (int i = 0; i <= 50; ++i) {
        const CVertex p = e->PointAt(i / 50.0);
        EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y, 1.0, 1e-9) << i;
    }

    const double a = kPi / 3;
    const CConic arc({0.25, 0, 1, 0, 0, -1}, CVertex(2, 0, 0), CVertex(2 * std::cos(a), std::sin(a), 0));
    Curve s(CCnurb::FromConic(arc));
    // A 60 degree piece stays below the limit and needs no split, so three points on a single span
    // are enough.
    ASSERT_EQ(s->pointCount, 3);
    EXPECT_EQ(s->knots.GetValues(), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    for (int i = 0; i <= 10; ++i) {
        const CVertex p = s->PointAt(i / 10.0);
        EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y, 1.0, 1e-9) << i;
    }
}

TEST(CCnurbConstruct, ParabolaSplitsStayOnTheCurve)
{
    // y = x^2 from x = -1 to x = 2: the split formula of the other conics
    // divides by zero here.
    const CConic parabola({1, 0, 0, 0, -1, 0}, CVertex(-1, 1, 0), CVertex(2, 4, 0));
    Curve c(CCnurb::FromConic(parabola));
    ASSERT_TRUE(c);
    for (const CVertex& p : c->controlPoints.elements)
        EXPECT_TRUE(p.IsFinite());
    for (int i = 0; i <= 20; ++i) {
        const CVertex p = c->PointAt(i / 20.0);
        EXPECT_NEAR(p.y, p.x * p.x, 1e-9) << i;
    }
}

TEST(CCnurbConstruct, ChainOfLineAndCubic)
{
    COrder orders;
    orders.orders = {1, 3};
    std::unique_ptr<CCseg> chain(CCseg::FromPointsAndOrders({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 0, 0}}, orders));
    ASSERT_TRUE(chain);
    chain->SetName("Kontur");
    Curve c(dynamic_cast<CCnurb*>(chain->ToNurbs()));
    ASSERT_TRUE(c);
    // The chain's highest degree, 3, decides the common order of 4, so the line has to be raised
    // to a cubic.
    EXPECT_EQ(c->order, 4);
    // The raised line has four points and the cubic adds three after the shared joint, 4 + 3 = 7.
    EXPECT_EQ(c->pointCount, 7);
    // Empty spans count too: 7 - 4 + 1 = 4, of which two have zero width at the triple knot 1.0.
    EXPECT_EQ(c->segmentCount, 4);
    EXPECT_EQ(c->knots.Multiplicity(1.0), 3);
    EXPECT_EQ(c->GetName(), "Kontur");
    EXPECT_TRUE(c->IsValid());
    ExpectSameShape(*c, *chain, 1e-12);
}

TEST(CCnurbConstruct, LinesAndHooks)
{
    const CEdge edge(CVertex(1, 2, 3), CVertex(4, 6, 3));
    Curve line(dynamic_cast<CCnurb*>(edge.ToNurbs()));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->order, 2);
    EXPECT_EQ(line->knots.GetValues(), (std::vector<double>{0, 0, 1, 1}));
    ExpectNear(line->PointAt(0.5), CVertex(2.5, 4, 3), 1e-12);

    Curve copy(dynamic_cast<CCnurb*>(line->Clone()));
    ASSERT_TRUE(copy);
    // A clone gets its own UID, yet IsEqual at zero tolerance still holds, so the UID takes no
    // part in equality.
    EXPECT_NE(copy->GetUID(), line->GetUID());
    EXPECT_TRUE(copy->IsEqual(*line, 0.0));

    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CCnurb"));
    EXPECT_NE(dynamic_cast<CCnurb*>(made.get()), nullptr);
}

TEST(CCnurbModel, EqualityIsExactOnWeights)
{
    Curve a = RationalCubic();
    CCnurb b(*a);
    EXPECT_TRUE(a->IsEqual(b, 0.0));
    // The tolerance does not extend to weights: a change of 1e-12 breaks equality even with a
    // tolerance of 1.0.
    b.weights.elements[2] += 1e-12;
    EXPECT_FALSE(a->IsEqual(b, 1.0));
    CCnurb c(*a);
    c.spareFlag = 7;
    EXPECT_FALSE(a->IsEqual(c, 1.0));
    // Assignment has to bring back spareFlag as well, otherwise the 7 set above would keep the
    // curves unequal.
    c = *a;
    EXPECT_TRUE(a->IsEqual(c, 0.0));
}

TEST(CCnurbModel, WeightsThatAreNotPositiveNumbersMakeTheCurveInvalid)
{
    EXPECT_TRUE(RationalCubic()->IsValid());
    for (double w : {0.0, -0.5, std::nan(""), HUGE_VAL}) {
        Curve c = RationalCubic();
        c->weights.elements[2] = w;
        EXPECT_FALSE(c->IsValid()) << w;
    }
}

TEST(CCnurbModel, AKnotSpanTooNarrowToDivideByMakesTheCurveInvalid)
{
    // The first span (0 to 0.3) narrowed to the given width: a fuzzed
    // file's 5e-312 evaluated to NaN while the curve passed as valid.
    struct Case {
        double span;
        bool valid;
    };
    // The accepted widths reach down to 1e-90 and the rejected ones start at 1e-200, so the limit
    // lies somewhere between them.
    for (const Case k : {Case{1e-9, true}, Case{1e-90, true}, Case{5e-312, false}, Case{1e-200, false}}) {
        Curve c = TwoSpanCubic();
        // Index 4 is the first knot after the four leading zeros, so its value is the width of the
        // first span.
        c->knots.values[4] = k.span;
        EXPECT_EQ(c->IsValid(), k.valid) << k.span;
        if (k.valid) {
            const CVertex p = c->PointAt(0.5 * k.span);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << k.span;
        }
    }
}

TEST(CCnurbStorage, ArchiveRoundTripAndHostileBytes)
{
    Curve a = RationalCubic();
    a->SetName("Bogen");
    // A non-default flag makes the comparison after loading meaningful, because IsEqual also looks
    // at spareFlag.
    a->spareFlag = 1;
    CObjectArchive out;
    a->Serialize(out);
    const std::vector<unsigned char> bytes = out.GetBuffer();

    CCnurb back;
    CObjectArchive in(bytes.data(), bytes.size());
    back.Serialize(in);
    EXPECT_TRUE(back.IsEqual(*a, 0.0));
    EXPECT_EQ(back.GetName(), "Bogen");
    ExpectSameShape(back, *a);

    // Each shortened buffer, beginning with an empty one, must raise the archive exception. The
    // half-loaded curve must then still survive an evaluation.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        CCnurb broken;
        CObjectArchive part(bytes.data(), cut);
        EXPECT_THROW(broken.Serialize(part), CObjectArchiveException) << cut;
        (void)broken.PointAt(0.5);
    }
}
