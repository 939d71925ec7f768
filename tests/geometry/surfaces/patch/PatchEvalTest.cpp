/*
 * Checks how tensor-product Bezier patches are evaluated: points, first and second derivatives,
 * normals, point projection and the separate evaluator class. Analytic derivatives are held
 * against central differences first and then against each other within tighter limits. Degenerate
 * input has cases of its own: collapsed rows, nets larger than the Bernstein tables, single rows
 * and empty patches. The patch's own methods serve as the reference for the evaluator, which must
 * return the same bits, and the general summing loop serves as the reference for the loops of
 * fixed length. Nets are addressed by column first, then row.
 */
#include "PatchTestUtil.h"

#include "geometry/surfaces/CPatch.h"
#include "geometry/surfaces/PatchMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using patchtest::MakePatch;
using patchtest::WavyPatch;

namespace {

// Central differences of the point, for checking the analytic derivatives.
CVektor NumDerivU(const CPatch& p, double s, double t, double h = 1e-5)
{
    // The truncation error falls with h squared while the rounding error grows with 1/h; h = 1e-5
    // keeps both well below the 1e-7 the tests allow. The points used lie h to either side, so s
    // should keep that distance from the ends.
    return (1.0 / (2 * h)) * (p.PointAt(s + h, t) - p.PointAt(s - h, t));
}
CVektor NumDerivV(const CPatch& p, double s, double t, double h = 1e-5)
{
    return (1.0 / (2 * h)) * (p.PointAt(s, t + h) - p.PointAt(s, t - h));
}

} // namespace

TEST(PatchEval, CornersAreExactAndBilinearCentre)
{
    const CPatch p = WavyPatch(4, 3);
    EXPECT_EQ(p.PointAt(0, 0), p.Point(0, 0));
    EXPECT_EQ(p.PointAt(1, 0), p.Point(3, 0));
    EXPECT_EQ(p.PointAt(0, 1), p.Point(0, 2));
    EXPECT_EQ(p.PointAt(1, 1), p.Point(3, 2));

    const CPatch rect(CVertex(0, 0, 0), CVertex(4, 0, 0), CVertex(0, 2, 0), CVertex(4, 2, 0));
    ExpectNear(rect.PointAt(0.5, 0.5), CVertex(2, 1, 0), 1e-12);
}

TEST(PatchEval, RowAndColumnPointsMatchTheSurfaceOnBorders)
{
    const CPatch p = WavyPatch(5, 4);
    for (double x : {0.0, 0.3, 0.77, 1.0}) {
        // Each row and column of the net is a curve of its own, but in general just the outermost
        // ones lie on the surface. The comparison is therefore limited to rows 0 and 3 and columns
        // 0 and 4.
        ExpectNear(p.RowPointAt(0, x), p.PointAt(x, 0), 1e-12);
        ExpectNear(p.RowPointAt(3, x), p.PointAt(x, 1), 1e-12);
        ExpectNear(p.ColumnPointAt(0, x), p.PointAt(0, x), 1e-12);
        ExpectNear(p.ColumnPointAt(4, x), p.PointAt(1, x), 1e-12);
    }
    // End shortcuts snap within 1e-6 of the ends.
    EXPECT_EQ(p.RowPointAt(1, 5e-7), p.Point(0, 1));
    EXPECT_EQ(p.ColumnPointAt(2, 0.9999995), p.Point(2, 3));
    EXPECT_THROW(p.RowPointAt(4, 0.5), std::out_of_range);
}

