/*
 * Checks a planar arc stored as centre, start, end and signed radius: a positive radius runs
 * counter-clockwise from start to end, a negative one clockwise, and equal end points mean a full
 * circle. The curve parameter runs from 0 at the start to 1 at the end in the direction of travel,
 * so the expected parameters are fractions of the swept angle. The tests go from sweep, length and
 * parameters over boxes, validity, edits and transforms to polylines, intersections and match
 * costs. Many of them run both senses of rotation, because code that ignores the sign of the
 * radius still passes for counter-clockwise arcs.
 */
#include "geometry/curves/CCircle.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "tests/support/VertexExpect.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {


// The end points stay 10 from the centre whatever r is, so tests of the geometry pass 10 or -10.
// The sign alone picks the part of the circle: 10 gives the 90 degrees through the first quadrant,
// -10 the other 270.
CCircle QuarterArc(double r)
{
    return CCircle({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, r);
}

} // namespace

TEST(CCircle, FullCircleSweepAndLengthForBothSigns)
{
    for (double r : {4.0, -4.0}) {
        const CCircle c({5, 2, 3}, r);
        EXPECT_EQ(c.start, CVertex(9, 2, 3));
        EXPECT_EQ(c.end, CVertex(9, 2, 3));
        EXPECT_TRUE(c.IsFullCircle());
        // The sweep carries the sign of the radius, while the length stays positive: 2 * pi * 4 =
        // 8 * pi for both signs.
        EXPECT_DOUBLE_EQ(c.GetSweepAngle(), r > 0 ? 2 * kPi : -2 * kPi);
        EXPECT_DOUBLE_EQ(c.GetLength(), 8 * kPi);
        EXPECT_EQ(c.GetType(), GT_CIRCLE);
        EXPECT_TRUE(c.IsValid());
    }
}

TEST(CCircle, QuarterArcBothSensesOfRotation)
{
    const CCircle ccw = QuarterArc(10);
    EXPECT_NEAR(ccw.GetSweepAngle(), kPi / 2, 1e-15);
    ExpectNear(ccw.PointAt(0.5), {7.0710678118654755, 7.0710678118654755, 0}, 1e-9);
    ExpectNear(ccw.GetStartTangent(), {0, 10, 0}, 0.0);
    EXPECT_NEAR(ccw.GetLength(), 5 * kPi, 1e-12);

    const CCircle cw = QuarterArc(-10);
    // Clockwise from +x to +y goes through -y and -x, which is 270 degrees, so the midpoint lies
    // at -135 degrees.
    EXPECT_NEAR(cw.GetSweepAngle(), -1.5 * kPi, 1e-15);
    ExpectNear(cw.PointAt(0.5), {-7.0710678118654755, -7.0710678118654755, 0}, 1e-9);
    ExpectNear(cw.GetStartTangent(), {0, -10, 0}, 0.0);
    // Tangents have the length of the radius, here 10. They are derivatives by angle; by the 0 to
    // 1 parameter the length would be 15 * pi.
    ExpectNear(cw.DerivativeAt(0.5), {-7.0710678118654755, 7.0710678118654755, 0}, 1e-9);
    EXPECT_NEAR(cw.GetLength(), 15 * kPi, 1e-12);
    // End points are copied exactly.
    EXPECT_EQ(cw.PointAt(0.0), cw.start);
    EXPECT_EQ(cw.PointAt(1.0), cw.end);
}

TEST(CCircle, ParamOfPoint)
{
    const CCircle arc = QuarterArc(10);
    EXPECT_DOUBLE_EQ(arc.ParamOfPoint(arc.start), 0.0);
    EXPECT_DOUBLE_EQ(arc.ParamOfPoint(arc.end), 1.0);
    EXPECT_NEAR(arc.ParamOfPoint(arc.PointAt(0.3)), 0.3, 1e-12);
    // Points past the ends get extrapolated parameters, not clamped ones: (pi/2 + pi/8) / (pi/2) =
    // 1.25 after the end, and about -0.064 for the point 0.1 radians before the start.
    const double beyond = kPi / 2 + kPi / 8;
    EXPECT_NEAR(arc.ParamOfPoint({10 * std::cos(beyond), 10 * std::sin(beyond), 0}), 1.25, 1e-12);
    EXPECT_NEAR(arc.ParamOfPoint({10 * std::cos(-0.1), 10 * std::sin(-0.1), 0}), -0.1 / (kPi / 2), 1e-12);
    const CCircle cw = QuarterArc(-10);
    EXPECT_NEAR(cw.ParamOfPoint(cw.PointAt(0.7)), 0.7, 1e-12);
}

