// Patches from boundary curves, the twist correction and the grid fits.

#include "geometry/core/Bernstein.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CPatch.h"
#include "tests/support/VertexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The returned pointer owns the curve. The patch calls take arrays of raw pointers obtained with
// get(), so each test keeps these owners in named locals that outlive the calls.
std::unique_ptr<CCseg> SegLine(const CVertex& a, const CVertex& b)
{
    return std::unique_ptr<CCseg>(CCseg::FromLine(a, b));
}

// Four points at degree 3 make a single segment, so the list must hold exactly the control points
// a, b, c, d in curve order.
std::unique_ptr<CCseg> Cubic(const CVertex& a, const CVertex& b, const CVertex& c, const CVertex& d)
{
    return std::unique_ptr<CCseg>(CCseg::FromBezierPoints({a, b, c, d}, 3));
}

// The straight cubic from a to b with its inner points at the thirds.
std::unique_ptr<CCseg> StraightCubic(const CVertex& a, const CVertex& b)
{
    // With the inner points at the thirds the cubic runs at constant speed, so it is the same
    // curve as the line from a to b, only written at degree 3.
    return Cubic(a, LerpPoint(a, b, 1.0 / 3.0), LerpPoint(a, b, 2.0 / 3.0), b);
}

TEST(PatchFromCurves, FourLinesGiveTheBilinearPatchOfTheCorners)
{
    const CVertex p00(0, 0, 0), p10(2, 0, 0), p01(0, 1, 1), p11(2, 1, 0.5);
    const auto a = SegLine(p00, p10), b = SegLine(p01, p11);
    // The u sides are not read: give them something else entirely.
    const auto c = SegLine(CVertex(9, 9, 9), CVertex(8, 8, 8)), d = SegLine(CVertex(7, 7, 7), CVertex(6, 6, 6));
    // The order matters: entries 0 and 1 are the v-min and v-max sides and run along u, entries 2
    // and 3 are the u-min and u-max sides and run along v.
    const CCseg* curves[4] = {a.get(), b.get(), c.get(), d.get()};
    const CPatch p(curves);
    // Two straight v sides need only two columns, and the straight u sides only two rows, so the
    // net is just the four end points of a and b.
    ASSERT_EQ(p.GetColumns(), 2u);
    ASSERT_EQ(p.GetRows(), 2u);
    ExpectNear(p.Point(0, 0), p00, 1e-9);
    ExpectNear(p.Point(1, 0), p10, 1e-9);
    ExpectNear(p.Point(0, 1), p01, 1e-9);
    ExpectNear(p.Point(1, 1), p11, 1e-9);
}

TEST(PatchFromCurves, TwoCubicVSidesAndStraightUSidesGiveARuledPatch)
{
    // The two v sides bulge in opposite z directions, so mixing up rows 0 and 1 would show in the
    // inner columns.
    const auto a = Cubic({0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0});
    const auto b = Cubic({0, 2, 0}, {1, 2, -1}, {2, 2, -1}, {3, 2, 0});
    const auto c = SegLine({0, 0, 0}, {0, 2, 0}), d = SegLine({3, 0, 0}, {3, 2, 0});
    const CCseg* curves[4] = {a.get(), b.get(), c.get(), d.get()};
    const CPatch p(curves);
    ASSERT_EQ(p.GetColumns(), 4u);
    // The columns follow the degree of the v sides (3 + 1) and the rows that of the u sides (1 +
    // 1).
    ASSERT_EQ(p.GetRows(), 2u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        ExpectNear(p.Point(i, 0), a->controlPoints.elements[i], 1e-9);
        ExpectNear(p.Point(i, 1), b->controlPoints.elements[i], 1e-9);
    }
}

TEST(PatchFromCurves, LowerDegreeCurveIsRaisedWithoutChangingTheGivenCurve)
{
    // One straight and one cubic v side: the straight one is elevated on a copy.
    const auto a = SegLine({0, 0, 0}, {3, 0, 0});
    const auto b = Cubic({0, 1, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 0});
    const auto c = SegLine({0, 0, 0}, {0, 1, 0}), d = SegLine({3, 0, 0}, {3, 1, 0});
    const CCseg* curves[4] = {a.get(), b.get(), c.get(), d.get()};
    const CPatch p(curves);
    ASSERT_EQ(p.GetColumns(), 4u);
    // Raising the line from x = 0 to x = 3 to degree 3 puts its inner points at the thirds, x = 1
    // and x = 2.
    ExpectNear(p.Point(1, 0), CVertex(1, 0, 0), 1e-9);
    ExpectNear(p.Point(2, 0), CVertex(2, 0, 0), 1e-9);
    // The degree is read after the patch was built, so raising the curve in place would give 3
    // here.
    EXPECT_EQ(a->GetSegmentOrder(0), 1);
}

