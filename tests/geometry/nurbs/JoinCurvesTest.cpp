/*
 * Joins two curves end to end and checks the shape, type, point count and parameters of the
 * result. JoinCurves takes points, chains and NURBS curves and picks the result type, while
 * CCnurb::FromJoin is called directly on two NURBS curves. The last two arguments are the joint
 * mode and the distance up to which two ends count as meeting. Both return a new object the caller
 * must delete, hence the unique_ptr around nearly every call. The inputs are compared with the
 * result afterwards, so a join must leave them unchanged.
 */
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CurveServices.h"
#include "tests/geometry/nurbs/NurbsTestUtil.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <utility>

namespace {

using namespace nurbstest;
using Curve = std::unique_ptr<CCnurb>;

// One rational Bezier piece over [0, 1]. The eight knots fit exactly four points and four weights,
// so pass four of each.
Curve Cubic(const std::vector<CVertex>& p, const std::vector<double>& w)
{
    return Curve(CCnurb::FromControlPoints(4, Row(p), Weights(w), Knots(4, {0, 0, 0, 0, 1, 1, 1, 1})));
}

}  // namespace

TEST(JoinTwoCurves, PointsAndChains)
{
    const CGeoVertex p(CVertex(0, -2, 0));
    COrder o;
    o.orders = {3};
    std::unique_ptr<CCseg> chain(CCseg::FromPointsAndOrders({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, o));
    std::unique_ptr<CGeo> ext(JoinCurves(&p, chain.get(), 0, 0.001));
    ASSERT_TRUE(ext && ext->IsCseg());
    // The cubic is one segment and the stretch from the point to its start adds the second.
    EXPECT_EQ(static_cast<CCseg&>(*ext).segmentCount, 2);
    EXPECT_EQ(ext->GetStartPoint(), CVertex(0, -2, 0));

    // The same point before a rational curve: the curve is copied, not extended.
    Curve arc(CCnurb::FromArc(CVertex(-1, 0, 0), 0, kPi / 2, 1.0));
    std::unique_ptr<CGeo> copy(JoinCurves(&p, arc.get(), 0, 0.001));
    ASSERT_TRUE(copy && copy->IsRationalNurbsCurve());
    EXPECT_TRUE(static_cast<CCnurb&>(*copy).IsEqual(*arc, 0.0));

    // A polynomial NURBS curve goes through its chain form and is extended.
    Curve poly(CCnurb::FromTwoPoints(CVertex(1, 0, 0), CVertex(2, 0, 0)));
    std::unique_ptr<CGeo> line(JoinCurves(poly.get(), &p, 0, 0.001));
    ASSERT_TRUE(line && line->IsCseg());
    EXPECT_EQ(line->GetEndPoint(), CVertex(0, -2, 0));
}

TEST(JoinTwoCurves, PolynomialAndRationalMeetAsNurbs)
{
    Curve poly(CCnurb::FromTwoPoints(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    Curve arc(CCnurb::FromArc(CVertex(1, 1, 0), -kPi / 2, 0.0, 1.0));
    std::unique_ptr<CGeo> j(JoinCurves(poly.get(), arc.get(), 0, 0.001));
    ASSERT_TRUE(j && j->IsRationalNurbsCurve());
    const auto& c = static_cast<CCnurb&>(*j);
    // The straight curve has to be brought to the arc's order 3, since one NURBS curve has a
    // single order.
    EXPECT_EQ(c.order, 3);
    EXPECT_EQ(c.weights.elements[0], 1.0);
    ExpectNear(c.GetEndPoint(), CVertex(2, 1, 0), 1e-12);
    // The arc's parameter range is pi / 2 long, so 0.3 before the end is still on the arc, at
    // distance 1 from its centre.
    EXPECT_NEAR(Distance(c.PointAt(c.GetEndParam() - 0.3), CVertex(1, 1, 0)), 1.0, 1e-12);
    EXPECT_EQ(poly->GetType(), GT_CNURB);
}

TEST(JoinTwoCurves, JointPointByMode)
{
    Curve a(CCnurb::FromArc(CVertex(0, 0, 0), 0, kPi / 2, 1.0));
    Curve b(CCnurb::FromArc(CVertex(0, 2.0005, 0), -kPi / 2, 0, 1.0));  // starts 5e-4 above a's end
    const CVertex Ea = a->GetEndPoint(), Sb = b->GetStartPoint();
    const struct {
        int mode;
        CVertex joint;
    } cases[] = {{0, Ea}, {1, Sb}, {2, LerpPoint(Ea, Sb, 0.5)}};
    for (const auto& c : cases) {
        Curve j(CCnurb::FromJoin(a.get(), b.get(), c.mode, 0.001));
        // The two end points merge into one control point, hence the minus one.
        ASSERT_EQ(j->pointCount, a->pointCount + b->pointCount - 1);
        // The first curve keeps its range 0 to pi / 2, so the joint sits at pi / 2. Mode 0 gives
        // (0, 1), mode 1 gives (0, 1.0005) and mode 2 the middle, (0, 1.00025).
        ExpectNear(j->PointAt(kPi / 2), c.joint, 1e-12);
        EXPECT_TRUE(j->IsValid());
    }
    // The blend modes are the chains' alone.
    Curve blend(CCnurb::FromJoin(a.get(), b.get(), 3, 0.001));
    // For an unsupported mode FromJoin returns an empty curve, but JoinCurves returns null.
    EXPECT_EQ(blend->pointCount, 0);
    EXPECT_EQ(JoinCurves(a.get(), b.get(), 4, 0.001), nullptr);
}

TEST(JoinTwoCurves, NearerEndOfTheSecondCurveIsJoined)
{
    Curve a(CCnurb::FromArc(CVertex(0, 0, 0), 0, kPi / 2, 1.0));
    Curve b(CCnurb::FromArc(CVertex(0, 2, 0), 0, -kPi / 2, 1.0));  // ends at a's end
    Curve j(CCnurb::FromJoin(a.get(), b.get(), 0, 0.001));
    // b runs from (1, 2) to (0, 1), so it is traversed backwards and the result ends at b's start.
    ExpectNear(j->GetEndPoint(), b->GetStartPoint(), 1e-12);
    for (int i = 0; i <= 20; ++i) {
        const double t = j->GetStartParam() + (j->GetEndParam() - j->GetStartParam()) * i / 20.0;
        const CVertex p = j->PointAt(t);
        const double r = std::min(Distance(p, CVertex(0, 0, 0)), Distance(p, CVertex(0, 2, 0)));
        EXPECT_NEAR(r, 1.0, 1e-12);
    }
}

TEST(JoinTwoCurves, GapGetsAStraightBridge)
{
    Curve a = Cubic({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {1, 2, 2, 1});
    Curve b = Cubic({{8, 0, 0}, {9, 1, 0}, {10, 1, 0}, {11, 0, 0}}, {1, 3, 1, 1});
    Curve j(CCnurb::FromJoin(a.get(), b.get(), 0, 0.01));
    ASSERT_TRUE(j->IsValid());
    // The bridge is a cubic of four points that shares one with each curve: 4 + 3 + 3 = 10. Its
    // inner points divide the gap from x = 3 to x = 8 into thirds.
    EXPECT_EQ(j->pointCount, 4 + 4 + 3 - 1);
    ExpectNear(j->controlPoints.elements[4], CVertex(3 + 5.0 / 3, 0, 0), 1e-12);
    ExpectNear(j->controlPoints.elements[5], CVertex(3 + 10.0 / 3, 0, 0), 1e-12);
    for (double f : {0.0, 0.3, 0.6, 1.0})
        EXPECT_NEAR(j->PointAt(1.0 + f).y, 0.0, 1e-12);
    ExpectNear(j->PointAt(1.0), CVertex(3, 0, 0), 1e-12);
    ExpectNear(j->PointAt(2.0), CVertex(8, 0, 0), 1e-12);
    // The bridge takes the parameters 1 to 2, which moves b to 2 to 3. GetPart trims the curve in
    // place, so it works on a copy.
    ExpectTraces(*b, 0, 1, [&] { CCnurb h(*j); h.GetPart(2, 3); return h; }(), 1e-12);
}

TEST(JoinTwoCurves, DifferentJointWeightsKeepBothShapes)
{
    // The joint point has weight 1 in a and 4 in b but can hold only one in the result. Scaling
    // all weights of a curve by one factor, here b's by 1 / 4, leaves its shape unchanged.
    Curve a = Cubic({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {1, 2, 2, 1});
    Curve b = Cubic({{3, 0, 0}, {4, -1, 0}, {5, -1, 0}, {6, 0, 0}}, {4, 1, 2, 1});
    Curve j(CCnurb::FromJoin(a.get(), b.get(), 0, 0.001));
    ExpectTraces(*a, 0, 1, [&] { CCnurb h(*j); h.GetPart(0, 1); return h; }(), 1e-12);
    ExpectTraces(*b, 0, 1, [&] { CCnurb h(*j); h.GetPart(1, 2); return h; }(), 1e-12);
}

TEST(JoinTwoCurves, UnclampedEndsAreClampedForTheJoint)
{
    const UnclampedChain c = MakeUnclampedChain();
    const std::pair<const CCnurb*, const CCnurb*> cases[] = {{c.open.get(), c.after.get()},
                                                             {c.before.get(), c.open.get()}};
    for (const auto& [a, b] : cases) {
        Curve j(CCnurb::FromJoin(a, b, 0, 0.001));
        EXPECT_TRUE(j->IsValid());
        // The open curve has the range [3, 5] and its neighbours [0, 1], so the results run over
        // [3, 6] and [0, 3].
        ExpectJoinedAtTheirParameters(*j, *a, *b);
        // The same through the kernel's join of two curves.
        std::unique_ptr<CGeo> viaKernel(JoinCurves(a, b, 0, 0.001));
        ASSERT_TRUE(viaKernel && viaKernel->IsNurbsCurve());
        ExpectJoinedAtTheirParameters(static_cast<const CCnurb&>(*viaKernel), *a, *b);
    }
}