TEST(PatchEval, DerivativesAgreeWithDifferences)
{
    // Sizes are columns by rows. Two columns make the patch linear in u, so suu has to vanish
    // there, while five rows give degree 4 in v.
    for (auto [C, R] : {std::pair{4u, 4u}, std::pair{2u, 5u}, std::pair{6u, 3u}}) {
        const CPatch p = WavyPatch(C, R);
        for (double s : {0.1, 0.5, 0.83})
            for (double t : {0.2, 0.6}) {
                const CVektor nu = NumDerivU(p, s, t), nv = NumDerivV(p, s, t);
                ExpectNear(p.DerivU(s, t), nu, 1e-7);
                ExpectNear(p.DerivV(s, t), nv, 1e-7);
                const SSecondDerivs d = p.SecondDerivs(s, t);
                ExpectNear(d.su, nu, 1e-7);
                ExpectNear(d.sv, nv, 1e-7);
                // Second derivatives are checked by differencing the analytic first ones, which
                // were verified just above. Differencing points twice would divide their rounding
                // errors by h squared.
                const double h = 1e-4;
                ExpectNear(d.suu, (1.0 / (2 * h)) * (p.DerivU(s + h, t) - p.DerivU(s - h, t)), 1e-6);
                ExpectNear(d.svv, (1.0 / (2 * h)) * (p.DerivV(s, t + h) - p.DerivV(s, t - h)), 1e-6);
                ExpectNear(d.suv, (1.0 / (2 * h)) * (p.DerivU(s, t + h) - p.DerivU(s, t - h)), 1e-6);
                const SDerivs2 u2 = p.DerivsU2(s, t), v2 = p.DerivsV2(s, t);
                ExpectNear(u2.d1, d.su, 1e-12);
                ExpectNear(u2.d2, d.suu, 1e-12);
                ExpectNear(v2.d1, d.sv, 1e-12);
                ExpectNear(v2.d2, d.svv, 1e-12);
            }
    }
}

TEST(PatchEval, DerivUUsesBorderRowsNearTheEnds)
{
    // Row 0 and row 1 differ, so a blend at t = 5e-7 would differ from row 0
    // by a tiny but visible amount only if the shortcut were missing; compare
    // exactly with the derivative of row 0 itself.
    const CPatch p = WavyPatch(4, 3);
    // Two equal rows make a patch that does not change in v, so its u derivative is that of the
    // row alone.
    CPatch row0 = MakePatch(4, 2, [&](int i, int) { return p.Point(i, 0); });
    EXPECT_EQ(p.DerivU(0.4, 5e-7), row0.DerivU(0.4, 0.0));
    CPatch rowN = MakePatch(4, 2, [&](int i, int) { return p.Point(i, 2); });
    EXPECT_EQ(p.DerivU(0.4, 0.9999995), rowN.DerivU(0.4, 1.0));
}

TEST(PatchEval, BilinearSecondDerivatives)
{
    const CVertex a(0, 0, 0), b(2, 0, 1), c(0, 3, 0), d(2, 2, 5);
    const CPatch p(a, b, c, d);
    const SSecondDerivs s = p.SecondDerivs(0.3, 0.8);
    EXPECT_EQ(s.suu, kZeroVector);
    EXPECT_EQ(s.svv, kZeroVector);
    // The mixed derivative of a bilinear patch is the same at all parameters: (0, 2, 4) - (0, 3,
    // 0) = (0, -1, 4).
    ExpectNear(s.suv, CVektor(d - b) - CVektor(c - a), 1e-12);
}

TEST(PatchEval, FlatUnitNormal)
{
    const CPatch p(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0));
    for (double s : {0.0, 0.5, 1.0})
        for (double t : {0.0, 0.25, 1.0}) {
            ExpectNear(p.NormalAt(s, t), CVektor(0, 0, 1), 1e-12);
            ExpectNear(p.FirstDerivsAndNormal(s, t).normal, CVektor(0, 0, 1), 1e-12);
        }
}

TEST(PatchEval, CollapsedRowTakesTheNormalInside)
{
    // Row 0 collapses to one point: S_u vanishes along v = 0.
    const CPatch p = MakePatch(3, 3, [](int i, int j) {
        if (j == 0) return CVertex(0, 0, 0);
        return CVertex(i - 1.0, j, 0.2 * i * i);
    });
    // With S_u zero the cross product gives no direction, so the normal is taken 2 percent of the
    // way towards the centre (0.5, 0.5): s = 0.3 + 0.02 * 0.2 = 0.304 and t = 0.02 * 0.5 = 0.01.
    const CVektor n = p.NormalAt(0.3, 0.0);
    ExpectNear(n, Normalized(Cross(p.DerivU(0.304, 0.01), p.DerivV(0.304, 0.01))), 1e-12);
    EXPECT_NEAR(n.Length(), 1.0, 1e-12);

    // This method moves further inside than NormalAt, by 10 percent: s = 0.3 + 0.1 * 0.2 = 0.32
    // and t = 0.1 * 0.5 = 0.05. The derivatives it returns also belong to the moved point, so here
    // they are not those at (0.3, 0), and the two normals may differ.
    const SFirstDerivsNormal d = p.FirstDerivsAndNormal(0.3, 0.0);
    ExpectNear(d.su, p.DerivU(0.32, 0.05), 1e-12);
    ExpectNear(d.sv, p.DerivV(0.32, 0.05), 1e-12);
    ExpectNear(d.normal, Normalized(Cross(d.su, d.sv)), 1e-12);
}

