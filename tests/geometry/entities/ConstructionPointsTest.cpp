/*
 * Checks the functions that derive a point from a pair of entities: tangent points, line and
 * circle intersections, the pairwise dispatcher ConstructionPoint, and the chord tests against a
 * box and a rectangle. The first tests call the specific functions directly, and the dispatch test
 * then expects the same kinds of result from ConstructionPoint, which picks the rule from the two
 * entity types and their order. Expected values are worked out by hand on small circles, so a
 * changed sign or side convention shows up as a mirrored point.
 */
#include "geometry/core/ConstructionPoints.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/curves/CCircle.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

const double kS = std::sqrt(75.0);  // 8.66..: the y of x = 5 on a circle of radius 10

} // namespace

TEST(ConstructionPoints, TangentPoints)
{
    const CCircle ccw({0, 0, 0}, 10.0);
    const CCircle cw({0, 0, 0}, -10.0);
    // The touching point lies at x = r² / d = 100 / 20 = 5, and y = sqrt(100 - 25). A negative
    // radius means a clockwise circle and selects the mirrored point.
    ExpectNear(TangentPointOnCircle({20, 0, 0}, &ccw), {5, kS, 0}, 1e-12);
    ExpectNear(TangentPointOnCircle({20, 0, 0}, &cw), {5, -kS, 0}, 1e-12);
    ExpectNear(TangentPointOnCircleOpposite({20, 0, 0}, &ccw), {5, -kS, 0}, 1e-12);
    // z follows the point in proportion.
    ExpectNear(TangentPointOnCircle({20, 0, 8}, &ccw), {5, kS, 2}, 1e-12);
    // From inside: the radial projection; from the centre: the +x point.
    ExpectNear(TangentPointOnCircle({3, 4, 0}, &ccw), {6, 8, 0}, 1e-12);
    ExpectNear(TangentPointOnCircle({0, 0, 0}, &cw), {10, 0, 0}, 1e-12);
    // A missing circle yields the default vertex, not the point that was passed in.
    EXPECT_EQ(TangentPointOnCircle({1, 1, 1}, nullptr), CVertex());

    const CCircle c({1, 2, 3}, 10.0);
    // Angle 0 points to -y and the angle grows towards +x: the centre (1, 2) with radius 10 gives
    // (1, -8) at 0 and (11, 2) at a quarter turn.
    ExpectNear(PointOnCircleAtAngle(&c, 0.0), {1, -8, 3}, 1e-12);
    ExpectNear(PointOnCircleAtAngle(&c, std::numbers::pi / 2), {11, 2, 3}, 1e-12);
}