TEST(CCircle, NonFiniteInputGivesNaN)
{
    const double nan = std::nan("");
    // Both senses and a full circle, which comes from giving the same point as start and end.
    for (const CCircle& c : {QuarterArc(10), QuarterArc(-10), CCircle({0, 0, 0}, {10, 0, 0}, {10, 0, 0}, 10)}) {
        // An infinite coordinate must give NaN just as a NaN one does, so that a caller never gets
        // an ordinary-looking parameter for it.
        for (const CVertex& p : {CVertex(nan, 0, 0), CVertex(0, nan, 0), CVertex(HUGE_VAL, 1, 0)})
            EXPECT_TRUE(std::isnan(c.ParamOfPoint(p)));
        EXPECT_TRUE(std::isnan(c.ParamAtVolume(nan)));
    }
}

// A full circle that does not start at +x (after a rotation, or built so):
// every point of it has a parameter in [0, 1), measured from the start in
// the direction of travel.
TEST(CCircle, FullCircleParametersRunOnceAround)
{
    for (double r : {10.0, -10.0}) {
        for (double startAngle : {0.0, 1.0, kPi}) {
            // Equal start and end angles make a full circle, not an empty arc.
            CCircle c({3, 4, 0}, r, startAngle, startAngle);
            // The value 1 is left out: its point is also the start, whose parameter is 0.
            for (double t : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9}) {
                const CVertex p = c.PointAt(t);
                EXPECT_NEAR(c.ParamOfPoint(p), t, 1e-9) << r << " " << startAngle;
            }
        }
    }
}

TEST(CCircle, BoxAndYExtents)
{
    // The half circle through +y: its top at y = 10 lies between the end points, so a box of the
    // end points alone would miss it.
    const CCircle upper({0, 0, 0}, {10, 0, 0}, {-10, 0, 0}, 10);
    const BoundingBox box = upper.GetBoundingBox();
    EXPECT_DOUBLE_EQ(box.ymax, 10.0);
    EXPECT_DOUBLE_EQ(box.ymin, 0.0);
    EXPECT_DOUBLE_EQ(box.xmin, -10.0);
    EXPECT_DOUBLE_EQ(box.xmax, 10.0);
    // The same half travelled clockwise is the lower half.
    const CCircle lower({0, 0, 0}, {10, 0, 0}, {-10, 0, 0}, -10);
    EXPECT_DOUBLE_EQ(lower.GetMinY(), -10.0);
    EXPECT_DOUBLE_EQ(lower.GetMaxY(), 0.0);

    // A full circle, wherever it starts, and an arc high above z = 0.
    CCircle full({1, 2, 0}, 5);
    CTransform rot;
    rot.RotateAboutAxis(kAxisZ, 0.7);
    full.Transform(rot);
    const BoundingBox fb = full.GetBoundingBox();
    // The centre is read back after the rotation, since turning about the z axis moves it along
    // with the circle.
    const CVertex c = full.center;
    EXPECT_NEAR(fb.xmin, c.x - 5, 1e-12);
    EXPECT_NEAR(fb.xmax, c.x + 5, 1e-12);
    EXPECT_NEAR(fb.ymin, c.y - 5, 1e-12);
    EXPECT_NEAR(fb.ymax, c.y + 5, 1e-12);

    // From 0.2 to 1.4 radians the arc stops short of the top at pi/2 (about 1.571), so the largest
    // y is that of the end point. The next arc, from 1.4 to 1.8, passes the top and reaches the
    // full 10.
    const CCircle high({0, 0, 100}, {10 * std::cos(0.2), 10 * std::sin(0.2), 100},
                       {10 * std::cos(1.4), 10 * std::sin(1.4), 100}, 10);
    EXPECT_DOUBLE_EQ(high.GetMaxY(), 10 * std::sin(1.4));
    const CCircle highOver({0, 0, 100}, {10 * std::cos(1.4), 10 * std::sin(1.4), 100},
                           {10 * std::cos(1.8), 10 * std::sin(1.8), 100}, 10);
    EXPECT_DOUBLE_EQ(highOver.GetMaxY(), 10.0);
    EXPECT_DOUBLE_EQ(highOver.GetBoundingBox().zmin, 100.0);
}

