/*
 * Pins the behaviour of the knot vector: construction, span and boundary searches, editing, basis
 * functions and the flat byte record. Knots exist in two forms, a uniform one whose values are
 * computed from order and spans, and an explicit one that stores them. Explicit and Uniform build
 * either form field by field, so a test can start from states the constructor would normalise or
 * reject. Basis results are compared with hand-computed fractions and with NaiveBasis, a direct
 * recursive evaluation.
 */
#include "geometry/core/CKnots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// Fills the fields directly, without sorting, merging or checking. Spans follow from the count: 7
// knots of order 3 give 7 - 6 + 1 = 2, and order 0 means plain breakpoints, one span fewer than
// knots. The count is taken before the values are moved away.
CKnots Explicit(std::vector<double> v, int order)
{
    CKnots k;
    k.uniform = false;
    k.order = static_cast<std::uint8_t>(order);
    k.count = static_cast<std::int32_t>(v.size());
    k.spans = order > 0 ? k.count - 2 * order + 1 : k.count - 1;
    k.values = std::move(v);
    return k;
}

// Leaves the values empty and relies on a new CKnots being uniform. Order 4 with 4 spans gives 2 *
// 4 + 4 - 1 = 11 knots: 0 four times, 1, 2, 3, then 4 four times.
CKnots Uniform(int order, int spans)
{
    CKnots k;
    k.order = static_cast<std::uint8_t>(order);
    k.spans = spans;
    k.count = order > 0 ? 2 * order + spans - 1 : spans + 1;
    return k;
}

// Definition of the B-spline basis (recursive Cox-de Boor), used as the oracle.
double NaiveBasis(int i, int p, double u, const std::vector<double>& U)
{
    // The interval is half open, so at the last knot all functions are 0. Callers must keep u
    // below the end of the range.
    if (p == 0) return (U[i] <= u && u < U[i + 1]) ? 1.0 : 0.0;
    double a = 0.0, b = 0.0;
    // Repeated knots make the denominator 0. Such a term counts as 0 by definition, so it is
    // skipped instead of divided.
    if (U[i + p] != U[i]) a = (u - U[i]) / (U[i + p] - U[i]) * NaiveBasis(i, p - 1, u, U);
    if (U[i + p + 1] != U[i + 1]) b = (U[i + p + 1] - u) / (U[i + p + 1] - U[i + 1]) * NaiveBasis(i + 1, p - 1, u, U);
    return a + b;
}

}  // namespace

