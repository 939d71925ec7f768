/*
 * Checks small geometric helpers against values that can be worked out by hand: axis codes, corner
 * rounding, arc handles, basis decomposition, projection and segment tests. HalfTurnTangent links
 * the corner tests, because a radius times that tangent is the length a fillet takes from both
 * edges at its corner. LimitCornerRadii is checked to share the edges on that basis, and
 * AppendRoundedCorner to place its Bezier points at those distances. Round results go through
 * MaxRadialError, which samples a Bezier piece and compares it with a known circle. The tests
 * share no state.
 */
#include "geometry/core/SmallNumerics.h"

#include "geometry/curves/BezierSegment.h"
#include "tests/support/VertexExpect.h"
#include "tests/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {


// Largest deviation from the radius of a Bezier piece about the centre.
double MaxRadialError(const CVertex* cp, int order, const CVertex& centre, double radius)
{
    double worst = 0.0;
    // 201 samples, both ends included. The result is the largest deviation among them, so the true
    // maximum can be slightly higher; the limits in the tests leave room for that.
    for (int i = 0; i <= 200; ++i)
        worst = std::max(worst, std::fabs(Distance(BezierPoint(cp, order, i / 200.0), centre) - radius));
    return worst;
}

} // namespace

// Codes 1 to 6 map to indices 0 to 5. The two directions report bad input differently: -1 where an
// index is returned, 0 where a code is returned. Codes 1 and 4 name the same axis, so 4 with 2
// leaves 3.
TEST(AxisCodes, Conversions)
{
    EXPECT_EQ(AxisCodeToIndex(1), 0);
    EXPECT_EQ(AxisCodeToIndex(6), 5);
    EXPECT_EQ(AxisCodeToIndex(7), -1);
    EXPECT_EQ(AxisCodeToIndex(0), -1);
    EXPECT_EQ(AxisIndexToCode(0), 1);
    EXPECT_EQ(AxisIndexToCode(5), 6);
    EXPECT_EQ(AxisIndexToCode(6), 0);
    EXPECT_EQ(AxisIndexToCode(-1), 0);
    EXPECT_EQ(RemainingAxisCode(4, 2), 3);
    EXPECT_EQ(RemainingAxisCode(6, 1), 2);
    EXPECT_EQ(RemainingAxisCode(5, 3), 1);
    EXPECT_EQ(RemainingAxisCode(1, 4), 0);  // same axis: none
}