TEST(CCircle, ReverseKeepsTheArc)
{
    CCircle arc = QuarterArc(10);
    arc.Reverse();
    // Reversing swaps the end points and flips the sign together. Swapping alone would describe
    // the other 270 degrees of the circle, and the midpoint below would move to the opposite side.
    EXPECT_EQ(arc.radius, -10.0);
    EXPECT_EQ(arc.start, CVertex(0, 10, 0));
    EXPECT_EQ(arc.end, CVertex(10, 0, 0));
    ExpectNear(arc.PointAt(0.5), {7.0710678118654755, 7.0710678118654755, 0}, 1e-9);
    arc.Reverse();
    EXPECT_EQ(arc.radius, 10.0);
    EXPECT_EQ(arc.start, CVertex(10, 0, 0));
}

TEST(CCircle, ValidityRejectsTinyCentreCoordinates)
{
    struct Case {
        double cx;
        bool valid;
    };
    // A centre coordinate must be exactly 0 or at least 1e-6 in size: 5e-7 fails, 1e-6 itself
    // passes.
    for (const Case& k : {Case{5e-7, false}, Case{0.0, true}, Case{1e-6, true}, Case{-3.0, true}}) {
        CCircle c;
        // The centre is set through the member because the constructor from points turns tiny
        // coordinates into 0, as the snapped arc in the next test shows.
        c.center = {k.cx, 0, 0};
        c.radius = 2;
        c.SetFullCircle();
        EXPECT_EQ(c.IsValid(), k.valid) << k.cx;
    }
    EXPECT_FALSE(CCircle().IsValid());
    CCircle off = QuarterArc(10);
    // The end now lies 10.01 from the centre, which is too far off a radius of 10.
    off.end = {0, 10.01, 0};
    EXPECT_FALSE(off.IsValid());
}

TEST(CCircle, ConstructionsAndEdits)
{
    const CCircle byAngles({0, 0, 0}, 5, 0.0, kPi / 2);
    EXPECT_EQ(byAngles.start, CVertex(5, 0, 0));
    EXPECT_EQ(byAngles.end, CVertex(0, 5, 0));

    // Only coordinates close to zero are snapped: 1e-7 becomes 0, but 5.0000004 and 7.0000001 are
    // kept as given, not rounded onto the radius.
    const CCircle snapped({1e-7, 2, 0}, {5.0000004, 2, 0}, {1e-7, 7.0000001, 0}, 5);
    EXPECT_EQ(snapped.center, CVertex(0, 2, 0));
    EXPECT_EQ(snapped.start, CVertex(5.0000004, 2, 0));
    EXPECT_EQ(snapped.end, CVertex(0, 7.0000001, 0));

    // A concentric arc keeps the directions of both ends and takes the new signed radius, so (5,
    // 0, 0) moves out to (8, 0, 0).
    const CCircle conc(byAngles, -8);
    EXPECT_EQ(conc.start, CVertex(8, 0, 0));
    EXPECT_EQ(conc.end, CVertex(0, 8, 0));
    EXPECT_EQ(conc.radius, -8.0);

    CCircle c = QuarterArc(10);
    // Both ends move along their own directions from the centre to the new distance of 4.
    c.SetRadius(-4);
    ExpectNear(c.start, {4, 0, 0}, 1e-9);
    ExpectNear(c.end, {0, 4, 0}, 1e-9);
    // Only the direction from the centre counts: (0, -30) lands on the circle at (0, -4).
    c.SetStartPoint({0, -30, 0});
    ExpectNear(c.start, {0, -4, 0}, 1e-9);
    c.SetEndDirection({0, 0, 0});  // no direction: the +x point
    ExpectNear(c.end, {4, 0, 0}, 1e-9);

    CCircle t = QuarterArc(10);
    t.TrimEnd(0.5);
    ExpectNear(t.end, {7.0710678118654755, 7.0710678118654755, 0}, 1e-9);
    t.MoveStartTo({0, 50, 0});  // beyond the end: the start moves onto the end
    ExpectNear(t.start, t.end, 1e-9);

    // The tangents at (10, 0) and (0, 10) meet in the corner (10, 10).
    ExpectNear(QuarterArc(10).GetTangentApex(), {10, 10, 0}, 1e-9);
    // The distance is signed and negative inside the circle: the point is 5 from the centre, and 5
    // - 10 = -5.
    EXPECT_DOUBLE_EQ(QuarterArc(10).DistanceTo({3, 4, 0}), -5.0);
}

