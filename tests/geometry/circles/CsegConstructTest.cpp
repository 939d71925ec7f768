/*
 * Checks the functions that build chains of Bezier segments from arcs, end tangents, rectangles,
 * point grids and polylines with rounded or filleted corners. Each chain keeps its control points
 * in one list in which neighbouring segments share their joint, so the expected values are segment
 * orders, single control points and distances from the ideal circle. Arcs are approximated by
 * cubics of at most about a quarter turn, which is where most expected segment counts come from.
 * The builders return objects the caller owns, held here in Chain, and a null pointer for input
 * they refuse.
 */
#include "geometry/curves/CCseg.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/curves/ArcControlPoints.h"
#include "geometry/curves/CCircle.h"
#include "tests/support/VertexExpect.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using Chain = std::unique_ptr<CCseg>;

// The order is the degree of a segment: 1 is a straight line with two control points, 3 a cubic
// with four.
std::vector<int> Orders(const CCseg& c)
{
    return std::vector<int>(c.order.orders.begin(), c.order.orders.end());
}

// Samples the whole parameter range at 401 even steps, both ends included, and returns the largest
// deviation from R, inward or outward.
double MaxRadialError(const CCseg& c, const CVertex& centre, double R)
{
    double worst = 0.0;
    const double t0 = c.GetStartParam(), t1 = c.GetEndParam();
    for (int i = 0; i <= 400; ++i)
        worst = std::max(worst, std::fabs(Distance(c.PointAt(t0 + (t1 - t0) * i / 400), centre) - R));
    return worst;
}

// The grid is as many points wide as the list is long and one row high; its size must agree with
// the elements assigned next.
CMatrix2D<CVertex> Row(std::initializer_list<CVertex> pts)
{
    CMatrix2D<CVertex> g(std::uint32_t(pts.size()), 1);
    g.elements.assign(pts);
    return g;
}

} // namespace

TEST(CsegConstruct, ArcsByAngles)
{
    const double r = 3.0;
    const Chain quarter(CCseg::FromArc(0, kPi / 2, r));
    ASSERT_TRUE(quarter && quarter->IsValid());
    EXPECT_EQ(quarter->segmentCount, 1);
    const auto& p = quarter->controlPoints.elements;
    // The usual handle length for a cubic quarter circle is 4/3 * tan(90 / 4 degrees) times the
    // radius, about 0.5523 * r, or 1.657 for r = 3.
    EXPECT_NEAR(Distance(p[0], p[1]), 4.0 / 3.0 * std::tan(kPi / 8) * r, 1e-12);
    EXPECT_NEAR(Distance(p[0], p[1]), 0.5523 * r, 1e-4);
    ExpectNear(p[3], {0, r, 0}, 1e-9);
    // Exactly a quarter fits in one cubic; 2e-6 radians more already takes a second.
    EXPECT_EQ(Chain(CCseg::FromArc(0, kPi / 2 + 2e-6, r))->segmentCount, 2);
    const Chain full(CCseg::FromArc(0, 2 * kPi, r));
    EXPECT_EQ(full->segmentCount, 4);
    EXPECT_LT(MaxRadialError(*full, {0, 0, 0}, r), 3e-4 * r);

    // Falling angles give a clockwise arc, but the parameter still rises, from 0 to the size of
    // the swept angle.
    const Chain back(CCseg::FromArc(kPi, 0, r));
    ExpectNear(back->GetStartPoint(), {-r, 0, 0}, 1e-9);
    ExpectNear(back->GetEndPoint(), {r, 0, 0}, 1e-9);
    EXPECT_DOUBLE_EQ(back->GetStartParam(), 0.0);
    EXPECT_DOUBLE_EQ(back->GetEndParam(), kPi);
    // An angle this large would need an absurd number of segments, so it is refused.
    EXPECT_EQ(CCseg::FromArc(0, 1e300, r), nullptr);
}

