/*
 * Checks cutting, restricting, halving and degree reduction of patches by comparing points of the
 * result with points of the original at the matching parameter. A part covering [a, b] runs over
 * [0, 1] again, so its parameter s stands for a + s * (b - a) on the original. The single-line
 * cuts change one row or column of the net, while the other operations treat the patch as a whole.
 * Cases that should change nothing are compared exactly, without a tolerance.
 */
#include "PatchTestUtil.h"

#include "geometry/surfaces/CPatch.h"

#include <gtest/gtest.h>

using patchtest::MakePatch;
using patchtest::WavyPatch;

TEST(PatchSubdivide, SingleLineCuts)
{
    const CPatch p = WavyPatch(4, 3);
    CPatch q = p;
    // Keeping what lies before 1 or after 0 keeps the whole curve, so the points must stay
    // identical, free of rounding.
    q.CutRowAfter(1.0, 1);
    q.CutRowBefore(0.0, 1);
    q.CutColumnAfter(1.0, 2);
    q.CutColumnBefore(0.0, 2);
    EXPECT_EQ(q, p);

    // The part [0, 0.5] remains. Its point i comes from i rounds of halving between neighbours,
    // which gives the binomial weights 1 2 1 over 4 and 1 3 3 1 over 8.
    q.CutRowAfter(0.5, 1);
    const CVertex P0 = p.Point(0, 1), P1 = p.Point(1, 1), P2 = p.Point(2, 1), P3 = p.Point(3, 1);
    ExpectNear(q.Point(0, 1), P0, 1e-12);
    ExpectNear(q.Point(1, 1), 0.5 * (P0 + P1), 1e-12);
    ExpectNear(q.Point(2, 1), 0.25 * (P0 + 2 * P1 + P2), 1e-12);
    ExpectNear(q.Point(3, 1), 0.125 * (P0 + 3 * P1 + 3 * P2 + P3), 1e-12);
    EXPECT_EQ(q.Point(2, 0), p.Point(2, 0));  // other rows untouched

    // Before / after cuts reproduce the parts of the curve.
    for (double t : {0.3, 0.8}) {
        CPatch a = p, b = p;
        a.CutColumnAfter(t, 2);
        b.CutColumnBefore(t, 2);
        for (double x : {0.0, 0.4, 1.0}) {
            // For t = 0.3 and x = 0.4 the first part is read at 0.12 and the second at 0.3 + 0.4 *
            // 0.7 = 0.58.
            ExpectNear(a.ColumnPointAt(2, x), p.ColumnPointAt(2, x * t), 1e-13);
            ExpectNear(b.ColumnPointAt(2, x), p.ColumnPointAt(2, t + x * (1 - t)), 1e-13);
        }
    }
    // The net has 4 columns and 3 rows, so row 3 and column 4 are each one past the end.
    EXPECT_THROW(q.CutRowAfter(0.5, 3), std::out_of_range);
    EXPECT_THROW(q.CutColumnBefore(0.5, 4), std::out_of_range);
}

TEST(PatchSubdivide, Restrict)
{
    const CPatch p = WavyPatch(4, 5);
    CPatch a = p, b = p;
    // The bounds may come in either order; swapped ones neither fail nor reverse the patch.
    a.RestrictU(0.75, 0.25);
    b.RestrictU(0.25, 0.75);
    EXPECT_EQ(a, b);
    for (double t : {0.0, 0.5, 1.0}) {
        ExpectNear(a.PointAt(0, t), p.PointAt(0.25, t), 1e-13);
        ExpectNear(a.PointAt(1, t), p.PointAt(0.75, t), 1e-13);
        ExpectNear(a.PointAt(0.5, t), p.PointAt(0.5, t), 1e-13);
    }

    CPatch v = p;
    v.RestrictV(0.1, 0.6);
    // The middle of [0.1, 0.6] is 0.1 + 0.5 * 0.5 = 0.35.
    for (double s : {0.0, 0.3}) ExpectNear(v.PointAt(s, 0.5), p.PointAt(s, 0.35), 1e-13);

    // Bounds within 1e-6 of the ends count as the ends.
    CPatch same = p;
    // The upper bound is 5e-7 short of 1, inside the limit, so no cut takes place and the net
    // stays exact.
    same.RestrictV(0, 0.9999995);
    EXPECT_EQ(same, p);
    same.RestrictV(0.0000005, 1);
    EXPECT_EQ(same, p);
}

