#include "geometry/curves/CCircle.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/Line3D.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Arc = std::unique_ptr<CCircle>;

Line3D LineThrough(const CVertex& p, const CVektor& d) { return Line3D(p, d); }

// A circle entity with the given centre and signed radius.
Arc CircleAt(const CVertex& c, double r) { return std::make_unique<CCircle>(c, r); }

// Arc ends lie on the circle and the fillet touches a line: the centre is
// |rho| from the line, on its left for rho > 0, and the foot is the given
// end point.
void ExpectTouchesLine(const CCircle& a, const Line3D& l, const CVertex& touch)
{
    const double rho = a.GetRadius();
    const CVertex c = a.GetCenter();
    const double side = l.dir.x * (c.y - l.point.y) - l.dir.y * (c.x - l.point.x);
    EXPECT_NEAR(side, rho, 1e-9);
    EXPECT_NEAR(DistancePointToLine(l, touch), 0.0, 1e-9);
    EXPECT_NEAR(Distance(c, touch), std::fabs(rho), 1e-9);
}

// The fillet touches circle K at the point: both circles pass through it and
// their centres are collinear with it.
void ExpectTouchesCircle(const CCircle& a, const CCircle& k, const CVertex& touch)
{
    EXPECT_NEAR(Distance(a.GetCenter(), touch), std::fabs(a.GetRadius()), 1e-9);
    EXPECT_NEAR(Distance(k.GetCenter(), touch), std::fabs(k.GetRadius()), 1e-9);
    EXPECT_NEAR(Cross(touch - a.GetCenter(), touch - k.GetCenter()).Length(), 0.0, 1e-9);
}

}  // namespace

TEST(CircleConstruction, ThreePointsTurnSignsTheRadius)
{
    Arc cw(CCircle::FromThreePoints(CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(2, 0, 0)));
    ASSERT_TRUE(cw);
    ExpectNear(cw->GetCenter(), CVertex(1, 0, 0), 1e-9);
    EXPECT_NEAR(cw->GetRadius(), -1.0, 1e-12);
    EXPECT_EQ(cw->GetStartPoint(), cw->GetEndPoint());  // full circle

    Arc ccw(CCircle::FromThreePoints(CVertex(2, 0, 0), CVertex(1, 1, 0), CVertex(0, 0, 0)));
    ASSERT_TRUE(ccw);
    EXPECT_NEAR(ccw->GetRadius(), 1.0, 1e-12);
}

TEST(CircleConstruction, DegenerateInputGivesNoArcInsteadOfInfiniteRadius)
{
    // Collinear or coinciding points, and chords running along the tangent.
    EXPECT_EQ(CCircle::FromThreePoints(CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(2, 2, 0)), nullptr);
    EXPECT_EQ(CCircle::FromThreePoints(CVertex(0, 0, 0), CVertex(0, 0, 0), CVertex(2, 1, 0)), nullptr);
    EXPECT_EQ(CCircle::FromPointTangentToPoint(CVertex(0, 0, 0), CVektor(1, 0, 0), CVertex(5, 0, 0)), nullptr);
    EXPECT_EQ(CCircle::FromPointTangentToPoint(CVertex(0, 0, 0), CVektor(1, 0, 0), CVertex(-5, 0, 0)), nullptr);
    EXPECT_EQ(CCircle::FromPointToPointTangent(CVertex(0, 0, 0), CVertex(0, 3, 0), CVektor(0, -1, 0)), nullptr);
    EXPECT_EQ(CCircle::FromPointTangentToPoint(CVertex(1, 1, 0), CVektor(1, 0, 0), CVertex(1, 1, 0)), nullptr);
}

TEST(CircleConstruction, TangentArcsThroughTwoPoints)
{
    Arc a(CCircle::FromPointTangentToPoint(CVertex(0, 0, 0), CVektor(1, 0, 0), CVertex(1, 1, 0)));
    ASSERT_TRUE(a);
    ExpectNear(a->GetCenter(), CVertex(0, 1, 0), 1e-9);
    EXPECT_NEAR(a->GetRadius(), 1.0, 1e-12);
    ExpectNear(a->GetEndPoint(), CVertex(1, 1, 0), 1e-9);

    Arc b(CCircle::FromPointToPointTangent(CVertex(0, 0, 0), CVertex(1, 1, 0), CVektor(1, 0, 0)));
    ASSERT_TRUE(b);
    ExpectNear(b->GetCenter(), CVertex(1, 0, 0), 1e-9);
    EXPECT_NEAR(b->GetRadius(), -1.0, 1e-12);

    // The tangent need not be a unit vector, and a right turn gives a
    // clockwise arc leaving along the tangent.
    Arc c(CCircle::FromPointTangentToPoint(CVertex(0, 0, 0), CVektor(0, 5, 0), CVertex(4, 0, 0)));
    ASSERT_TRUE(c);
    ExpectNear(c->GetCenter(), CVertex(2, 0, 0), 1e-9);
    EXPECT_NEAR(c->GetRadius(), -2.0, 1e-12);
    const CVektor t = c->GetStartTangent();
    EXPECT_NEAR(t.x, 0.0, 1e-12);
    EXPECT_GT(t.y, 0.0);
}