TEST(PatchFromCurves, CubicSidesOfAPlanarRectangleGiveInnerPointsAtTheThirds)
{
    const CVertex p00(0, 0, 0), p30(3, 0, 0), p03(0, 6, 0), p33(3, 6, 0);
    const auto a = StraightCubic(p00, p30), b = StraightCubic(p03, p33);
    const auto c = StraightCubic(p00, p03), d = StraightCubic(p30, p33);
    const CCseg* curves[4] = {a.get(), b.get(), c.get(), d.get()};
    const CPatch p(curves);
    ASSERT_EQ(p.GetColumns(), 4u);
    ASSERT_EQ(p.GetRows(), 4u);
    // The 3 by 6 rectangle has steps of 3 / 3 = 1 in x and 6 / 3 = 2 in y; point (2, 1), for
    // example, must land on (2, 2, 0).
    for (std::uint32_t j = 0; j < 4; ++j)
        for (std::uint32_t i = 0; i < 4; ++i) ExpectNear(p.Point(i, j), CVertex(i, 2.0 * j, 0), 1e-9);
}

TEST(PatchFromCurves, NullCurvesDoNotCrash)
{
    // Without any curve the patch still has two columns, and the twist step must accept the same
    // null entries. That last call has no expectation; the test passes by returning from it.
    const CCseg* curves[4] = {nullptr, nullptr, nullptr, nullptr};
    CPatch p(curves);
    EXPECT_EQ(p.GetColumns(), 2u);
    p.AddTwistFromCrossTangents(curves);
}

