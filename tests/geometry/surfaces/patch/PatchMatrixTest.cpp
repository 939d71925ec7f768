/*
 * Exercises the matrix type in two roles: as a dense matrix of doubles that is inverted and
 * multiplied, and as a grid of vertices that is resized, cut, differenced and interpolated.
 * Elements lie row by row and are addressed as (column, row). The interpolation tests either
 * sample a known patch and expect its control points back, or evaluate the solved patch at the
 * parameters it was given. Where a solve must fail, the target is filled beforehand and must come
 * out unchanged.
 */
#include "PatchTestUtil.h"

#include "geometry/core/CMatrix2D.h"
#include "geometry/surfaces/CPatch.h"
#include "geometry/surfaces/PatchMatrix.h"

#include <gtest/gtest.h>

using patchtest::MakePatch;
using patchtest::WavyPatch;

namespace {

// Only the column count and the elements are set, so the row count follows from them: six values
// with C = 3 make 2 rows.
CMatrix2D<double> Dense(std::uint32_t C, std::initializer_list<double> v)
{
    CMatrix2D<double> m;
    m.columns = C;
    m.elements = v;
    return m;
}

// Takes the later point minus the earlier one, so differences point towards growing indices.
CVertex Diff(const CVertex& a, const CVertex& b) { return b - a; }

} // namespace

TEST(PatchMatrix, InvertMultiplyAndDiagonal)
{
    CMatrix2D<double> out;
    // The zero in the first diagonal place means elimination cannot start without exchanging rows.
    // This matrix is its own inverse.
    ASSERT_TRUE(Dense(2, {0, 1, 1, 0}).Invert(out));
    EXPECT_EQ(out.elements, (std::vector<double>{0, 1, 1, 0}));

    CMatrix2D<double> untouched = Dense(1, {7});
    // A pivot of 1e-13 already counts as singular although it is not exactly zero.
    EXPECT_FALSE(Dense(2, {1e-13, 0, 0, 1}).Invert(untouched));
    EXPECT_EQ(untouched.elements, std::vector<double>{7});
    EXPECT_FALSE(Dense(3, {1, 2, 3, 4, 5, 6}).Invert(untouched));  // not square

    const CMatrix2D<double> a = Dense(3, {2, -1, 0, -1, 2, -1, 0, -1, 2});
    ASSERT_TRUE(a.Invert(out));
    const CMatrix2D<double> id = a.Multiply(out);
    CMatrix2D<double> expect(3, 3);
    expect.SetDiagonal(1, 0);
    for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(id.elements[k], expect.elements[k], 1e-14);

    // 2 x 3 times 3 x 1 gives 2 rows, 1 column; a short right factor throws.
    const CMatrix2D<double> p = Dense(3, {1, 2, 3, 4, 5, 6}).Multiply(Dense(1, {1, 1, 1}));
    EXPECT_EQ(p.columns, 1u);
    EXPECT_EQ(p.elements, (std::vector<double>{6, 15}));
    // The left factor has 3 columns but the right one only 2 rows.
    EXPECT_THROW(Dense(3, {1, 2, 3}).Multiply(Dense(1, {1, 1})), std::invalid_argument);

    CMatrix2D<CVertex> pts(1, 2);
    pts(0, 0) = CVertex(1, 0, 0);
    pts(0, 1) = CVertex(0, 2, 0);
    // Each matrix row weights the points of a column: row (2, -1) gives 2 * (1, 0, 0) - (0, 2, 0)
    // = (2, -2, 0).
    const CMatrix2D<CVertex> q = Dense(2, {1, 1, 2, -1}).MultiplyPoints(pts);
    EXPECT_EQ(q(0, 0), CVertex(1, 2, 0));
    EXPECT_EQ(q(0, 1), CVertex(2, -2, 0));
}