TEST(CircleConstruction, TangentArcToLineEndsOnTheLineRunningAlongIt)
{
    // Leaving (0, 5) in +x, touching the line x = 10 that runs upwards.
    const Line3D l = LineThrough(CVertex(10, 0, 0), CVektor(0, 1, 0));
    Arc a(CCircle::FromPointTangentToLine(CVertex(0, 5, 0), CVektor(1, 0, 0), l));
    ASSERT_TRUE(a);
    ExpectNear(a->GetCenter(), CVertex(0, 15, 0), 1e-9);
    EXPECT_NEAR(a->GetRadius(), 10.0, 1e-9);
    ExpectNear(a->GetEndPoint(), CVertex(10, 15, 0), 1e-9);

    // Starting on the x axis and arriving at (10, 10) going up.
    Arc b(CCircle::FromLineToPointTangent(LineThrough(CVertex(0, 0, 0), CVektor(1, 0, 0)), CVertex(10, 10, 0),
                                          CVektor(0, 1, 0)));
    ASSERT_TRUE(b);
    ExpectNear(b->GetCenter(), CVertex(0, 10, 0), 1e-9);
    EXPECT_NEAR(b->GetRadius(), 10.0, 1e-9);
    ExpectNear(b->GetStartPoint(), CVertex(0, 0, 0), 1e-9);
}

TEST(CircleConstruction, TangentArcToCircleTouchesIt)
{
    // From the origin along +x, towards a circle lying ahead on the left.
    Arc k = CircleAt(CVertex(10, 10, 0), 3.0);
    Arc a(CCircle::FromPointTangentToCircle(CVertex(0, 0, 0), CVektor(1, 0, 0), *k));
    ASSERT_TRUE(a);
    const CVertex c = a->GetCenter();
    EXPECT_NEAR(c.x, 0.0, 1e-9);  // on the start point's normal
    ExpectNear(a->GetStartPoint(), CVertex(0, 0, 0), 1e-9);
    ExpectTouchesCircle(*a, *k, a->GetEndPoint());

    Arc b(CCircle::FromPointTangentCircle(*k, CVertex(0, 0, 0), CVektor(1, 0, 0)));
    ASSERT_TRUE(b);
    ExpectTouchesCircle(*b, *k, b->GetStartPoint());
    ExpectNear(b->GetEndPoint(), CVertex(0, 0, 0), 1e-9);
}

TEST(CircleConstruction, LineLineFilletBothSenses)
{
    const Line3D l1 = LineThrough(CVertex(0, 0, 0), CVektor(1, 0, 0));
    const Line3D l2 = LineThrough(CVertex(10, 0, 0), CVektor(0, 1, 0));
    Arc a(CCircle::FromLineLineFillet(l1, l2, 2.0));
    ExpectNear(a->GetCenter(), CVertex(8, 2, 0), 1e-9);
    ExpectNear(a->GetStartPoint(), CVertex(8, 0, 0), 1e-9);
    ExpectNear(a->GetEndPoint(), CVertex(10, 2, 0), 1e-9);
    EXPECT_DOUBLE_EQ(a->GetRadius(), 2.0);

    Arc b(CCircle::FromLineLineFillet(l1, l2, -2.0));
    ExpectNear(b->GetCenter(), CVertex(12, -2, 0), 1e-9);
    ExpectTouchesLine(*b, l1, b->GetStartPoint());
    ExpectTouchesLine(*b, l2, b->GetEndPoint());

    // The entity forms take each line from its start point and tangent.
    CEdge e1(CVertex(0, 0, 0), CVertex(1, 0, 0));
    CEdge e2(CVertex(10, 0, 0), CVertex(10, 7, 0));
    Arc c(CCircle::FromTwoLinesFillet(e1, e2, 2.0));
    ExpectNear(c->GetCenter(), CVertex(8, 2, 0), 1e-9);
    Arc d(CCircle::FromTangentToBoth(e1, e2, 2.0));
    ExpectNear(d->GetCenter(), CVertex(8, 2, 0), 1e-9);
}

TEST(CircleConstruction, PointFilletsAgainstClosedForm)
{
    Arc half(CCircle::FromPointPointFillet(CVertex(0, 0, 0), CVertex(2, 0, 0), 1.0));
    ExpectNear(half->GetCenter(), CVertex(1, 0, 0), 1e-9);
    Arc left(CCircle::FromPointPointFillet(CVertex(0, 0, 0), CVertex(2, 0, 0), 2.0));
    ExpectNear(left->GetCenter(), CVertex(1, std::sqrt(3.0), 0), 1e-9);
    Arc right(CCircle::FromPointPointFillet(CVertex(0, 0, 0), CVertex(2, 0, 0), -2.0));
    ExpectNear(right->GetCenter(), CVertex(1, -std::sqrt(3.0), 0), 1e-9);

    // Point to line and back: centre |rho| from the line and from the point.
    const Line3D l = LineThrough(CVertex(0, 0, 0), CVektor(1, 0, 0));
    for (double rho : {3.0, -3.0}) {
        Arc a(CCircle::FromPointLineFillet(CVertex(0, 2 * rho, 0), l, rho));
        ExpectNear(a->GetStartPoint(), CVertex(0, 2 * rho, 0), 1e-9);
        EXPECT_NEAR(Distance(a->GetCenter(), CVertex(0, 2 * rho, 0)), std::fabs(rho), 1e-9);
        ExpectTouchesLine(*a, l, a->GetEndPoint());

        Arc b(CCircle::FromLinePointFillet(l, CVertex(0, 2 * rho, 0), rho));
        ExpectNear(b->GetEndPoint(), CVertex(0, 2 * rho, 0), 1e-9);
        ExpectTouchesLine(*b, l, b->GetStartPoint());
    }
}