TEST(PatchEval, ProjectPoint)
{
    const CPatch p = WavyPatch(4, 4);
    const CVertex st = p.ProjectPoint(p.PointAt(0.25, 0.75), 0.5, 0.5);
    EXPECT_NEAR(st.x, 0.25, 1e-6);
    EXPECT_NEAR(st.y, 0.75, 1e-6);
    EXPECT_EQ(st.z, 0.0);

    const CPatch plane(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0));
    // The foot of the perpendicular would be at s = 3, outside the patch. The result is held at
    // the border, s = 1 exactly, while t still finds 0.4.
    const CVertex beyond = plane.ProjectPoint(CVertex(3, 0.4, 2), 0.5, 0.5);
    EXPECT_EQ(beyond.x, 1.0);
    EXPECT_NEAR(beyond.y, 0.4, 1e-6);
}

TEST(PatchEval, PatchesBeyondTheTablesEvaluateNeutrally)
{
    // 17 columns exceed the Bernstein tables; loaded patches can have them.
    const CPatch big = WavyPatch(17, 2);
    EXPECT_EQ(big.PointAt(0.5, 0.5), kOrigin);
    EXPECT_EQ(big.DerivU(0.5, 0.5), kZeroVector);
    EXPECT_EQ(big.SecondDerivs(0.5, 0.5).suv, kZeroVector);
    // A zero vector stands for a normal that cannot be formed, so callers cannot take unit length
    // for granted.
    EXPECT_EQ(big.FirstDerivsAndNormal(0.5, 0.5).normal, kZeroVector);
    const CPatch empty;
    EXPECT_EQ(empty.PointAt(0.5, 0.5), kOrigin);
    EXPECT_EQ(empty.NormalAt(0.5, 0.5), kZeroVector);
    // Degree 0 in one direction is a curve: no derivative across it.
    const CPatch curve = WavyPatch(3, 1);
    ExpectNear(curve.PointAt(0.5, 0.7), curve.RowPointAt(0, 0.5), 1e-12);
    // A single row leaves nothing to difference in v, so the derivative is zero instead of an
    // error.
    EXPECT_EQ(curve.DerivV(0.5, 0.5), kZeroVector);
    EXPECT_EQ(curve.DerivsV2(0.5, 0.5).d1, kZeroVector);
}

namespace {

// The same double, bit for bit (NaN and signed zeros included).
void ExpectSameVertexBits(const CVertex& a, const CVertex& b)
{
    // Comparing with == would not do: NaN differs from itself, and 0.0 equals -0.0 although their
    // bits differ.
    EXPECT_EQ(std::memcmp(&a.x, &b.x, sizeof(double)), 0) << a.x << " " << b.x;
    EXPECT_EQ(std::memcmp(&a.y, &b.y, sizeof(double)), 0) << a.y << " " << b.y;
    EXPECT_EQ(std::memcmp(&a.z, &b.z, sizeof(double)), 0) << a.z << " " << b.z;
}

} // namespace