TEST(CCircle, TransformsKeepOrTurnTheSense)
{
    CCircle arc = QuarterArc(10);
    CTransform move;
    move.RotateAboutAxis(kAxisZ, kPi / 2);
    move.Translate({5, 0, 0});
    arc.Transform(move);
    EXPECT_NEAR(arc.radius, 10.0, 1e-12);
    EXPECT_NEAR(arc.GetSweepAngle(), kPi / 2, 1e-12);

    CCircle mirrored = QuarterArc(10);
    CTransform mirror;
    // Mirroring at x = 0 takes the start to (-10, 0) and leaves the end at (0, 10). The short way
    // between them is now clockwise, so the radius must change sign or the arc would become the
    // 270 degree rest.
    mirror.MirrorAtPlane(CPlane({0, 0, 0}, {1, 0, 0}));
    mirrored.Transform(mirror);
    EXPECT_NEAR(mirrored.radius, -10.0, 1e-12);
    ExpectNear(mirrored.end, {0, 10, 0}, 1e-9);
    ExpectNear(mirrored.start, {-10, 0, 0}, 1e-9);
    EXPECT_NEAR(mirrored.GetSweepAngle(), -kPi / 2, 1e-12);

    CCircle scaled = QuarterArc(-10);
    CTransform twice;
    twice.Scale(2, 2, 2);
    scaled.Transform(twice);
    EXPECT_NEAR(scaled.radius, -20.0, 1e-12);
}

TEST(CCircle, PolylinePointCounts)
{
    struct Case {
        double degrees;
        int count;
        int points;
    };
    // A positive count is the number of pieces, so 40 gives 41 points; 0 leaves the number to the
    // method. The 2 degree arc is short enough to need just its two end points.
    for (const Case& k : {Case{100, 0, 34}, Case{100, 40, 41}, Case{2, 0, 2}, Case{2, -1, 2}}) {
        // The end angle is smaller than the start angle to match the negative radius; the arc thus
        // sweeps the given degrees and not the remainder of the circle.
        const CCircle arc({1, 1, 0}, -3, 0.3, 0.3 - k.degrees * kPi / 180);
        std::unique_ptr<CVertexArray> poly(arc.ToPolyline(k.count, 0.01, 1000));
        ASSERT_TRUE(poly);
        ASSERT_EQ(poly->GetSize(), k.points) << k.degrees << " " << k.count;
        EXPECT_EQ((*poly)[0], arc.start);
        EXPECT_EQ((*poly)[k.points - 1], arc.end);
        for (int i = 1; i + 1 < k.points; ++i)
            EXPECT_NEAR(Distance((*poly)[i], arc.center), 3.0, 1e-12);
        // Clockwise: the inner points follow the clockwise arc.
        if (k.points > 2) {
            // The points are evenly spaced: with 34 of them, the second lies at 1/33 of the arc.
            EXPECT_NEAR(arc.ParamOfPoint((*poly)[1]), 1.0 / (k.points - 1), 1e-9);
        }
    }
}

