// Cyclic line shifts of grids, used to move the seam of closed surfaces.

#include "geometry/core/CMatrix2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Cell (c, r) holds 10 r + c.
CMatrix2D<double> Numbered(std::uint32_t C, std::uint32_t R)
{
    // Columns come first in the constructor as well as in the cell access.
    CMatrix2D<double> m(C, R);
    for (std::uint32_t r = 0; r < R; ++r)
        for (std::uint32_t c = 0; c < C; ++c) m(c, r) = 10.0 * r + c;
    return m;
}

std::vector<double> Row(const CMatrix2D<double>& m, std::uint32_t r)
{
    std::vector<double> out;
    for (std::uint32_t c = 0; c < m.GetColumns(); ++c) out.push_back(m(c, r));
    return out;
}

std::vector<double> Column(const CMatrix2D<double>& m, std::uint32_t c)
{
    std::vector<double> out;
    for (std::uint32_t r = 0; r < m.GetRows(); ++r) out.push_back(m(c, r));
    return out;
}

}  // namespace

TEST(GridRotate, ShiftsColumnsAndRowsCyclically)
{
    struct Case {
        int direction;
        std::int64_t n;
        std::vector<double> firstLine;  // row 0 (columns) or column 0 (rows)
    };
    // A positive n moves lines to higher indices, and what falls off the end returns at the front.
    // n is reduced by the line count: 5 on four columns acts like 1, and -4 on three rows acts
    // like -1.
    const Case cases[] = {
        {0, 1, {3, 0, 1, 2}},  {0, -1, {1, 2, 3, 0}}, {0, 5, {3, 0, 1, 2}},
        {0, 4, {0, 1, 2, 3}},  {1, 1, {20, 0, 10}},   {1, -4, {10, 20, 0}},
    };
    for (const Case& c : cases) {
        CMatrix2D<double> m = Numbered(4, 3);
        m.Rotate(c.direction, c.n);
        EXPECT_EQ(c.direction == 0 ? Row(m, 0) : Column(m, 0), c.firstLine) << c.direction << " " << c.n;
        EXPECT_EQ(m.GetColumns(), 4u);
        EXPECT_EQ(m.GetRows(), 3u);
    }
    // The other lines move with their cells.
    CMatrix2D<double> m = Numbered(4, 3);
    m.Rotate(0, 1);
    EXPECT_EQ(Row(m, 2), (std::vector<double>{23, 20, 21, 22}));
    CMatrix2D<double> empty;
    // An empty grid has no line count to reduce n by, so the call has to leave it alone.
    empty.Rotate(0, 3);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(GridRotate, ClosedGridGetsNewSeamLine)
{
    // Columns 0 1 2 3 0: the last column repeats the first.
    CMatrix2D<double> m(5, 2);
    // A plain shift by two would give 2 3 0 0 1, with the repeated line in the middle.
    const double cols[] = {0, 1, 2, 3, 0};
    for (std::uint32_t r = 0; r < 2; ++r)
        for (std::uint32_t c = 0; c < 5; ++c) m(c, r) = cols[c] + 10.0 * r;
    CMatrix2D<double> a = m;
    // The repeated line is left out, the four others are turned, and the new first line is
    // appended as the closing one. n names the old line that becomes the seam.
    a.RotateClosed(0, 2);
    EXPECT_EQ(Row(a, 0), (std::vector<double>{2, 3, 0, 1, 2}));
    EXPECT_EQ(Row(a, 1), (std::vector<double>{12, 13, 10, 11, 12}));

    CMatrix2D<double> rows = m;
    rows.Transpose();
    rows.RotateClosed(1, 1);
    EXPECT_EQ(Column(rows, 0), (std::vector<double>{1, 2, 3, 0, 1}));

    CMatrix2D<double> same = m;
    // A shift of zero must give back every cell, the closing line included.
    same.RotateClosed(0, 0);
    EXPECT_EQ(same.elements, m.elements);
}