TEST(CsegConstruct, CircleEntities)
{
    // A clockwise arc of 200 degrees off the origin and at a height.
    const CCircle arc({2, -1, 5}, -4, 0.5, 0.5 - 200 * kPi / 180);
    // Chain takes over the converted curve; a result of another class would become null and stop
    // the test at the next line.
    const Chain c(KsDynamicDowncast<CCseg>(arc.ToBezier(0.01)));
    ASSERT_TRUE(c && c->IsValid());
    // 200 degrees at up to 90 per cubic makes three segments.
    EXPECT_EQ(c->segmentCount, 3);
    ExpectNear(c->GetStartPoint(), arc.start, 1e-9);
    ExpectNear(c->GetEndPoint(), arc.end, 1e-9);
    EXPECT_DOUBLE_EQ(c->GetStartParam(), 0.0);
    // The chain's parameter is the swept angle, while the circle's runs from 0 to 1. Halfway is
    // therefore 100 degrees here and 0.5 there.
    EXPECT_NEAR(c->GetEndParam(), 200 * kPi / 180, 1e-12);
    EXPECT_LT(MaxRadialError(*c, arc.center, 4.0), 3e-4 * 4.0);
    // Clockwise: halfway it is where the arc is halfway.
    ExpectNear(c->PointAt(100 * kPi / 180), arc.PointAt(0.5), 2e-3);

    CMatrix2D<CVertex> grid;
    // The return value is the number of segments written to the grid, and the falling angles put
    // (0, 2) first.
    EXPECT_EQ(CCseg::ArcToGrid(grid, 2.0, kPi / 2, 0.0), 1);
    ExpectNear(grid.elements.front(), {0, 2, 0}, 1e-9);
    ExpectNear(grid.elements.back(), {2, 0, 0}, 1e-9);
}

TEST(CsegConstruct, EndTangents)
{
    // With both tangents along the chord, the handles divide it into thirds, at 3 and 6 of 9.
    const Chain straight(CCseg::FromEndTangents({0, 0, 0}, {9, 0, 0}, {1, 0, 0}, {1, 0, 0}));
    const auto& s = straight->controlPoints.elements;
    ExpectNear(s[1], {3, 0, 0}, 1e-9);
    ExpectNear(s[2], {6, 0, 0}, 1e-9);
    // A quarter circle's tangents: the circular handle length.
    const Chain q(CCseg::FromEndTangents({5, 0, 0}, {0, 5, 0}, {0, 1, 0}, {-1, 0, 0}));
    EXPECT_NEAR(Distance(q->controlPoints.elements[0], q->controlPoints.elements[1]), 4.0 / 3.0 * std::tan(kPi / 8) * 5,
                2e-3);
    EXPECT_LT(MaxRadialError(*q, {0, 0, 0}, 5.0), 5e-3);

    // Five elements hold the largest case below: degree 4 needs five control points, degree 3
    // four.
    CVertex out[5];
    ArcBezierControlPoints({0, 0, 0}, {5, 0, 0}, {0, 5, 0}, out, 3);
    ExpectNear(out[1], {5, 4.0 / 3.0 * std::tan(kPi / 8) * 5, 0}, 1e-9);
    ArcBezierControlPoints({0, 0, 0}, {5, 0, 0}, {0, 5, 0}, out, 4);
    ExpectNear(out[4], {0, 5, 0}, 1e-9);
    // The middle control point of a symmetric quarter arc lies on its diagonal, so x equals y.
    EXPECT_NEAR(out[2].x, out[2].y, 1e-12);
}