TEST(PatchSubdivide, SplitHalves)
{
    const CPatch p = WavyPatch(4, 3);
    CPatch right = p, left;
    // The patch itself keeps the upper half of u and the argument receives the lower half. Both
    // hold the cut column, which must match exactly so that no gap opens between them.
    right.SplitUHalf(left);
    for (std::uint32_t j = 0; j < 3; ++j) EXPECT_EQ(left.Point(3, j), right.Point(0, j));
    for (double s : {0.0, 0.3, 1.0})
        for (double t : {0.2, 0.9}) {
            ExpectNear(left.PointAt(s, t), p.PointAt(s / 2, t), 1e-13);
            ExpectNear(right.PointAt(s, t), p.PointAt(0.5 + s / 2, t), 1e-13);
        }

    CPatch top = p, bottom;
    // The same split in v: 0.6 of the lower half is 0.3 on the original, and 0.6 of the upper half
    // is 0.8.
    top.SplitVHalf(bottom);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(bottom.Point(i, 2), top.Point(i, 0));
    ExpectNear(bottom.PointAt(0.4, 0.6), p.PointAt(0.4, 0.3), 1e-13);
    ExpectNear(top.PointAt(0.4, 0.6), p.PointAt(0.4, 0.8), 1e-13);
}

TEST(PatchSubdivide, ReduceDegree)
{
    // Rows that are elevated straight lines: degree 1 in u, end columns kept.
    CPatch lines = MakePatch(2, 4, [](int i, int j) { return CVertex(3.0 * i + j, j * j, i * j); });
    CPatch p = lines;
    ASSERT_TRUE(p.ElevateDegreeU(3));
    // One call takes off as many degrees as it can, here from 4 columns straight to 2.
    p.ReduceDegree();
    ASSERT_EQ(p.GetColumns(), 2u);
    for (std::size_t k = 0; k < p.net.elements.size(); ++k) ExpectNear(p.net.elements[k], lines.net.elements[k], 1e-12);

    // Rows and columns elevated from degree 2: u comes down to 3 columns of
    // 4 points each (v stays), the surface unchanged.
    const CPatch quad = WavyPatch(3, 3);
    CPatch bi = quad;
    bi.ElevateDegreeU(3);
    bi.ElevateDegreeV(3);
    bi.ReduceDegree();
    EXPECT_EQ(bi.GetColumns(), 3u);
    EXPECT_EQ(bi.GetRows(), 4u);
    for (double s : {0.1, 0.5, 0.95})
        for (double t : {0.0, 0.7}) ExpectNear(bi.PointAt(s, t), quad.PointAt(s, t), 1e-12);

    // One genuinely cubic row among straight ones: not reduced.
    CPatch mixed = MakePatch(4, 3, [](int i, int j) { return CVertex(i, j, j == 1 ? (i == 1 ? 1.0 : 0.0) : 0.0); });
    // Row 1 has heights 0, 1, 0, 0, whose third difference is 0 - 3 * 0 + 3 * 1 - 0 = 3, so it
    // needs degree 3. The rows share one column count, so this row keeps the straight ones at 4
    // columns as well.
    const CPatch before = mixed;
    mixed.ReduceDegree();
    EXPECT_EQ(mixed, before);

    // Degree 1 and empty patches are left alone.
    CPatch bilinear(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0));
    // Two columns are the least a reduction leaves, even though these could be tested further.
    bilinear.ReduceDegree();
    EXPECT_EQ(bilinear.GetColumns(), 2u);
    CPatch empty;
    empty.ReduceDegree();
    EXPECT_TRUE(empty.net.IsEmpty());
}