TEST(CCircle, RayPlaneAndLineDistances)
{
    const CCircle arc = QuarterArc(10);
    // The line y = 5 meets the radius 10 where the sine is 0.5, at 30 degrees, which is a third of
    // the 90 degree arc.
    EXPECT_NEAR(arc.RayIntersectParam(Line3D({0, 5, 0}, {1, 0, 0})), 1.0 / 3.0, 1e-12);
    EXPECT_EQ(arc.RayIntersectParam(Line3D({0, 5, 0}, {-1, 0, 0})), -1.0);  // behind the ray
    EXPECT_EQ(arc.RayIntersectParam(Line3D({0, 20, 0}, {1, 0, 0})), -1.0);  // misses

    const CCircle upper({0, 0, 0}, {10, 0, 0}, {-10, 0, 0}, 10);
    // The plane x = 5 cuts at 60 degrees, a third of the half circle. Without a cut on the arc the
    // result is -1, which no point on the arc has as parameter.
    EXPECT_NEAR(upper.PlaneIntersectParam(CPlane({5, 0, 0}, {1, 0, 0})), 1.0 / 3.0, 1e-12);
    EXPECT_EQ(upper.PlaneIntersectParam(CPlane({15, 0, 0}, {1, 0, 0})), -1.0);
    // The same arc at z = 50: a vertical plane cuts it all the same.
    const CCircle raised({0, 0, 50}, {10, 0, 50}, {-10, 0, 50}, 10);
    EXPECT_NEAR(raised.PlaneIntersectParam(CPlane({5, 0, 0}, {1, 0, 0})), 1.0 / 3.0, 1e-12);
    // This plane is parallel to the arc's own plane, so they never meet.
    EXPECT_EQ(raised.PlaneIntersectParam(CPlane({0, 0, 7}, {0, 0, 1})), -1.0);

    EXPECT_NEAR(upper.MaxDistanceToLine(Line3D({0, 0, 0}, {1, 0, 0})), 10.0, 1e-12);
    // The farthest point may lie inside the arc or at an end. The line along (1, -1) is farthest
    // from the 45 degree midpoint, at 10; the line along (1, 1) goes through that midpoint, so the
    // ends are farthest, at 7.07.
    EXPECT_NEAR(arc.MaxDistanceToLine(Line3D({0, 0, 0}, {1, -1, 0})), 10.0, 1e-12);
    EXPECT_NEAR(arc.MaxDistanceToLine(Line3D({0, 0, 0}, {1, 1, 0})), 10.0 * std::sqrt(0.5), 1e-12);
}

TEST(CCircle, MatchCost)
{
    const CCircle arc = QuarterArc(10);
    EXPECT_NEAR(arc.MatchCost(&arc), 0.0, 1e-20);
    const CCircle other = QuarterArc(-10);
    // The end points are the same, but the arcs run round opposite sides, so comparing ends alone
    // would not tell them apart.
    EXPECT_GT(arc.MatchCost(&other), 1.0);
    // A line along the chord's direction costs more the more the arc bends.
    const CEdge chord({10, 0, 0}, {0, 10, 0});
    EXPECT_GT(arc.MatchCost(&chord), 0.0);
    EXPECT_DOUBLE_EQ(chord.MatchCost(&arc), arc.MatchCost(&chord));
    CGeo plain;
    // An entity that is no curve of these kinds also costs 0, so a cost of 0 by itself does not
    // prove a match.
    EXPECT_EQ(arc.MatchCost(&plain), 0.0);
}

TEST(CCircle, CreatedByClassName)
{
    // The caller owns the created object; the downcast pointer below only borrows it.
    std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject("CCircle"));
    ASSERT_TRUE(obj);
    const CCircle* c = KsDynamicDowncast<CCircle>(obj.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->radius, 0.0);
    const CCircle copy(QuarterArc(4));
    EXPECT_NE(copy.GetUID(), QuarterArc(4).GetUID());
}