TEST(CircleConstruction, CircleFilletsTouchFromOutsideAndInside)
{
    const Line3D l = LineThrough(CVertex(0, 0, 0), CVektor(1, 0, 0));
    struct Case {
        double rK, rho;
        CVertex kc;
        double centreDistance;  // |fillet centre - K centre|
    };
    // Opposite signs touch from outside, equal signs from inside, and a
    // larger fillet of the same sign contains K.
    const Case cases[] = {{-4, 2, CVertex(3, 5, 0), 6}, {4, -2, CVertex(3, -5, 0), 6}, {6, 2, CVertex(0, 5, 0), 4},
                          {2, 5, CVertex(0, 8, 0), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rho);
        Arc k = CircleAt(c.kc, c.rK);
        Arc a(CCircle::FromLineCircleFillet(l, *k, c.rho));
        EXPECT_NEAR(Distance(a->GetCenter(), k->GetCenter()), c.centreDistance, 1e-9);
        ExpectTouchesLine(*a, l, a->GetStartPoint());
        ExpectTouchesCircle(*a, *k, a->GetEndPoint());

        Arc b(CCircle::FromCircleLineFillet(*k, l, c.rho));
        EXPECT_NEAR(Distance(b->GetCenter(), k->GetCenter()), c.centreDistance, 1e-9);
        ExpectTouchesLine(*b, l, b->GetEndPoint());
        ExpectTouchesCircle(*b, *k, b->GetStartPoint());
    }

    // The containing fillet ends on the ray through K's centre, |r_K| beyond.
    Arc k = CircleAt(CVertex(0, 8, 0), 2.0);
    Arc big(CCircle::FromLineCircleFillet(l, *k, 5.0));
    const CVektor ray = Normalized(k->GetCenter() - big->GetCenter());
    ExpectNear(big->GetEndPoint(), k->GetCenter() + 2.0 * ray, 1e-9);

    // Point and circle, both directions.
    Arc kp = CircleAt(CVertex(10, 0, 0), -3.0);
    Arc p1(CCircle::FromPointCircleFillet(CVertex(0, 0, 0), *kp, 4.0));
    EXPECT_NEAR(Distance(p1->GetCenter(), CVertex(0, 0, 0)), 4.0, 1e-9);
    ExpectTouchesCircle(*p1, *kp, p1->GetEndPoint());
    Arc p2(CCircle::FromCirclePointFillet(*kp, CVertex(0, 0, 0), 4.0));
    ExpectTouchesCircle(*p2, *kp, p2->GetStartPoint());
    ExpectNear(p2->GetEndPoint(), CVertex(0, 0, 0), 1e-9);

    // Two circles.
    Arc k1 = CircleAt(CVertex(0, 0, 0), -3.0);
    Arc k2 = CircleAt(CVertex(10, 0, 0), -2.0);
    Arc f(CCircle::FromTwoCirclesFillet(*k1, *k2, 4.0));
    EXPECT_NEAR(Distance(f->GetCenter(), k1->GetCenter()), 7.0, 1e-9);
    EXPECT_NEAR(Distance(f->GetCenter(), k2->GetCenter()), 6.0, 1e-9);
    ExpectTouchesCircle(*f, *k1, f->GetStartPoint());
    ExpectTouchesCircle(*f, *k2, f->GetEndPoint());
}

TEST(CircleConstruction, DispatchOnElementKind)
{
    CGeoVertex v(2, 0, 0);
    Arc a(CCircle::FromPointAndTangentTo(CVertex(0, 0, 0), v, 1.0));
    ExpectNear(a->GetCenter(), CVertex(1, 0, 0), 1e-9);

    Arc t(CCircle::FromPointTangentTo(CVertex(0, 0, 0), CVektor(1, 0, 0), CGeoVertex(1, 1, 0)));
    ASSERT_TRUE(t);
    ExpectNear(t->GetCenter(), CVertex(0, 1, 0), 1e-9);

    CGeoPlane plane;
    std::unique_ptr<CCircle> none(CCircle::FromTangentToBoth(plane, v, 1.0));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->IsValid());
    std::unique_ptr<CCircle> none2(CCircle::FromPointTangentTo(CVertex(0, 0, 0), CVektor(1, 0, 0), plane));
    ASSERT_TRUE(none2);
    EXPECT_FALSE(none2->IsValid());
}