TEST(Knots, ConstructionFromMultiplicitiesDetectsUniformForm)
{
    // The knots become 0, 0, 0, 1, 2, 2, 2. Unit steps from 0 with full end runs match the uniform
    // form, so no values are kept. The inner knot 0.5 further down breaks that pattern and forces
    // storage.
    CKnots k({0, 1, 2}, {3, 1, 3}, 3);
    EXPECT_EQ(k.count, 7);
    EXPECT_EQ(k.spans, 2);
    EXPECT_TRUE(k.uniform);
    EXPECT_TRUE(k.values.empty());
    EXPECT_EQ(k.GetValues(), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    EXPECT_EQ(Uniform(0, 3).GetValues(), (std::vector<double>{0, 1, 2, 3}));

    CKnots e({0, 0.5, 2}, {3, 1, 3}, 3);
    EXPECT_FALSE(e.uniform);
    EXPECT_EQ(e.values, (std::vector<double>{0, 0, 0, 0.5, 2, 2, 2}));
}

TEST(Knots, FindSpanAtKnotsEndsAndRepeatedKnots)
{
    struct Case {
        CKnots knots;
        double t;
        int span;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Span numbers count from the first boundary, the knot at index order - 1, and include empty
    // spans. Parameters outside the range go to the first or last span. For the uniform form 1e300
    // and NaN matter, since converting either to an integer directly is undefined in C++.
    const Case cases[] = {
        {Explicit({0, 0, 0, 0.5, 2, 2, 2}, 3), 0.5, 1},
        {Explicit({0, 0, 0, 0.5, 2, 2, 2}, 3), 2.0, 1},
        {Explicit({0, 0, 0, 0.5, 2, 2, 2}, 3), -1.0, 0},
        {Explicit({0, 0, 0, 0.5, 2, 2, 2}, 3), 0.0, 0},
        {Explicit({0, 0, 0, 0.5, 2, 2, 2}, 3), 0.4999, 0},
        // Boundaries 0, 1, 1, 2: a parameter at the double knot belongs to the
        // non-empty span that starts there.
        {Explicit({0, 0, 0, 1, 1, 2, 2, 2}, 3), 1.0, 2},
        {Explicit({0, 0, 0, 1, 1, 2, 2, 2}, 3), 0.999, 0},
        {Uniform(4, 4), 3.999, 3},
        {Uniform(4, 4), 4.0, 3},
        {Uniform(4, 4), 7.5, 3},
        {Uniform(4, 4), -0.5, 0},
        {Uniform(4, 4), 2.0, 2},
        {Uniform(4, 4), 1e300, 3},
        {Uniform(4, 4), nan, 0},
        {Uniform(0, 3), 1.5, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.knots.FindSpan(c.t), c.span) << "t = " << c.t;
}

TEST(Knots, BoundarySearches)
{
    const CKnots u = Uniform(3, 4);
    EXPECT_EQ(u.NearestBoundary(1.5), 2);  // midpoint goes up
    EXPECT_EQ(u.NearestBoundary(1.49), 1);
    EXPECT_TRUE(u.IsAtKnot(2.0 + 1e-13));
    EXPECT_FALSE(u.IsAtKnot(2.0 + 1e-9));
    // The second argument is a step, cut off at the next boundary in its direction. From 1.2 a
    // step of 5 stops at 2 and one of -5 at 1, while 0.3 reaches 1.5 without meeting a knot.
    EXPECT_DOUBLE_EQ(u.ClampStepToKnot(1.2, 5.0), 2.0);
    EXPECT_DOUBLE_EQ(u.ClampStepToKnot(1.2, 0.3), 1.5);
    EXPECT_DOUBLE_EQ(u.ClampStepToKnot(1.2, -5.0), 1.0);
    EXPECT_DOUBLE_EQ(u.ClampToRange(-3.0), 0.0);
    EXPECT_DOUBLE_EQ(u.ClampToRange(9.0), 4.0);
    EXPECT_DOUBLE_EQ(u.KnotAtOrBelow(2.5), 2.0);
    EXPECT_EQ(u.BoundaryAtOrAbove(2.5), 3);

    const CKnots e = Explicit({0, 0, 0, 1, 1, 2, 2, 2}, 3);
    // These are boundary indices, not positions in the knot array. The boundaries are 0, 1, 1, 2,
    // so the double knot has indices 1 and 2, although it sits at 3 and 4 in the values.
    EXPECT_EQ(e.FirstIndexOfKnot(1.0), 1);
    EXPECT_EQ(e.LastIndexOfKnot(1.0), 2);
    EXPECT_DOUBLE_EQ(e.ToLocal(1.5, 2), 0.5);

    double s[32];
    EXPECT_EQ(u.SampleSpan(0, s), 32);
    // Samples are the midpoints of 32 equal parts, from 1/64 to 63/64, so none falls on a knot.
    for (int m = 0; m < 32; ++m) EXPECT_DOUBLE_EQ(s[m], (2 * m + 1) / 64.0);
}

TEST(Knots, MultiplicityAndBreakpoints)
{
    const CKnots u = Uniform(4, 4);
    EXPECT_EQ(u.Multiplicity(0.0), 4);
    EXPECT_EQ(u.Multiplicity(2.0), 1);
    EXPECT_EQ(u.Multiplicity(2.5), 0);
    EXPECT_EQ(u.Multiplicity(4.0), 4);

    const CKnots e = Explicit({0, 0, 0, 1, 1, 2, 2, 2}, 3);
    EXPECT_EQ(e.Multiplicity(1.0), 2);
    EXPECT_EQ(e.Multiplicity(2.0), 3);
    EXPECT_EQ(e.Multiplicity(0.5), 0);
    // The double knot at 1 makes an empty span, so 2 of the 3 spans count.
    EXPECT_EQ(e.CountNonEmptySpans(), 2);

    std::vector<double> bp;
    std::vector<int> mult;
    EXPECT_EQ(e.GetBreakpoints(bp, &mult), 3);
    EXPECT_EQ(bp, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(mult, (std::vector<int>{3, 2, 3}));

    // The same vectors are passed again and must be replaced, not appended to.
    EXPECT_EQ(u.GetBreakpoints(bp, &mult), 5);
    EXPECT_EQ(mult, (std::vector<int>{4, 1, 1, 1, 4}));

    // The breakpoint form has order 0 and holds each distinct knot once, so the double 0.5
    // collapses and three knots bound two spans.
    const CKnots b = Explicit({0, 0, 0, 0.5, 0.5, 2, 2, 2}, 3).BreakpointKnots();
    EXPECT_EQ(b.order, 0);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(b.spans, 2);
    EXPECT_EQ(b.GetValues(), (std::vector<double>{0, 0.5, 2}));
}

TEST(Knots, TidyMergesNearEqualRunsAndKeepsDistinctKnotsApart)
{
    CKnots k = Explicit({0, 0, 0, 1, 1 + 5e-13, 1, 2, 2, 2}, 3);
    k.Tidy();
    ASSERT_EQ(k.values.size(), 9u);
    // Sorting and merging turn the inner run into three equal knots at 1. Order 3 leaves room for
    // two of them, so the third is pushed up by 1e-12. The runs of three at the ends stay as they
    // are.
    const double expected[] = {0, 0, 0, 1, 1, 1 + 1e-12, 2, 2, 2};
    for (int j = 0; j < 9; ++j) EXPECT_EQ(k.values[j], expected[j]) << j;

    // Order 1 allows runs of one knot inside; this must still terminate.
    CKnots one = Explicit({0, 1, 1, 2}, 1);
    one.Tidy();
    EXPECT_EQ(one.values, (std::vector<double>{0, 1, 1 + 1e-12, 2}));

    // NaN knots from a damaged record are sorted to the end without harm.
    CKnots bad = Explicit({2, std::nan(""), 0, 1}, 0);
    bad.Tidy();
    EXPECT_EQ(bad.values[0], 0.0);
    EXPECT_TRUE(std::isnan(bad.values[3]));
}

TEST(Knots, RepeatedKnotsStayBitIdentical)
{
    // A run whose mean is not exactly its value (0.1 * 3 / 3 is not 0.1 in
    // doubles) must still come out as the value itself.
    const struct {
        double value;
        int multiplicity;
        // Each multiplicity is order - 1, the largest run that Tidy leaves together inside, so
        // none of these knots may be moved apart.
        int order;
    } cases[] = {{0.1, 3, 4}, {0.7, 2, 3}, {1.0 / 3.0, 4, 5}, {0.3, 5, 6}, {1e-3, 14, 15}};
    for (const auto& c : cases) {
        const CKnots k({0, c.value, 1}, {c.order, c.multiplicity, c.order}, c.order);
        for (int j = c.order; j < c.order + c.multiplicity; ++j) EXPECT_EQ(k.GetKnot(j), c.value) << c.value << " " << j;
        EXPECT_EQ(k.Multiplicity(c.value), c.multiplicity);
    }
}

TEST(Knots, ConstructionRefusesCountsBeyondTheSplineLimit)
{
    // Each of these would otherwise allocate the knots before anything is checked.
    const std::vector<std::vector<int>> multiplicities{{4, 2000000000}, {4, -5, 4}, {2000000000, 2000000000}, {4, CKnots::kMaxSpans + 10, 4}};
    for (const auto& m : multiplicities) {
        const CKnots k(std::vector<double>(m.size(), 1.0), m, 4);
        EXPECT_EQ(k.count, 0);
        EXPECT_EQ(k.spans, 0);
        EXPECT_TRUE(k.values.empty());
    }
    // Exactly at the limit: the count is kMaxSpans + 7, and taking away 2 * 4 - 1 leaves kMaxSpans
    // spans.
    const CKnots largest({0, 1}, {4, CKnots::kMaxSpans + 3}, 4);
    EXPECT_EQ(largest.spans, CKnots::kMaxSpans);
}

TEST(Knots, FindSpanSkipsEmptySpansAtTheEnds)
{
    // Boundaries 3 3 3 4 5 6 7 8 8 8: two empty spans at each end.
    const CKnots k = Explicit({0, 1, 2, 3, 3, 3, 4, 5, 6, 7, 8, 8, 8, 9, 10, 11}, 4);
    ASSERT_EQ(k.spans, 9);
    const struct {
        double t;
        int span;
    } cases[] = {{2.0, 2}, {3.0, 2}, {3.5, 2}, {5.0, 4}, {7.99, 6}, {8.0, 6}, {9.0, 6}};
    // The non-empty spans run from 2, which is [3, 4], to 6, which is [7, 8]. Parameters at or
    // beyond an end must land there, because an empty span has zero width to divide by.
    for (const auto& c : cases) EXPECT_EQ(k.FindSpan(c.t), c.span) << c.t;
    // Interior repeated knots still go to the non-empty span that starts there.
    EXPECT_EQ(Explicit({0, 0, 0, 0.5, 0.5, 2, 2, 2}, 3).FindSpan(0.5), 2);
}

TEST(Knots, IsEqualComparesWithinTolerance)
{
    const CKnots a = Explicit({0, 0, 1, 1}, 2);
    // A difference of 1e-12 still counts as equal, 2e-12 does not.
    CKnots b = Explicit({1e-12, 0, 1, 1}, 2);
    EXPECT_TRUE(a.IsEqual(b));
    b.values[0] = 2e-12;
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(Uniform(2, 1)));  // same knots, other form
    EXPECT_TRUE(Uniform(3, 2).IsEqual(Uniform(3, 2)));
}

TEST(Knots, ExplicitReadsOutsideTheStoredValuesThrow)
{
    CKnots k = Explicit({0, 0, 1, 1}, 2);
    k.count = 6;  // claims more knots than are stored
    EXPECT_THROW(k.GetKnot(5), std::out_of_range);
    // A negative index is clamped to the first knot. Only reads past the stored values throw, even
    // when count claims that they exist.
    EXPECT_DOUBLE_EQ(k.GetKnot(-3), 0.0);
    CKnots empty = Explicit({}, 2);
    EXPECT_THROW(empty.GetKnot(0), std::out_of_range);
}

TEST(Knots, JoinWithAndWithoutSharedJoint)
{
    CKnots a = Uniform(0, 2);
    // Without a shared joint the last knot of one and the first of the other both stay, and the
    // gap between them is a span of its own: 2 + 1 + 3 = 6. With a shared joint they coincide,
    // which gives 2 + 3 = 5.
    a.Join(Uniform(0, 3), false);
    EXPECT_TRUE(a.uniform);
    EXPECT_EQ(a.spans, 6);
    EXPECT_EQ(a.count, 7);

    CKnots b = Uniform(0, 2);
    b.Join(Uniform(0, 3), true);
    EXPECT_TRUE(b.uniform);
    EXPECT_EQ(b.spans, 5);

    CKnots c = Explicit({0, 0, 0, 1, 1, 1}, 3);
    // The second vector is shifted by -4 so that its start 5 meets the end 1. The joint keeps
    // order - 1 = 2 copies, which leaves 8 knots and 3 spans, the middle one empty.
    c.Join(Explicit({5, 5, 5, 6, 6, 6}, 3), true);
    EXPECT_EQ(c.GetValues(), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(c.count, 8);
    EXPECT_EQ(c.spans, 3);

    CKnots d = Uniform(3, 1);
    d.Join(Uniform(2, 1), true);  // other order: nothing
    EXPECT_EQ(d.count, 6);
}

TEST(Knots, EditingOperations)
{
    CKnots r = Explicit({0, 0, 0, 1, 3, 3, 3}, 3);
    // Each knot v becomes first + last - v in reversed order, so the range stays 0 to 3 and the
    // inner knot 1 moves to 0 + 3 - 1 = 2.
    r.Reverse();
    EXPECT_EQ(r.values, (std::vector<double>{0, 0, 0, 2, 3, 3, 3}));

    CKnots ins = Uniform(3, 2);
    // Inserting off the integer grid switches to stored values. Two new knots add two spans, one
    // of them empty.
    ins.InsertKnot(0.5, 2);
    EXPECT_FALSE(ins.uniform);
    EXPECT_EQ(ins.values, (std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 2, 2, 2}));
    EXPECT_EQ(ins.count, 9);
    EXPECT_EQ(ins.spans, 4);
    ins.RemoveKnotAt(0.5);
    EXPECT_EQ(ins.values, (std::vector<double>{0, 0, 0, 0.5, 1, 2, 2, 2}));
    ins.RemoveKnotAt(0.7);  // not a knot: nothing
    EXPECT_EQ(ins.count, 8);
    EXPECT_THROW(ins.RemoveKnots(5, 9), std::out_of_range);
    EXPECT_EQ(ins.count, 8);

    CKnots pb = Uniform(0, 3);
    // Ends get order copies and inner knots order - 1, so 3 + 2 + 2 + 3 = 10 knots. The spans
    // become 10 - 6 + 1 = 5, of which three are non-empty.
    pb.MakePiecewiseBezier(3);
    EXPECT_EQ(pb.order, 3);
    EXPECT_EQ(pb.count, 10);
    EXPECT_EQ(pb.spans, 5);
    EXPECT_EQ(pb.GetValues(), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 3, 3, 3}));

    CKnots rot = pb;
    // The part before the new start moves behind the old end: [0, 1] reappears as [3, 4]. The new
    // start must be a knot, so 1.5 is refused and nothing changes.
    EXPECT_TRUE(rot.RotateStart(1.0));
    EXPECT_EQ(rot.GetValues(), (std::vector<double>{1, 1, 1, 2, 2, 3, 3, 4, 4, 4}));
    CKnots off = pb;
    EXPECT_FALSE(off.RotateStart(1.5));
    EXPECT_TRUE(off.IsEqual(pb));

    CKnots cut = Uniform(0, 5);
    // The cut widens outwards to whole spans: 1.2 goes down to 1 and 3.9 up to 4.
    cut.CutToRange(1.2, 3.9);
    EXPECT_EQ(cut.GetValues(), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(cut.spans, 3);

    CKnots sr = Uniform(3, 3);
    sr.SetRange(0, 6);
    EXPECT_EQ(sr.GetValues(), (std::vector<double>{0, 0, 0, 2, 4, 6, 6, 6}));
    // Mapping 0 to 6 back onto 0 to 3 restores unit steps, and the uniform form is recognised
    // again. The shift below leaves it, since uniform knots start at 0.
    sr.Reparametrize(0, 3);
    EXPECT_TRUE(sr.uniform);

    CKnots sh = Uniform(2, 2);
    sh.Shift(1.0);
    EXPECT_FALSE(sh.uniform);
    EXPECT_EQ(sh.values, (std::vector<double>{1, 1, 2, 3, 3}));
}

TEST(Knots, BasisOfOrderZeroAndOneIsOne)
{
    for (int order : {0, 1}) {
        double N[16] = {};
        Uniform(order, 3).EvalBasis(1.5, 1, N);
        EXPECT_EQ(N[0], 1.0);
    }
}

TEST(Knots, BasisMatchesHandValues)
{
    // Clamped cubic 0,0,0,0,1,2,3,3,3,3 (uniform form) at the middle of span 1.
    double N[16];
    const CKnots cubic = Uniform(4, 3);
    // N[j] belongs to basis function span + j, so only the order functions that can be non-zero in
    // the span are returned.
    cubic.EvalBasis(1.5, 1, N);
    const double c[] = {1.0 / 32, 15.0 / 32, 15.0 / 32, 1.0 / 32};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(N[j], c[j], 1e-15);

    // Non-uniform quadratic 0,0,0,0.5,2,2,2.
    const CKnots quad = Explicit({0, 0, 0, 0.5, 2, 2, 2}, 3);
    quad.EvalBasis(0.25, 0, N);
    // The first value is ((0.5 - 0.25) / 0.5)^2 = 0.25, the last (0.25 / 2) * (0.25 / 0.5) = 1/16.
    // The three add up to 1.
    const double q0[] = {0.25, 11.0 / 16, 1.0 / 16};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(N[j], q0[j], 1e-15);
    quad.EvalBasis(1.0, 1, N);
    const double q1[] = {1.0 / 3, 5.0 / 9, 1.0 / 9};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(N[j], q1[j], 1e-15);
}

TEST(Knots, DerivativesMatchHandValuesAndSumToZero)
{
    double D[16 * 16];
    const CKnots cubic = Uniform(4, 3);
    cubic.EvalBasisDerivs(1.5, 1, 3, D);
    // Row k holds the k-th derivatives, and rows lie 16 doubles apart whatever the order is. Each
    // row after the first sums to 0, because the functions themselves sum to 1.
    const double expected[4][4] = {{1.0 / 32, 15.0 / 32, 15.0 / 32, 1.0 / 32},
                                   {-3.0 / 16, -9.0 / 16, 9.0 / 16, 3.0 / 16},
                                   {0.75, -0.75, -0.75, 0.75},
                                   {-1.5, 3.5, -3.5, 1.5}};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(D[k * 16 + j], expected[k][j], 1e-13) << k << "," << j;

    const CKnots quad = Explicit({0, 0, 0, 0.5, 2, 2, 2}, 3);
    std::memset(D, 0, sizeof D);
    // Marks the first row above degree 2, after the cubic results are wiped. The call asks for 5
    // derivatives but may fill rows 0 to 2 only.
    D[3 * 16] = 42.0;
    quad.EvalBasisDerivs(0.25, 0, 5, D);  // limited to the degree
    const double q[3][3] = {{0.25, 11.0 / 16, 1.0 / 16}, {-2, 1.5, 0.5}, {8, -10, 2}};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(D[k * 16 + j], q[k][j], 1e-13) << k << "," << j;
    EXPECT_EQ(D[3 * 16], 42.0);  // rows above the degree are not written
}

TEST(Knots, BasisIsPartitionOfUnityAndAgreesWithDefinition)
{
    const std::vector<double> U = {0, 0, 0, 0, 0.3, 1.1, 1.1, 2.5, 4, 4, 4, 4};
    const CKnots k = Explicit(U, 4);
    ASSERT_EQ(k.spans, 5);
    double N[16], D[16 * 16];
    // The loop stops short of 4, where NaiveBasis returns 0 for every function.
    for (double t = 0.0; t < 4.0; t += 0.0173) {
        const int span = k.FindSpan(t);
        k.EvalBasis(t, span, N);
        k.EvalBasisDerivs(t, span, 3, D);
        double sum = 0.0, dsum[4] = {};
        for (int j = 0; j < 4; ++j) {
            sum += N[j];
            EXPECT_NEAR(N[j], NaiveBasis(span + j, 3, t, U), 1e-12) << t;
            EXPECT_NEAR(D[j], N[j], 1e-14);
            for (int d = 1; d < 4; ++d) dsum[d] += D[d * 16 + j];
        }
        EXPECT_NEAR(sum, 1.0, 1e-14) << t;
        // The tolerance is wider than for the values, since derivatives grow with inverse powers
        // of the knot distance: for the gap of 0.3 the third one scales with 1 / 0.027, about 37.
        for (int d = 1; d < 4; ++d) EXPECT_NEAR(dsum[d], 0.0, 1e-9) << t << " d" << d;

        // First derivative against a central difference of the basis values.
        const double h = 1e-6;
        // Both samples must stay inside the span, because EvalBasis is given a fixed span and its
        // polynomials describe the basis there only.
        if (t - h >= k.GetBoundary(span) && t + h <= k.GetBoundary(span + 1)) {
            double Np[16], Nm[16];
            k.EvalBasis(t + h, span, Np);
            k.EvalBasis(t - h, span, Nm);
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(D[16 + j], (Np[j] - Nm[j]) / (2 * h), 1e-6);
        }
    }
}

TEST(Knots, BasisRefusesOrdersBeyondItsScratchArrays)
{
    // Order 17 needs 17 values, one more than N holds. The call must return without touching the
    // output.
    CKnots k = Uniform(17, 1);
    double N[16] = {7};
    k.EvalBasis(0.5, 0, N);
    EXPECT_EQ(N[0], 7.0);
}

TEST(Knots, FlatRecordSizesAndRoundTrip)
{
    EXPECT_EQ(Uniform(3, 2).SaveFlat(0, nullptr), 10u);
    const CKnots e = Explicit({0, 0, 0, 0.5, 2, 2, 2}, 3);
    // Ten header bytes, 16 for the number of stored values and the value size, and 7 * 8 = 56 for
    // the knots. SaveFlat returns the size needed in any case and writes only when the buffer is
    // large enough.
    EXPECT_EQ(e.SaveFlat(0, nullptr), 82u);

    std::vector<unsigned char> buf(82, 0xEE);
    EXPECT_EQ(e.SaveFlat(81, buf.data()), 82u);
    EXPECT_EQ(buf[0], 0xEE);  // too small: nothing written
    EXPECT_EQ(e.SaveFlat(buf.size(), buf.data()), 82u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 3);
    EXPECT_EQ(buf[2], 2);  // spans, little-endian
    EXPECT_EQ(buf[6], 7);  // count
    EXPECT_EQ(buf[10], 7);  // stored values
    EXPECT_EQ(buf[18], 8);  // value size

    CKnots back;
    EXPECT_EQ(back.LoadFlat(buf.size(), buf.data()), 82u);
    EXPECT_TRUE(back.IsEqual(e));

    std::vector<unsigned char> ubuf(10);
    Uniform(4, 3).SaveFlat(ubuf.size(), ubuf.data());
    // Starts from an explicit vector, so loading a uniform record also has to drop the old values.
    CKnots ub = e;
    EXPECT_EQ(ub.LoadFlat(ubuf.size(), ubuf.data()), 10u);
    EXPECT_TRUE(ub.IsEqual(Uniform(4, 3)));
    EXPECT_TRUE(ub.values.empty());
}

TEST(Knots, FlatRecordRefusesShortAndInconsistentBuffers)
{
    const CKnots e = Explicit({0, 0, 0, 0.5, 2, 2, 2}, 3);
    std::vector<unsigned char> buf(e.SaveFlat(0, nullptr));
    e.SaveFlat(buf.size(), buf.data());

    for (std::size_t n = 0; n < buf.size(); ++n) {
        std::vector<unsigned char> cut(buf.begin(), buf.begin() + n);  // own allocation: ASan sees overreads
        CKnots k = Uniform(2, 1);
        EXPECT_EQ(k.LoadFlat(n, cut.data()), 0u) << n;
        // A refused load must leave the target as it was, not half filled.
        EXPECT_TRUE(k.IsEqual(Uniform(2, 1)));
    }

    // Each patch damages a fresh copy of the good record, so the cases do not affect one another.
    auto refused = [&](auto patch) {
        std::vector<unsigned char> b = buf;
        patch(b);
        CKnots k;
        return k.LoadFlat(b.size(), b.data()) == 0;
    };
    EXPECT_TRUE(refused([](auto& b) { b[0] = 2; }));                 // uniform flag not 0/1
    EXPECT_TRUE(refused([](auto& b) { b[18] = 4; }));                // value size
    EXPECT_TRUE(refused([](auto& b) { b[10] = 6; }));                // stored count differs from count
    EXPECT_TRUE(refused([](auto& b) { b[6] = 9; }));                 // count does not fit spans and order
    EXPECT_TRUE(refused([](auto& b) { b[2] = 0xFF; b[3] = 0xFF; b[4] = 0xFF; b[5] = 0xFF; }));  // negative spans
    // The count is 2^61 - 1. Times 8 bytes plus the 26 before the knots, the size wraps to 18 in
    // 64 bits, so a check that simply adds up the size would accept it.
    EXPECT_TRUE(refused([](auto& b) {                                // huge value count
        b[10] = 0xFF; b[11] = 0xFF; b[12] = 0xFF; b[13] = 0xFF; b[14] = 0xFF; b[15] = 0xFF; b[16] = 0xFF; b[17] = 0x1F;
    }));
}