TEST(ConstructionPoints, LineAndCircleIntersections)
{
    const CCircle ccw({0, 0, 0}, 10.0);
    const CCircle cw({0, 0, 0}, -10.0);
    const Line3D horizontal({-20, 0, 0}, {1, 0, 0});
    const Line3D atFive({5, -30, 0}, {0, 1, 0});
    struct Case {
        const char* what;
        CVertex got, expected;
    };
    // The horizontal line starts at x = -20, so its roots are at parameters 10 and 30, and side 1
    // takes 30, which is x = 10. A clockwise circle swaps the choice, and so does naming the
    // circle first.
    const Case cases[] = {
        {"line-circle larger root", IntersectLineCircle(horizontal, &ccw, 1), {10, 0, 0}},
        {"line-circle smaller root", IntersectLineCircle(horizontal, &ccw, -1), {-10, 0, 0}},
        {"line-circle cw", IntersectLineCircle(horizontal, &cw, 1), {-10, 0, 0}},
        {"line-circle vertical", IntersectLineCircle(atFive, &ccw, 1), {5, kS, 0}},
        {"circle-line other root", IntersectCircleLine(&ccw, horizontal, 1), {-10, 0, 0}},
        {"circle-line side -1", IntersectCircleLine(&ccw, horizontal, -1), {10, 0, 0}},
        {"circle-line vertical", IntersectCircleLine(&ccw, atFive, 1), {5, -kS, 0}},
        {"miss: nearest point", IntersectLineCircle(Line3D({0, 20, 0}, {1, 0, 0}), &ccw, 1), {0, 10, 0}},
        {"miss, circle rule", IntersectCircleLine(&ccw, Line3D({0, -20, 0}, {1, 0, 0}), 1), {0, -10, 0}},
        {"touch", IntersectLineCircle(Line3D({0, 10, 0}, {1, 0, 0}), &ccw, -1), {0, 10, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ExpectNear(k.got, k.expected, 1e-12);
    }
}

TEST(ConstructionPoints, CircleCircleIntersections)
{
    const CCircle a({0, 0, 0}, 5.0), b({8, 0, 0}, 5.0), bcw({8, 0, 0}, -5.0);
    // With centres 8 apart and both radii 5, the points lie at x = 4 and y = ±sqrt(25 - 16) = ±3.
    // Making the second circle clockwise flips the side.
    ExpectNear(IntersectCircles(&a, &b, 1), {4, 3, 0}, 1e-12);
    ExpectNear(IntersectCircles(&a, &b, -1), {4, -3, 0}, 1e-12);
    ExpectNear(IntersectCircles(&a, &bcw, 1), {4, -3, 0}, 1e-12);
    // Touching from outside: the touching point, from either circle.
    const CCircle touch({10, 0, 0}, 5.0), big({0, 0, 0}, 6.0), small({10, 0, 0}, 4.0);
    ExpectNear(IntersectCircles(&a, &touch, 1), {5, 0, 0}, 1e-12);
    ExpectNear(IntersectCircles(&big, &small, 1), {6, 0, 0}, 1e-12);
    ExpectNear(IntersectCircles(&small, &big, 1), {6, 0, 0}, 1e-12);
    // Apart: the point of the larger circle towards the other.
    const CCircle far({30, 0, 0}, 2.0);
    ExpectNear(IntersectCircles(&big, &far, 1), {6, 0, 0}, 1e-12);
    // Concentric: the middle direction of circle 1's arc.
    const CCircle arc({0, 0, 0}, {5, 0, 0}, {0, 5, 0}, 5.0), inner({0, 0, 0}, 3.0);
    ExpectNear(IntersectCircles(&arc, &inner, 1), {5 * std::sqrt(0.5), 5 * std::sqrt(0.5), 0}, 1e-12);
}

TEST(ConstructionPoints, DispatchTable)
{
    const CGeoVertex v(CVertex(20, 0, 0));
    const CGeoVertex w(CVertex(3, 4, 0));
    const CEdge vertical({5, -30, 0}, {5, 30, 0});
    const CEdge horizontal({-20, 0, 0}, {-10, 0, 0});
    const CCircle c({0, 0, 0}, 10.0);
    const CCircle d({8, 0, 0}, 10.0);
    // A plain CGeo is neither vertex, line nor circle, so it stands for a type the dispatcher has
    // no rule for.
    CGeo other;
    struct Case {
        const char* what;
        CVertex got, expected;
    };
    // Swapping the arguments changes the rule: circle then vertex gives the opposite tangent
    // point, vertex then circle the ordinary one. Lines count as infinite, since x = 3 and x = 5
    // both lie beyond the horizontal edge's end at -10. Unsupported or null input gives the
    // origin.
    const Case cases[] = {
        {"vertex, vertex: midpoint", ConstructionPoint(&v, &w, 1), {11.5, 2, 0}},
        {"line, vertex: projection", ConstructionPoint(&vertical, &w, 1), {5, 4, 0}},
        {"circle, vertex: opposite tangent", ConstructionPoint(&c, &v, 1), {5, -kS, 0}},
        {"circle, line", ConstructionPoint(&c, &vertical, 1), {5, -kS, 0}},
        {"vertex, line", ConstructionPoint(&w, &horizontal, 1), {3, 0, 0}},
        {"line, line", ConstructionPoint(&vertical, &horizontal, 1), {5, 0, 0}},
        {"vertex, circle: tangent point", ConstructionPoint(&v, &c, 1), {5, kS, 0}},
        {"line, circle", ConstructionPoint(&vertical, &c, 1), {5, kS, 0}},
        {"circle, circle", ConstructionPoint(&c, &d, 1), {4, std::sqrt(84.0), 0}},
        {"other second", ConstructionPoint(&c, &other, 1), {0, 0, 0}},
        {"other first", ConstructionPoint(&other, &c, 1), {0, 0, 0}},
        {"other snapped", ConstructionPoint(&other, &v, 1), {0, 0, 0}},
        {"null", ConstructionPoint(nullptr, &c, 1), {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ExpectNear(k.got, k.expected, 1e-12);
    }
    ExpectNear(ProjectPointOntoEdgeLine(&horizontal, {3, 5, 1}), {3, 0, 0}, 1e-12);
}

TEST(ConstructionPoints, ChordTests)
{
    const BoundingBox box(0, 10, 0, 10, 0, 10);
    const BoundingRect rect(0, 10, 0, 10);
    struct Case {
        CVertex s, e;
        bool box, rect;
    };
    // The rectangle ignores z, which is why a chord below the box still hits it. For the corner
    // case, the chord is at y = 10.5 when it reaches x = 0, already above the limit. In the last
    // case x is inside for parameters 0.25 to 0.75 and z for 0.25 to 0.5, and the overlap makes it
    // a hit.
    const Case cases[] = {
        {{1, 1, 1}, {2, 2, 2}, true, true},          // inside
        {{5, 5, 5}, {50, 5, 5}, true, true},         // one end inside
        {{11, 0, 0}, {20, 10, 10}, false, false},    // wholly beyond x max
        {{-5, 5, 5}, {15, 5, 5}, true, true},        // through, both ends outside
        {{-1, 9, 0}, {1, 12, 0}, false, false},       // passes the corner outside
        {{10, 10, 10}, {20, 20, 20}, true, true},    // touches a corner: bounds are inside
        {{5, 5, -5}, {5, 5, -1}, false, true},       // below in z only
        {{-5, 5, 20}, {15, 5, -20}, true, true},     // through, clipped in two axes
    };
    for (const Case& k : cases) {
        const CEdge chord(k.s, k.e);
        EXPECT_EQ(IntersectsChord(box, &chord), k.box) << k.s.x << "," << k.s.y << "," << k.s.z;
        EXPECT_EQ(IntersectsChord(rect, &chord), k.rect) << k.s.x << "," << k.s.y << "," << k.s.z;
    }
    EXPECT_FALSE(IntersectsChord(box, nullptr));
}