TEST(PatchMatrix, GridHelpers)
{
    CMatrix2D<CVertex> g(3, 2);
    for (std::uint32_t r = 0; r < 2; ++r)
        for (std::uint32_t c = 0; c < 3; ++c) g(c, r) = CVertex(c, r, 0);

    CMatrix2D<CVertex> big = g;
    // Points must keep their (column, row) place, not their index: (2, 1) is element 5 in the grid
    // of 3 columns and element 6 in the one of 4.
    big.ResizeKeep(4, 3);
    EXPECT_EQ(big(2, 1), CVertex(2, 1, 0));
    EXPECT_EQ(big(3, 2), CVertex());

    const CMatrix2D<CVertex> sub = g.SubGrid(1, 0, 2, 2);
    EXPECT_EQ(sub.columns, 2u);
    EXPECT_EQ(sub(0, 1), CVertex(1, 1, 0));

    CMatrix2D<CVertex> s = g;
    // The first argument is the line's index, the second its direction, 1 for a row and 0 for a
    // column. A list shorter than the line is topped up with the last argument.
    s.SetLine(1, 1, {CVertex(9, 9, 9)}, CVertex(-1, 0, 0));
    EXPECT_EQ(s(0, 1), CVertex(9, 9, 9));
    EXPECT_EQ(s(2, 1), CVertex(-1, 0, 0));
    s.SetLine(2, 0, {CVertex(5, 5, 5), CVertex(6, 6, 6)}, CVertex());
    EXPECT_EQ(s(2, 1), CVertex(6, 6, 6));
    EXPECT_THROW(s.SetLine(3, 0, {}, CVertex()), std::out_of_range);

    CMatrix2D<CVertex> d;
    // Differencing shortens the net by one line in the chosen direction only: 3 x 2 becomes 2 x 2
    // here and 3 x 1 for direction 1.
    g.DifferenceNet(d, 0, Diff);
    EXPECT_EQ(d.columns, 2u);
    EXPECT_EQ(d.GetRows(), 2u);
    EXPECT_EQ(d(1, 0), CVertex(1, 0, 0));
    g.DifferenceNet(d, 1, Diff);
    EXPECT_EQ(d(2, 0), CVertex(0, 1, 0));
    // Another direction value still overwrites d: the (0, 1, 0) left at (0, 0) by the previous
    // call must be gone.
    g.DifferenceNet(d, 7, Diff);
    EXPECT_EQ(d.GetRows(), 1u);
    EXPECT_EQ(d(0, 0), CVertex());

    const CMatrix2D<CVertex> oneRow = g.SubGrid(0, 0, 3, 1);
    oneRow.DifferenceNet(d, 1, Diff);
    EXPECT_EQ(d.GetRows(), 0u);
    CMatrix2D<CVertex>().DifferenceNet(d, 1, Diff);  // no underflow of the row count
    EXPECT_TRUE(d.IsEmpty());

    // u weights the columns and v the rows: x = 0.5 * 1 + 0.25 * 2 = 1 and y = 0.5 * 1 = 0.5.
    const double u[3] = {0.25, 0.5, 0.25}, v[2] = {0.5, 0.5};
    ExpectNear(g.TensorSum(u, v), CVertex(1, 0.5, 0), 1e-12);
}

TEST(PatchMatrix, InterpolateRowsUniform)
{
    CMatrix2D<CVertex> two(2, 1);
    two(0, 0) = CVertex(1, 2, 3);
    two(1, 0) = CVertex(4, 5, 6);
    CMatrix2D<CVertex> out;
    ASSERT_TRUE(two.InterpolateRowsUniform(out));
    EXPECT_EQ(out.elements, two.elements);

    CMatrix2D<CVertex> line(3, 1);
    for (std::uint32_t c = 0; c < 3; ++c) line(c, 0) = CVertex(c, 0, 0);
    ASSERT_TRUE(line.InterpolateRowsUniform(out));
    for (std::uint32_t c = 0; c < 3; ++c) ExpectNear(out(c, 0), CVertex(c, 0, 0), 1e-12);

    // Points sampled on a quartic row come back as its control points.
    const CPatch p = WavyPatch(5, 2);
    CMatrix2D<CVertex> samples(5, 2);
    for (std::uint32_t r = 0; r < 2; ++r)
        for (std::uint32_t c = 0; c < 5; ++c) samples(c, r) = p.RowPointAt(r, c / 4.0);
    // The samples were taken at c / 4, the even spacing the solve assumes; other parameters would
    // give different control points.
    ASSERT_TRUE(samples.InterpolateRowsUniform(out));
    for (std::uint32_t r = 0; r < 2; ++r)
        for (std::uint32_t c = 0; c < 5; ++c) ExpectNear(out(c, r), p.Point(c, r), 1e-12);
}

TEST(PatchMatrix, InterpolateThroughRows)
{
    CPatch bilinear(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 1));
    const CPatch before = bilinear;
    // With two rows, both are ends that the surface already passes through, so the result must be
    // exactly the input.
    bilinear.InterpolateThroughRows();
    EXPECT_EQ(bilinear, before);

    // The interpolated patch passes through its former rows at the given v.
    const double params[4] = {-5, 0.3, 0.55, 99};  // first and last are not read
    const CPatch rows = WavyPatch(3, 4);
    CPatch q = rows;
    q.InterpolateThroughRows(params);
    // The end rows are tied to v = 0 and v = 1 whatever the caller passes, hence 0 and 1 here in
    // place of -5 and 99.
    const double t[4] = {0, 0.3, 0.55, 1};
    for (std::uint32_t j = 0; j < 4; ++j)
        for (std::uint32_t i = 0; i < 3; ++i) ExpectNear(q.ColumnPointAt(i, t[j]), rows.Point(i, j), 1e-12);
    EXPECT_EQ(q.Point(1, 0), rows.Point(1, 0));

    // Repeated parameters make the system singular: nothing changes.
    const double bad[4] = {0, 0.5, 0.5, 1};
    // Using 0.5 twice would ask one point of each column to equal two different rows.
    CPatch r = rows;
    r.InterpolateThroughRows(bad);
    EXPECT_EQ(r, rows);
}

TEST(PatchMatrix, CollocationMatrix)
{
    // The end parameters 0.7 and -3 are taken as 0 and 1, which gives the unit rows. The middle
    // row holds the quadratic Bernstein values at 0.5: 0.25, 0.5, 0.25.
    const CMatrix2D<double> m = BernsteinCollocationMatrix({0.7, 0.5, -3});
    ASSERT_EQ(m.columns, 3u);
    EXPECT_EQ(m.elements, (std::vector<double>{1, 0, 0, 0.25, 0.5, 0.25, 0, 0, 1}));
    EXPECT_TRUE(BernsteinCollocationMatrix(std::vector<double>(17, 0.5)).IsEmpty());
}