// The expected value is the tangent of half the turning angle: a right angle gives tan 45 = 1, a
// turn of 60 degrees gives tan 30. A fold back and an edge of length zero both give the finite cap
// 1e6 instead of a division by zero.
TEST(HalfTurnTangent, StraightRightAngleAndFoldBack)
{
    EXPECT_DOUBLE_EQ(HalfTurnTangent({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), 0.0);
    EXPECT_NEAR(HalfTurnTangent({0, 0, 0}, {1, 0, 0}, {1, 1, 0}), 1.0, 1e-15);
    EXPECT_EQ(HalfTurnTangent({0, 0, 0}, {1, 0, 0}, {0, 0, 0}), 1e6);
    EXPECT_EQ(HalfTurnTangent({1, 0, 0}, {1, 0, 0}, {3, 0, 0}), 1e6);
    EXPECT_NEAR(HalfTurnTangent({0, 0, 0}, {1, 0, 0}, {1 + std::cos(kPi / 3), std::sin(kPi / 3), 0}),
                std::tan(kPi / 6), 1e-15);
}

TEST(FillLinearSpacing, EndsExact)
{
    std::vector<double> v;
    FillLinearSpacing(0.0, 1.0, 5, v);
    EXPECT_EQ(v, (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
    // 0.1 and 0.7 have no exact binary form, so adding up steps could miss the end by a rounding
    // error. The exact comparison demands that both ends are the given numbers.
    FillLinearSpacing(0.1, 0.7, 7, v);
    EXPECT_EQ(v.front(), 0.1);
    EXPECT_EQ(v.back(), 0.7);
    // With a count of 1 the single value is the end of the range, not its start.
    FillLinearSpacing(3.0, 4.0, 1, v);
    EXPECT_EQ(v, (std::vector<double>{4.0}));
}

TEST(LimitCornerRadii, ClosedSquareSharesEveryEdge)
{
    const std::vector<CVertex> square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const std::vector<double> want(5, 100.0);
    // At a right angle the tangent length equals the radius. Two corners share an edge of 10, so
    // the requested 100 comes down to 5 at each of them.
    const auto r = LimitCornerRadii(square, want);
    ASSERT_EQ(r.size(), 5u);
    for (double v : r)
        EXPECT_NEAR(v, 5.0, 1e-12);
}

TEST(LimitCornerRadii, ClosedOutlineFilletsFitEveryEdge)
{
    // A 4 x 10 rectangle starting at a corner of a short side: the closing
    // corner shares the first (short) edge with vertex 1.
    const std::vector<CVertex> tall{{0, 0, 0}, {4, 0, 0}, {4, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    // Each corner lies on one of the short edges, so 4 / 2 = 2 limits all of them, although the
    // long edges would allow 5.
    const auto r = LimitCornerRadii(tall, std::vector<double>(5, 100.0));
    for (double v : r)
        EXPECT_NEAR(v, 2.0, 1e-12);

    // Whatever the outline and the requests, the two tangent lengths on an
    // edge never exceed it.
    const std::vector<std::vector<CVertex>> outlines{
        tall,
        {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}, {0, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, {9, 3, 0}, {1, 6, 0}, {0, 0, 0}},
        {{0, -3, 0}, {5, 0, 0}, {0, 3, 0}, {-5, 0, 0}, {0, -3, 0}},
        {{3, 0, 0}, {8, 1, 0}, {4, 2, 0}, {3, 0, 0}},
    };
    for (std::size_t o = 0; o < outlines.size(); ++o) {
        const std::vector<CVertex>& P = outlines[o];
        const std::size_t n = P.size();
        for (const double want : {1.0, 3.0, 100.0}) {
            const auto got = LimitCornerRadii(P, std::vector<double>(n, want));
            // The first and last entries are the same corner of a closed outline and must carry
            // the same radius.
            EXPECT_EQ(got.front(), got.back());
            // Length the fillet at point i takes from its edges. Index 0 and n - 1 are the same
            // point, so their neighbours are P[n - 2] and P[1]; using P[n - 1] as the predecessor
            // of P[0] would give an edge of length zero.
            const auto tangent = [&](std::size_t i) {
                const CVertex& prev = i == 0 || i == n - 1 ? P[n - 2] : P[i - 1];
                const CVertex& next = i == 0 || i == n - 1 ? P[1] : P[i + 1];
                return got[i] * HalfTurnTangent(prev, P[i], next);
            };
            // Edge i runs from point i - 1 to point i. The relative margin of 1e-12 allows for
            // rounding where two fillets use up the edge exactly.
            for (std::size_t i = 1; i < n; ++i)
                EXPECT_LE(tangent(i - 1) + tangent(i), Distance(P[i - 1], P[i]) * (1 + 1e-12))
                    << "outline " << o << ", radius " << want << ", edge " << i;
        }
    }
}

TEST(LimitCornerRadii, OpenBendKeepsWhatFits)
{
    const std::vector<CVertex> bend{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    EXPECT_EQ(LimitCornerRadii(bend, std::vector<double>{0, 2, 0}), (std::vector<double>{0, 2, 0}));
    // Too large: the corner takes the shorter edge; the open ends keep the
    // 1000 budget along X.
    const std::vector<CVertex> shortBend{{0, 0, 0}, {3, 0, 0}, {3, 10, 0}};
    // The edges are 3 and 10 long and the ends ask for radius 0, so the corner may use the whole
    // shorter edge: 8 becomes 3.
    const auto r = LimitCornerRadii(shortBend, std::vector<double>{0, 8, 0});
    EXPECT_NEAR(r[1], 3.0, 1e-12);
    // Fewer radii than points: the missing ones are 0.
    EXPECT_EQ(LimitCornerRadii(bend, std::vector<double>{}), (std::vector<double>{0, 0, 0}));
}

TEST(AppendRoundedCorner, RadiusZeroOnTheLastPointWritesNothing)
{
    std::vector<CVertex> out(8);
    // The return value is the index of the last point written. Here out[0] already lies on the
    // corner, so nothing is added and the index stays 0; in the second call the corner is
    // elsewhere and goes to index 1.
    out[0] = {10, 0, 0};
    EXPECT_EQ(AppendRoundedCorner(0.0, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, out, 0), 0);
    EXPECT_EQ(AppendRoundedCorner(0.0, {0, 0, 0}, {20, 0, 0}, {20, 10, 0}, out, 0), 1);
    ExpectNear(out[1], {20, 0, 0}, 1e-12);
}

TEST(AppendRoundedCorner, RightAngleIsOneCubicArc)
{
    std::vector<CVertex> out(8);
    out[0] = {0, 0, 0};
    const CVertex B{10, 0, 0};
    // Radius 1 at a right angle trims 1 from both edges, so the arc runs from (9, 0) to (10, 1).
    // The start point stays at index 0 and the four control points take 1 to 4.
    const int last = AppendRoundedCorner(1.0, {0, 0, 0}, B, {10, 10, 0}, out, 0);
    ASSERT_EQ(last, 4);
    ExpectNear(out[1], {9, 0, 0}, 1e-12);
    ExpectNear(out[4], {10, 1, 0}, 1e-12);
    // The usual handle length for a quarter circle of radius 1, about 0.5523.
    const double handle = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
    EXPECT_NEAR(Distance(out[1], out[2]), handle, 1e-12);
    EXPECT_NEAR(Distance(out[3], out[4]), handle, 1e-12);
    EXPECT_LT(MaxRadialError(&out[1], 3, {9, 1, 0}, 1.0), 3e-4);

    // Start on the previous point: it is overwritten, 3 points more.
    std::vector<CVertex> tight(8);
    // The start lies 0.0005 before the arc. That counts as the same point, so the arc begins at
    // index 0 and ends at 3, without a tiny leading edge.
    tight[0] = {9.0005, 0, 0};
    EXPECT_EQ(AppendRoundedCorner(1.0, {0, 0, 0}, B, {10, 10, 0}, tight, 0), 3);
    ExpectNear(tight[0], {9, 0, 0}, 1e-12);
}

TEST(AppendRoundedCorner, SharpTurnIsTwoArcsOfTheRadius)
{
    // Turn of 135 degrees.
    const CVertex A{0, 0, 0}, B{10, 0, 0};
    const CVertex C = B + CVertex(10 * std::cos(3 * kPi / 4), 10 * std::sin(3 * kPi / 4), 0);
    std::vector<CVertex> out(8);
    out[0] = A;
    const int last = AppendRoundedCorner(2.0, A, B, C, out, 0);
    // Two cubics with a common joint need 4 + 3 = 7 points after the start: control points 1 to 4
    // and 4 to 7.
    ASSERT_EQ(last, 7);
    // The two cubics share their joint and stay on one circle of radius 2:
    // its centre lies on the bisector, 2 from both edges.
    const CVektor bis = Normalized(Normalized(A - B) + Normalized(C - B));
    const double half = (kPi - 3 * kPi / 4) / 2;  // half of the inner angle
    // The inner angle is 45 degrees, so the centre lies 2 / sin 22.5 = 5.23 from the corner.
    const CVertex centre = B + bis * (2.0 / std::sin(half));
    EXPECT_LT(MaxRadialError(&out[1], 3, centre, 2.0), 1e-3);
    EXPECT_LT(MaxRadialError(&out[4], 3, centre, 2.0), 1e-3);
    EXPECT_NEAR(out[1].y, 0.0, 1e-12);
}

TEST(AppendRoundedCorner, RadiusTooLargeForTheEdgesEndsInTwoArcs)
{
    // Turn of 170 degrees with radius 3: the fillet touches the edges' lines
    // 3 tan(85 deg) = 34.3 from the corner, beyond both neighbours (20 away).
    // Halving such a corner used to recurse without end.
    const double turn = 170.0 * kPi / 180.0;
    const CVertex A{-20, 0, 0}, B{0, 0, 0};
    const CVektor d2(std::cos(turn), std::sin(turn), 0);
    std::vector<CVertex> out(8);
    out[0] = A;
    // AppendRoundedCorner takes the radius as given and does not shorten it to the edges; the arc
    // ends checked below lie past A and past the far neighbour. Fitting a radius to its edges is
    // what LimitCornerRadii does.
    ASSERT_EQ(AppendRoundedCorner(3.0, A, B, B + d2 * 20.0, out, 0), 7);
    const double T = 3.0 * std::tan(turn / 2);
    ExpectNear(out[1], {-T, 0, 0}, 1e-9);
    ExpectNear(out[7], B + d2 * T, 1e-9);
    const CVektor bis = Normalized(CVektor(-1, 0, 0) + d2);
    // Half the inner angle is 90 degrees minus half the turn, so the sine in the centre distance
    // becomes cos(turn / 2).
    const CVertex centre = B + bis * (3.0 / std::cos(turn / 2));
    EXPECT_LT(MaxRadialError(&out[1], 3, centre, 3.0), 1e-3);
    EXPECT_LT(MaxRadialError(&out[4], 3, centre, 3.0), 1e-3);
}

TEST(AppendRoundedCorner, NearlyStraightOrFoldedCornerKeepsTheVertex)
{
    const CVertex A{0, 0, 0}, B{10, 0, 0};
    // One angle close to straight on, one close to a full fold. Neither gets an arc; the corner
    // itself is written as one point.
    for (double turnDeg : {0.05, 179.95}) {
        const double a = turnDeg * kPi / 180.0;
        const CVertex C = B + CVertex(std::cos(a), std::sin(a), 0) * 5.0;
        std::vector<CVertex> out(8);
        out[0] = A;
        ASSERT_EQ(AppendRoundedCorner(1.0, A, B, C, out, 0), 1) << turnDeg;
        ExpectNear(out[1], B, 1e-12);
    }
    // Folding back onto itself (A == C): the vertex, one point.
    std::vector<CVertex> out(8);
    out[0] = A;
    EXPECT_EQ(AppendRoundedCorner(1.0, A, B, A, out, 0), 1);
    ExpectNear(out[1], B, 1e-12);
}

TEST(AppendRoundedCorner, UndersizedOutputGrows)
{
    // Room for the start point only. The call has to enlarge the vector to hold index 4, which
    // makes 5 points.
    std::vector<CVertex> out(1);
    EXPECT_EQ(AppendRoundedCorner(1.0, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, out, 0), 4);
    EXPECT_EQ(out.size(), 5u);
}

TEST(ArcBezierHandles, QuarticArcStaysOnTheCircle)
{
    for (double deg : {30.0, 60.0, 90.0}) {
        const double g = deg * kPi / 180.0;
        const double R = 7.0;
        const auto [h, h2] = ArcBezierHandles(g, R);
        const CVertex A{R, 0, 0}, B{R * std::cos(g), R * std::sin(g), 0};
        const CVertex T{R, R * std::tan(g / 2), 0};  // tangent apex
        // The outer handles run a length h from the arc ends toward the apex, while h2 is the
        // distance of the middle control point from the circle's centre, along the bisector. The
        // two values are therefore not interchangeable.
        const CVertex cp[5] = {A, A + Normalized(T - A) * h, Normalized(T) * h2, B + Normalized(T - B) * h, B};
        EXPECT_LT(MaxRadialError(cp, 4, {0, 0, 0}, R), R * 2e-5) << deg;
    }
}

TEST(DecomposeInBasis, CramerAndDegenerate)
{
    const CVektor u{1, 0, 0}, v{1, 1, 0}, w{0, 1, 2};
    const CVektor d = u * 2.0 + v * -3.0 + w * 0.5;
    ExpectNear(DecomposeInBasis(u, v, w, d), {2, -3, 0.5}, 1e-12);
    // Using u twice makes the determinant zero. The result must then be exactly the zero vector,
    // hence the tolerance of 0.
    ExpectNear(DecomposeInBasis(u, u, w, d), {0, 0, 0}, 0.0);
}

// The outline is the line x = 0, the line y = 10 and an arc of radius 2 about (2, 8) between them.
// A point outside the corner square goes to the nearer line: (5, 3) is 5 from the left and 7 from
// the top, so it goes left. Its z is kept.
TEST(ProjectToRoundedCorner, Table)
{
    ExpectNear(ProjectToRoundedCorner(10, 2, {5, 3, 7}), {0, 3, 7}, 1e-12);
    ExpectNear(ProjectToRoundedCorner(10, 2, {5, 20, 0}), {5, 10, 0}, 1e-12);
    const CVertex q = ProjectToRoundedCorner(10, 2, {1, 9, 0});
    EXPECT_NEAR(Distance(q, {2, 8, 0}), 2.0, 1e-12);
    EXPECT_NEAR(q.x - 2.0, -(q.y - 8.0), 1e-12);  // on the diagonal through the point
    ExpectNear(ProjectToRoundedCorner(10, 2, {9, 7, 0}), {9, 10, 0}, 1e-12);  // nearer the top line
}

TEST(SegmentTests, CrossAndOverlap)
{
    const CVertex a{0, 0, 0}, b{1, 1, 0}, c{0, 1, 0}, d{1, 0, 0};
    EXPECT_TRUE(SegmentsCross2D(a, b, c, d));
    EXPECT_FALSE(SegmentsCross2D(a, b, b, d));   // shared end point object
    const CVertex b2 = b;
    EXPECT_FALSE(SegmentsCross2D(a, b, b2, d));  // touching only
    const CVertex e{2, 0, 0}, m{1, 0, 0}, f{3, 0, 0};
    // The result is the address of one of the arguments, not a new point. Along x the segments
    // cover 0 to 2 and 1 to 3; the end of the second segment that lies inside the first is
    // returned.
    EXPECT_EQ(SegmentOverlapPoint(a, e, m, f), &m);
    EXPECT_EQ(SegmentOverlapPoint(m, f, a, e), &e);
    EXPECT_EQ(SegmentOverlapPoint(a, b, c, d), nullptr);
    // Shared end, not parallel: no overlap.
    EXPECT_EQ(SegmentOverlapPoint(a, e, e, b), nullptr);
}

TEST(PointsExtent, AlongDirectionWithMargin)
{
    const std::vector<CVertex> pts{{1, 5, 0}, {-2, 0, 0}, {4, -1, 3}};
    // The direction has length 2 but must act as a unit vector: x runs from -2 to 4, and the
    // margin of 1 widens that to -3 and 5. The ends lie on the line through the origin, so y and z
    // drop out.
    const auto seg = PointsExtentAlong({2, 0, 0}, pts, 1.0);
    ExpectNear(seg[0], {-3, 0, 0}, 1e-12);
    ExpectNear(seg[1], {5, 0, 0}, 1e-12);
    EXPECT_EQ(CompareDoublesAscending(1.0, 2.0), -1);
    EXPECT_EQ(CompareDoublesAscending(2.0, 1.0), 1);
    // Equal values give 1, not 0.
    EXPECT_EQ(CompareDoublesAscending(2.0, 2.0), 1);
    // Arguments are the point count, the axis code and the tolerance. Code 6 means z, which is 0
    // in the first two points; the third raises the spread to 3, and a spread equal to the
    // tolerance still counts as flat.
    EXPECT_TRUE(IsFlatAlongAxis(pts.data(), 2, 6, 0.0));
    EXPECT_FALSE(IsFlatAlongAxis(pts.data(), 3, 3, 2.9));
    EXPECT_TRUE(IsFlatAlongAxis(pts.data(), 3, 3, 3.0));
    EXPECT_TRUE(IsFlatAlongAxis(pts.data(), 1, 1, 0.0));
}