TEST(PatchFromCurves, TwistFromZeroTangentsLeavesThePatchUnchanged)
{
    CPatch p;
    p.net = CMatrix2D<CVertex>(4, 4);
    for (std::uint32_t j = 0; j < 4; ++j)
        for (std::uint32_t i = 0; i < 4; ++i) p.Point(i, j) = CVertex(i, j, 0.1 * i * j);
    const CPatch before = p;
    // A zero tangent has no direction to normalise, so this also covers the case where a division
    // by the length would spoil the net.
    const auto z = Cubic({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    const CCseg* curves[4] = {z.get(), z.get(), z.get(), z.get()};
    p.AddTwistFromCrossTangents(curves);
    EXPECT_EQ(p, before);
}

TEST(PatchFromCurves, TwistMovesOnlyTheInnerPointsByTheScaledTangentDifferences)
{
    CPatch p;
    p.net = CMatrix2D<CVertex>(4, 4);
    for (std::uint32_t j = 0; j < 4; ++j)
        for (std::uint32_t i = 0; i < 4; ++i) p.Point(i, j) = CVertex(i, 2.0 * j, 0);
    const CPatch before = p;
    // Only the v-min side has a varying cross tangent: unit z growing to 2z.
    const auto a = Cubic({0, 0, 1}, {0, 0, 2}, {0, 0, 1}, {0, 0, 1});
    const auto zero = Cubic({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    // The three zero curves contribute nothing, so any movement of an inner point can come only
    // from a, the v-min side.
    const CCseg* curves[4] = {a.get(), zero.get(), zero.get(), zero.get()};
    p.AddTwistFromCrossTangents(curves);
    // A is normalised and scaled by the column chord 6: all four points are (0, 0, 6).
    for (std::uint32_t j = 0; j < 4; ++j)
        for (std::uint32_t i = 0; i < 4; ++i)
            if (!((i == 1 || i == 2) && (j == 1 || j == 2))) ExpectNear(p.Point(i, j), before.Point(i, j), 1e-9);
    // Although the raw lengths in a are 1, 2, 1, 1, all directions agree. Taking differences of
    // the raw tangents instead would move these two points.
    ExpectNear(p.Point(1, 1), before.Point(1, 1), 1e-9);
    ExpectNear(p.Point(2, 1), before.Point(2, 1), 1e-9);
    // The unit points times the chord are all (0, 0, 6): differences vanish.
    // With an unnormalisable (zero) point the raw point times the chord is used.
    const auto mixed = Cubic({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0});
    const CCseg* curves2[4] = {mixed.get(), zero.get(), zero.get(), zero.get()};
    // The twist is added in place, so the second case starts again from the untouched net.
    p = before;
    p.AddTwistFromCrossTangents(curves2);
    ExpectNear(p.Point(1, 1), before.Point(1, 1) + CVertex(0, 0, 1.0), 1e-9);  // (6 - 0) / 6
    // Points 2 and 3 of the mixed curve are both zero, so there is no difference at this end and
    // the point stays put, while (1, 1) moves by the step between points 0 and 1.
    ExpectNear(p.Point(2, 1), before.Point(2, 1), 1e-9);
}

// Rows of a cubic curve sampled at t = k / (M - 1), two columns shifted in x.
CMatrix2D<CVertex> SampledCubic(const std::vector<CVertex>& ctrl, std::uint32_t M)
{
    // Samples run down the rows and curves across the columns, the layout the fitting constructors
    // read. ctrl must hold four points.
    CMatrix2D<CVertex> grid(2, M);
    for (std::uint32_t k = 0; k < M; ++k) {
        // Both ends are included, so M must be at least 2; M = 1 would divide zero by zero. For M
        // = 7 the step is 1 / 6.
        const double t = double(k) / (M - 1), s = 1 - t;
        const CVertex p = s * s * s * ctrl[0] + 3 * s * s * t * ctrl[1] + 3 * s * t * t * ctrl[2] + t * t * t * ctrl[3];
        grid(0, k) = p;
        // The Bernstein weights sum to one, so shifting every sample by 5 in x shifts every
        // control point by the same amount.
        grid(1, k) = p + CVertex(5, 0, 0);
    }
    return grid;
}

TEST(PatchFromCurves, CubicFitOfSevenSamplesReproducesTheControlPoints)
{
    const std::vector<CVertex> ctrl{{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 2}};
    // Seven rows overdetermine the two inner control rows, but the samples lie on a true cubic, so
    // a fit using the same even parameters k / 6 has no residual and returns ctrl itself.
    const CPatch p(SampledCubic(ctrl, 7), 3);
    ASSERT_EQ(p.GetColumns(), 2u);
    ASSERT_EQ(p.GetRows(), 4u);
    for (std::uint32_t j = 0; j < 4; ++j) {
        ExpectNear(p.Point(0, j), ctrl[j], 1e-9);
        ExpectNear(p.Point(1, j), ctrl[j] + CVertex(5, 0, 0), 1e-9);
    }
}

TEST(PatchFromCurves, FitWithTooFewRowsLeavesInnerRowsAtTheOrigin)
{
    const std::vector<CVertex> ctrl{{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 2}};
    const CMatrix2D<CVertex> grid = SampledCubic(ctrl, 3);
    // Degree 4 has three inner control rows, while three sample rows offer only one inner sample,
    // too few to solve for them. Only the end rows are then filled, from grid rows 0 and 2.
    const CPatch p(grid, 4);
    ASSERT_EQ(p.GetRows(), 5u);
    ExpectNear(p.Point(0, 0), grid(0, 0), 1e-9);
    ExpectNear(p.Point(0, 4), grid(0, 2), 1e-9);
    // Column 1 is checked because its samples are all shifted by 5 in x, so points at the origin
    // cannot be mistaken for fitted ones.
    for (std::uint32_t j = 1; j <= 3; ++j) ExpectNear(p.Point(1, j), CVertex(), 1e-9);
}

TEST(PatchFromCurves, DegreeOneFitIsTheFirstAndLastRowAndHugeDegreeIsEmpty)
{
    const CMatrix2D<CVertex> grid = SampledCubic({{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 2}}, 5);
    // A line has no inner control rows, so the three middle samples have no influence on the
    // result.
    const CPatch p(grid, 1);
    ASSERT_EQ(p.GetRows(), 2u);
    ExpectNear(p.Point(1, 0), grid(1, 0), 1e-9);
    ExpectNear(p.Point(1, 1), grid(1, 4), 1e-9);
    // A degree of 16 yields an empty net instead of a partial fit, and an empty grid likewise
    // yields no rows.
    EXPECT_TRUE(CPatch(grid, 16).net.IsEmpty());
    EXPECT_EQ(CPatch(CMatrix2D<CVertex>(), 3).GetRows(), 0u);
}

TEST(PatchFromCurves, TangentFitMatchesExactPointsAndDerivatives)
{
    // Samples of a quartic and its exact derivatives are fitted exactly at degree 4.
    const std::vector<CVertex> ctrl{{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 1, 0}, {4, 0, 2}};
    // Evaluates the quartic or its derivative at t as a weighted sum of the five control points;
    // only b[0] to b[4] are used.
    auto eval = [&](double t, bool derivative) {
        double b[16];
        if (derivative)
            BernsteinDerivatives(t, 4, b);
        else
            BernsteinValues(t, 4, b);
        CVertex p;
        for (int i = 0; i <= 4; ++i) p += b[i] * ctrl[std::size_t(i)];
        return p;
    };
    // Points and tangents have their own row counts, and each set is spread evenly over [0, 1]:
    // points at 0, 1/3, 2/3, 1 and tangents at 0, 1/2, 1.
    CMatrix2D<CVertex> grid(1, 4), tangents(1, 3);
    for (std::uint32_t k = 0; k < 4; ++k) grid(0, k) = eval(k / 3.0, false);
    for (std::uint32_t i = 0; i < 3; ++i) tangents(0, i) = eval(i / 2.0, true);
    // With the ends fixed, two inner points and three tangents give five conditions for three
    // unknown inner rows, enough to determine them.
    const CPatch p(grid, tangents, 4);
    ASSERT_EQ(p.GetRows(), 5u);
    for (std::uint32_t j = 0; j < 5; ++j) ExpectNear(p.Point(0, j), ctrl[j], 1e-9);
    // The point rows alone cannot fix a quartic's three inner points.
    const CPatch pointsOnly(grid, 4);
    // Two inner samples cannot determine three inner rows, so at least one of these two points
    // must be visibly off. This shows that the tangents really contribute above.
    EXPECT_GT(Distance(pointsOnly.Point(0, 2), ctrl[2]) + Distance(pointsOnly.Point(0, 1), ctrl[1]), 1e-3);
}

TEST(PatchFromCurves, FitThroughFourRowsPassesThroughTheRowsAtTheirParameters)
{
    CPatch p;
    p.net = CMatrix2D<CVertex>(2, 2);
    p.Point(0, 0) = {0, 0, 0};
    p.Point(1, 0) = {1, 0, 0};
    p.Point(0, 1) = {0, 3, 0};
    p.Point(1, 1) = {1, 3, 1};
    // Each array holds one target point per column, so its length must match the two columns of
    // the net.
    const CVertex r1[2] = {{0, 0.5, 0.4}, {1, 0.5, 0.2}};
    const CVertex r2[2] = {{0, 2.5, -0.3}, {1, 2.5, 0.6}};
    // The existing end rows stay as the ends of a cubic, and its two inner rows are chosen so that
    // each column passes through r1 at 0.2 and r2 at 0.7.
    p.FitThroughFourRows(0.2, 0.7, r1, r2);
    ASSERT_EQ(p.GetRows(), 4u);
    for (std::uint32_t c = 0; c < 2; ++c) {
        ExpectNear(p.ColumnPointAt(c, 0.2), r1[c], 1e-9);
        ExpectNear(p.ColumnPointAt(c, 0.7), r2[c], 1e-9);
    }
    // The old last row, index 1, has become row 3 of the four-row net.
    ExpectNear(p.Point(1, 3), CVertex(1, 3, 1), 1e-9);
    // A taller net keeps its first and last row.
    CPatch tall;
    tall.net = CMatrix2D<CVertex>(2, 6);
    // Only this corner is set, so finding it again in row 3 shows that row 5 was carried over and
    // not one of the rows between.
    tall.Point(1, 5) = {7, 7, 7};
    tall.FitThroughFourRows(1.0 / 3.0, 2.0 / 3.0, r1, r2);
    ASSERT_EQ(tall.GetRows(), 4u);
    ExpectNear(tall.Point(1, 3), CVertex(7, 7, 7), 1e-9);
}

}  // namespace
