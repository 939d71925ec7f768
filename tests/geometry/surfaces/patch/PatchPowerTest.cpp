/*
 * Checks degree elevation and the change between Bezier control points and power coefficients.
 * Both forms live in the same net, and nothing in the patch tells which one it holds, so the
 * caller has to pick the matching evaluation: PointAt for control points, PowerPoint for
 * coefficients. The tests compare the two at sample parameters, and small cases are also compared
 * with control points worked out by hand.
 */
#include "PatchTestUtil.h"

#include "geometry/surfaces/CPatch.h"

#include <gtest/gtest.h>

#include <cmath>

using patchtest::MakePatch;
using patchtest::WavyPatch;

namespace {

// S(u, v) = sum N(r, c) u^c v^r of a patch holding power coefficients.
CVertex PowerPoint(const CPatch& p, double u, double v)
{
    // Columns carry the powers of u and rows those of v. std::pow(0, 0) is 1, so the constant term
    // survives at u = 0 or v = 0.
    CVertex sum;
    for (std::uint32_t r = 0; r < p.GetRows(); ++r)
        for (std::uint32_t c = 0; c < p.GetColumns(); ++c)
            sum += std::pow(u, c) * std::pow(v, r) * p.Point(c, r);
    return sum;
}

} // namespace

TEST(PatchPower, ElevationKeepsTheSurface)
{
    CPatch bilinear(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 1, 0), CVertex(2, 1, 4));
    const CPatch before = bilinear;
    // The argument is the target degree, not a number of steps. Degree 1 is already there, so the
    // call reports false and changes nothing.
    EXPECT_FALSE(bilinear.ElevateDegreeU(1));
    EXPECT_EQ(bilinear, before);
    ASSERT_TRUE(bilinear.ElevateDegreeU(2));
    EXPECT_EQ(bilinear.GetColumns(), 3u);
    ExpectNear(bilinear.Point(1, 0), CVertex(1, 0, 0), 1e-12);
    ExpectNear(bilinear.Point(1, 1), CVertex(1, 1, 2), 1e-12);

    CPatch row = MakePatch(4, 1, [](int i, int) {
        const CVertex p[4] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}};
        return p[i];
    });
    // Going from degree 3 to 4, new point i is i/4 of old point i - 1 plus 1 - i/4 of old point i.
    // Point 1 is 0.25 * (0, 0, 0) + 0.75 * (1, 2, 0) = (0.75, 1.5, 0).
    ASSERT_TRUE(row.ElevateDegreeU(4));
    const CVertex expect[5] = {{0, 0, 0}, {0.75, 1.5, 0}, {1.5, 2, 0}, {2.25, 1.5, 0}, {3, 0, 0}};
    for (std::uint32_t i = 0; i < 5; ++i) ExpectNear(row.Point(i, 0), expect[i], 1e-15);

    // Several steps in both directions: same points everywhere, ends kept.
    const CPatch p = WavyPatch(3, 2);
    CPatch q = p;
    ASSERT_TRUE(q.ElevateDegreeU(5));
    ASSERT_TRUE(q.ElevateDegreeV(4));
    EXPECT_EQ(q.GetColumns(), 6u);
    EXPECT_EQ(q.GetRows(), 5u);
    EXPECT_EQ(q.Point(5, 4), p.Point(2, 1));
    for (double s : {0.0, 0.3, 0.9})
        for (double t : {0.1, 0.5, 1.0}) ExpectNear(q.PointAt(s, t), p.PointAt(s, t), 1e-13);

    CPatch empty;
    EXPECT_FALSE(empty.ElevateDegreeV(3));
}

TEST(PatchPower, PowerBasisRoundTrip)
{
    const CPatch p = WavyPatch(4, 3);
    CPatch q = p;
    q.ToPowerBasis();
    for (double s : {0.0, 0.4, 1.0})
        for (double t : {0.2, 0.7}) ExpectNear(PowerPoint(q, s, t), p.PointAt(s, t), 1e-12);
    // With both lengths 1 the domain stays as it is, so this only turns the coefficients back into
    // control points and undoes ToPowerBasis.
    ReparametrizePolynomialPatch(q, 1, 1);
    for (std::size_t k = 0; k < p.net.elements.size(); ++k) ExpectNear(q.net.elements[k], p.net.elements[k], 1e-12);
}

TEST(PatchPower, ReparametrizeScalesTheDomain)
{
    // S = 1 + u over [0, 2]: control points 1 and 3.
    CPatch line = MakePatch(2, 1, [](int, int) { return CVertex(1, 0, 0); });
    // Putting u = 2s gives 1 + 2s, whose control points are its values at the ends, 1 and 3.
    ReparametrizePolynomialPatch(line, 2, 1);
    EXPECT_EQ(line.Point(0, 0), CVertex(1, 0, 0));
    EXPECT_EQ(line.Point(1, 0), CVertex(3, 0, 0));

    // A polynomial patch over [0, 0.5] x [0, 3] equals the Bezier patch at
    // (u / 0.5, v / 3).
    const CPatch poly = WavyPatch(3, 4);
    // The wavy net is read as power coefficients here, so poly must go through PowerPoint and only
    // bez through PointAt.
    CPatch bez = poly;
    ReparametrizePolynomialPatch(bez, 0.5, 3);
    for (double u : {0.0, 0.1, 0.5})
        for (double v : {0.0, 1.2, 3.0}) ExpectNear(bez.PointAt(u / 0.5, v / 3), PowerPoint(poly, u, v), 1e-11);
}