TEST(CsegConstruct, PointsLinesAndGrids)
{
    const Chain rect(CCseg::FromRectangle(0, 4, 0, 2));
    ASSERT_TRUE(rect->IsValid());
    EXPECT_EQ(rect->segmentCount, 4);
    // The rectangle starts at its upper left corner and goes right along the top, which makes it
    // clockwise.
    ExpectNear(rect->GetStartPoint(), {0, 2, 0}, 1e-9);
    ExpectNear(rect->controlPoints.elements[1], {4, 2, 0}, 1e-9);
    EXPECT_TRUE(rect->IsClosed(1e-9));

    const Chain line(CCseg::FromLinePoints({1, 2, 3}, {4, 5, 6}));
    EXPECT_EQ(Orders(*line), (std::vector<int>{1}));
    EXPECT_EQ(CCseg::FromPolyline(CVertexArray({{1, 1, 1}})), nullptr);

    const CMatrix2D<CVertex> g = Row({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
    // Two segments of degree 2 share their joint and so need 2 * 2 + 1 points.
    const Chain two(CCseg::FromControlGrid(g, 2, 2));  // needs 5 points: the fifth is zero
    EXPECT_EQ(two->pointCount, 5);
    ExpectNear(two->GetEndPoint(), {0, 0, 0}, 1e-9);
    const Chain seg(CCseg::FromGridSegment(g, 3));
    EXPECT_EQ(Orders(*seg), (std::vector<int>{3}));
    // A single segment is not padded as the chain above is: degree 4 needs five points and the
    // grid has four, so the result is null.
    EXPECT_EQ(CCseg::FromGridSegment(g, 4), nullptr);
    EXPECT_EQ(CCseg::FromControlGrid(g, 1, 16), nullptr);
    EXPECT_EQ(CCseg::FromBezierPoints({{0, 0, 0}}, 1), nullptr);
}

TEST(CsegConstruct, RoundedPolylines)
{
    // There is one radius for each point. Two points have no corner between them, so a single line
    // remains.
    EXPECT_EQ(Orders(*Chain(CCseg::FromRoundedPolyline(Row({{0, 0, 0}, {5, 0, 0}}), {0, 0}))),
              (std::vector<int>{1}));
    const CMatrix2D<CVertex> bend = Row({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // A radius of 0 keeps the corner sharp; a radius of 2 below puts a cubic between the two
    // lines.
    const Chain sharp(CCseg::FromRoundedPolyline(bend, {0, 0, 0}));
    EXPECT_EQ(Orders(*sharp), (std::vector<int>{1, 1}));
    const Chain round(CCseg::FromRoundedPolyline(bend, {0, 2, 0}));
    ASSERT_TRUE(round->IsValid());
    EXPECT_EQ(Orders(*round), (std::vector<int>{1, 3, 1}));
    ExpectNear(round->GetEndPoint(), {10, 10, 0}, 1e-9);

    // A closed square with radii larger than fit: a circle of radius 5.
    const CMatrix2D<CVertex> square = Row({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}});
    // A radius of 100 is cut down to what the sides allow: two corners share a side of 10, which
    // leaves 5 for each.
    const Chain disc(CCseg::FromRoundedPolyline(square, std::vector<double>(5, 100.0)));
    ASSERT_TRUE(disc->IsValid());
    EXPECT_TRUE(disc->IsClosed(1e-9));
    EXPECT_NEAR(disc->AreaIntegral(), 25 * kPi, 25 * kPi * 1e-3);  // clockwise: positive
}

TEST(CsegConstruct, FilletedPolylines)
{
    const CMatrix2D<CVertex> bend = Row({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const Chain f(CCseg::FromFilletedPolyline(bend, 5.0));
    ASSERT_TRUE(f->IsValid());
    EXPECT_EQ(Orders(*f), (std::vector<int>{1, 3, 1}));
    const auto& p = f->controlPoints.elements;
    // For a right angle, the fillet begins and ends one radius from the corner: 10 - 5 = 5 along x
    // and 5 up along y. Points 1 to 4 are the cubic, sharing its ends with the lines.
    ExpectNear(p[1], {5, 0, 0}, 1e-9);
    ExpectNear(p[4], {10, 5, 0}, 1e-9);
    EXPECT_NEAR(Distance(p[1], p[2]), 4.0 / 3.0 * std::tan(kPi / 8) * 5, 1e-12);

    const CMatrix2D<CVertex> five = Row({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}});
    EXPECT_EQ(Orders(*Chain(CCseg::FromFilletedPolyline(five, 0.0))), (std::vector<int>(4, 1)));

    // A sharp turn of 135 degrees is filleted in two pieces of one circle.
    const CMatrix2D<CVertex> hook = Row({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    const Chain h(CCseg::FromFilletedPolyline(hook, 1.0));
    ASSERT_TRUE(h->IsValid());
    EXPECT_EQ(Orders(*h), (std::vector<int>{1, 3, 3, 1}));
    ExpectNear(h->GetEndPoint(), {0, 10, 0}, 1e-9);

    // A polyline folding straight back on itself has no fillet there: the
    // corner stays sharp instead of taking points that are not numbers.
    const Chain fold(CCseg::FromFilletedPolyline(Row({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}}), 1.0));
    // The distance from corner to fillet start is the radius times the tangent of half the turn,
    // which grows without bound as the turn nears 180 degrees.
    ASSERT_TRUE(fold->IsValid());
    EXPECT_EQ(Orders(*fold), (std::vector<int>{1, 1}));
    ExpectNear(fold->controlPoints.elements[1], {10, 0, 0}, 1e-9);
    ExpectNear(fold->GetEndPoint(), {5, 0, 0}, 1e-9);

    // Closed: the chain starts and ends at the last fillet's end.
    const CMatrix2D<CVertex> square = Row({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}});
    const Chain c(CCseg::FromFilletedPolyline(square, 2.0));
    ASSERT_TRUE(c->IsValid());
    EXPECT_TRUE(c->IsClosed(1e-9));
    // The given start point is a corner like the others, so four fillets and four lines result.
    EXPECT_EQ(c->segmentCount, 8);
    // Each corner loses a square of side 2 less a quarter circle, 4 - pi or about 0.858, which
    // leaves about 96.57. The tolerance covers the cubics not being exact circles.
    EXPECT_NEAR(c->AreaIntegral(), 100.0 - (4.0 - kPi) * 4.0, 0.05);
}