TEST(PatchEval, EvaluatorGivesThePatchsOwnValues)
{
    // The section tracing takes its points and derivatives from the
    // evaluator and relies on them being the patch's to the bit.
    const CPatch collapsed = MakePatch(3, 3, [](int i, int j) {
        if (j == 0) return CVertex(0, 0, 0);
        return CVertex(i - 1.0, j, 0.2 * i * i);
    });
    struct Case {
        const char* name;
        CPatch patch;
    };
    const Case cases[] = {
        {"bicubic", WavyPatch(4, 4)},
        {"bilinear", CPatch(CVertex(0, 0, 0), CVertex(1, 0, 0.5), CVertex(0, 1, 0), CVertex(1, 1, 2))},
        {"unequal degrees", WavyPatch(6, 3)},
        {"largest the tables allow", WavyPatch(16, 16)},
        {"a curve in u", WavyPatch(3, 1)},
        {"a curve in v", WavyPatch(1, 4)},
        {"a collapsed row", collapsed},
        {"beyond the tables", WavyPatch(17, 2)},
        {"empty", CPatch()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One evaluator serves all 20 parameter pairs of a patch, so anything wrongly kept from an
        // earlier call would show up. s = 1.2 lies beyond the border, and agreement is demanded
        // there too.
        const CPatchEvaluator evaluator(c.patch);
        for (double s : {0.0, 0.3, 0.5, 1.0, 1.2})
            for (double t : {0.0, 0.07, 0.5, 1.0}) {
                SCOPED_TRACE(testing::Message() << "s " << s << " t " << t);
                const SFirstDerivsNormal first = c.patch.FirstDerivsAndNormal(s, t);
                const SSecondDerivs second = c.patch.SecondDerivs(s, t);
                CVertex point;
                SFirstDerivsNormal both;
                evaluator.PointAndFirstDerivs(s, t, point, both);
                ExpectSameVertexBits(point, c.patch.PointAt(s, t));
                ExpectSameVertexBits(evaluator.PointAt(s, t), c.patch.PointAt(s, t));
                for (const SFirstDerivsNormal& d : {both, evaluator.FirstDerivsAndNormal(s, t)}) {
                    ExpectSameVertexBits(d.su, first.su);
                    ExpectSameVertexBits(d.sv, first.sv);
                    ExpectSameVertexBits(d.normal, first.normal);
                }
                // Away from the collapsed row the first derivatives are those
                // the second derivatives come with.
                if (Cross(second.su, second.sv).Length() >= 1e-10) {
                    ExpectSameVertexBits(first.su, second.su);
                    ExpectSameVertexBits(first.sv, second.sv);
                }
                const SSecondDerivs fromEvaluator = evaluator.SecondDerivs(s, t);
                ExpectSameVertexBits(fromEvaluator.su, second.su);
                ExpectSameVertexBits(fromEvaluator.suu, second.suu);
                ExpectSameVertexBits(fromEvaluator.sv, second.sv);
                ExpectSameVertexBits(fromEvaluator.svv, second.svv);
                ExpectSameVertexBits(fromEvaluator.suv, second.suv);
                // The tracing's step limits: the same without the mixed one.
                const SSecondDerivs along = evaluator.SecondDerivsAlong(s, t);
                ExpectSameVertexBits(along.su, second.su);
                ExpectSameVertexBits(along.suu, second.suu);
                ExpectSameVertexBits(along.sv, second.sv);
                ExpectSameVertexBits(along.svv, second.svv);
                // The mixed derivative has to come back as a positive zero, because -0.0 would
                // fail the comparison of bits.
                ExpectSameVertexBits(along.suv, kZeroVector);
            }
    }
}

TEST(PatchEval, FixedLengthSumsAreTheGeneralLoops)
{
    // Nets up to 4 x 4 are summed in loops of fixed length: a stride or a
    // bound of one of them wrong would move every traced point of such
    // patches; the nets around them take the general loop.
    std::vector<CVertex> cells(25);
    for (std::size_t k = 0; k < cells.size(); ++k)
        cells[k] = CVertex(std::sin(1.3 * k), 0.1 * k * k, 1.0 / (k + 1.0));
    // The factors are uneven, so a mixed-up index changes the sum. A net of C x R has use for the
    // first C values of u and the first R of v.
    const double u[5] = {0.1, 0.35, 0.2, 0.3, 0.05}, v[5] = {0.4, 0.15, 0.25, 0.125, 0.075};
    for (std::uint32_t C = 1; C <= 5; ++C)
        for (std::uint32_t R = 1; R <= 5; ++R) {
            SCOPED_TRACE(testing::Message() << C << " x " << R);
            // Rounding makes a sum depend on the order of its additions, so equal bits require the
            // fixed loops to add the terms just as the general loop <0, 0> does. The sizes with a
            // 5 lie past the fixed range and cover the change-over.
            ExpectSameVertexBits(TensorSumOfCells(cells.data(), C, R, u, v),
                                 TensorSumOfCellsSized<0, 0>(cells.data(), C, R, u, v));
        }
}
