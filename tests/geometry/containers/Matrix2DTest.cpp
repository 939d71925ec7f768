/*
 * Pins the row-major grid: resizing, inserting and removing lines, moving, cropping, reversing,
 * closed-row tests and the flat byte record. Grid builds a small grid whose cells carry their
 * label in x, and Labels reads them back, so an expected layout is a plain list of numbers. Only
 * the column count is stored, and the number of rows follows from the number of cells. Line
 * operations take a direction, 0 for columns and 1 for rows.
 */
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CTransform.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Cells are labelled by x; a row (A, B, C) is (1, 2, 3).
CMatrix2D<CVertex> Grid(std::uint32_t columns, const std::vector<double>& labels)
{
    // Cell (column, row) lies at row * columns + column. The number of labels should be a multiple
    // of columns, which is not checked here.
    CMatrix2D<CVertex> g;
    g.columns = columns;
    for (double v : labels) g.elements.emplace_back(v, 0.0, 0.0);
    return g;
}

std::vector<double> Labels(const CMatrix2D<CVertex>& g)
{
    std::vector<double> out;
    for (const CVertex& p : g.elements) out.push_back(p.x);
    return out;
}

using L = std::vector<double>;

}  // namespace

TEST(Matrix2D, ResizeKeepsCellsAtTheirColumnAndRow)
{
    CMatrix2D<CVertex> g = Grid(3, {1, 2, 3, 4, 5, 6});  // 3 x 2
    EXPECT_EQ(g.GetRows(), 2u);
    // Resizing to the present size must not reallocate, which the unchanged data pointer shows.
    const CVertex* before = g.elements.data();
    g.Resize(3, 2);
    EXPECT_EQ(g.elements.data(), before);  // untouched

    CMatrix2D<CVertex> small = g;
    small.Resize(2, 2);
    EXPECT_EQ(Labels(small), (L{1, 2, 4, 5}));

    CMatrix2D<CVertex> big = g;
    big.Resize(4, 3);
    // Each old row keeps its columns, so the new fourth column appears as a 0 after every row.
    // Simply enlarging the vector would slide 4 into the first row.
    EXPECT_EQ(Labels(big), (L{1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}));

    CMatrix2D<CVertex> none;
    // With no columns the row count cannot be found by division and has to come out as 0.
    EXPECT_EQ(none.GetRows(), 0u);
    EXPECT_TRUE(none.FirstRow().empty());
    EXPECT_TRUE(none.AreRowsClosed(1e-6));

    CMatrix2D<double> d(2, 2);
    d.Fill(7.0);
    CMatrix2D<double> e(3, 1);
    // A 2 x 2 source over a 3 x 1 target shares two columns and one row. The third cell keeps its
    // initial 0.
    e.CopyOverlap(d);
    EXPECT_EQ(e.elements, (std::vector<double>{7, 7, 0}));
}

TEST(Matrix2D, InsertFillCodes)
{
    struct Case {
        std::uint32_t pos;
        int direction;
        std::uint32_t count;
        int fill;
        CMatrix2D<CVertex> grid;
        L expected;
    };
    // Fill 0 uses the given value. For columns, 1 copies the line before pos, 2 the line at pos, 3
    // the count lines before pos and 4 the count lines from pos on. For rows the pairs are
    // swapped: 1 and 3 read from pos on, 2 and 4 read before it. Inserting at row 1 with fill 1
    // therefore repeats (3, 4), not (1, 2).
    const Case cases[] = {
        {1, 0, 2, 1, Grid(3, {1, 2, 3}), {1, 1, 1, 2, 3}},
        {1, 0, 2, 2, Grid(3, {1, 2, 3}), {1, 2, 2, 2, 3}},
        {2, 0, 2, 3, Grid(3, {1, 2, 3}), {1, 2, 1, 2, 3}},
        {1, 0, 2, 4, Grid(3, {1, 2, 3}), {1, 2, 3, 2, 3}},
        {3, 0, 1, 0, Grid(3, {1, 2, 3}), {1, 2, 3, 9}},
        {1, 0, 0, 1, Grid(3, {1, 2, 3}), {1, 2, 3}},  // count 0: nothing
        // Rows R0 = (1, 2), R1 = (3, 4).
        {1, 1, 1, 1, Grid(2, {1, 2, 3, 4}), {1, 2, 3, 4, 3, 4}},
        {1, 1, 1, 2, Grid(2, {1, 2, 3, 4}), {1, 2, 1, 2, 3, 4}},
        {0, 1, 2, 3, Grid(2, {1, 2, 3, 4}), {1, 2, 3, 4, 1, 2, 3, 4}},
        {2, 1, 2, 4, Grid(2, {1, 2, 3, 4}), {1, 2, 3, 4, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        CMatrix2D<CVertex> g = c.grid;
        g.Insert(c.pos, c.direction, c.count, c.fill, CVertex(9, 0, 0));
        EXPECT_EQ(Labels(g), c.expected) << "pos " << c.pos << " dir " << c.direction << " fill " << c.fill;
        // Holds after every insert, since a partly filled row would shift all cells behind it.
        EXPECT_EQ(g.GetRows() * g.columns, g.elements.size());
    }
    EXPECT_EQ(Grid(3, {1, 2, 3}).GetRows(), 1u);
}

// Cells that own memory (the patches of a patch net) are moved between the
// old and the new cells: no cell may be read after it moved, not a fill
// source nor the fill value when that is a cell itself.
TEST(Matrix2D, LineOperationsKeepCellsThatOwnMemory)
{
    const auto grid = [](std::uint32_t columns, const std::vector<std::string>& labels) {
        CMatrix2D<std::string> g;
        g.columns = columns;
        g.elements = labels;
        return g;
    };
    using S = std::vector<std::string>;
    struct Case {
        const char* name;
        std::uint32_t pos;
        int direction;
        std::uint32_t count;
        int fill;
        std::uint32_t columns;
        S expected;
    };
    // The grid: rows (a, b, c) and (d, e, f); code 0 fills with cell 0.
    const Case inserts[] = {
        {"column from the left", 1, 0, 2, 1, 3, {"a", "a", "a", "b", "c", "d", "d", "d", "e", "f"}},
        {"column from the right", 1, 0, 1, 2, 3, {"a", "b", "b", "c", "d", "e", "e", "f"}},
        {"columns before", 2, 0, 2, 3, 3, {"a", "b", "a", "b", "c", "d", "e", "d", "e", "f"}},
        {"columns after", 0, 0, 2, 4, 3, {"a", "b", "a", "b", "c", "d", "e", "d", "e", "f"}},
        {"a cell as the value", 0, 0, 1, 0, 3, {"a", "a", "b", "c", "a", "d", "e", "f"}},
        {"row from below", 1, 1, 1, 1, 3, {"a", "b", "c", "d", "e", "f", "d", "e", "f"}},
        {"row from above", 1, 1, 1, 2, 3, {"a", "b", "c", "a", "b", "c", "d", "e", "f"}},
        {"rows after", 0, 1, 2, 3, 3, {"a", "b", "c", "d", "e", "f", "a", "b", "c", "d", "e", "f"}},
        {"a cell as the value, rows", 2, 1, 1, 0, 3, {"a", "b", "c", "d", "e", "f", "a", "a", "a"}},
    };
    for (const Case& c : inserts) {
        CMatrix2D<std::string> g = grid(c.columns, {"a", "b", "c", "d", "e", "f"});
        // The fill value is a reference to a cell of the grid being changed. It must still read as
        // "a" after the cells have moved to new storage.
        g.Insert(c.pos, c.direction, c.count, c.fill, g.elements[0]);
        EXPECT_EQ(g.elements, c.expected) << c.name;
    }

    CMatrix2D<std::string> removed = grid(3, {"a", "b", "c", "d", "e", "f"});
    removed.Remove(0, 0, 1);
    EXPECT_EQ(removed.elements, (S{"b", "c", "e", "f"}));
    removed.Remove(0, 1, 1);
    EXPECT_EQ(removed.elements, (S{"e", "f"}));

    CMatrix2D<std::string> cropped = grid(3, {"a", "b", "c", "d", "e", "f"});
    // Arguments are first column, first row, number of columns, number of rows.
    cropped.Crop(1, 1, 2, 1);
    EXPECT_EQ(cropped.elements, (S{"e", "f"}));

    CMatrix2D<std::string> resized = grid(3, {"a", "b", "c", "d", "e", "f"});
    resized.Resize(2, 3);
    EXPECT_EQ(resized.elements, (S{"a", "b", "d", "e", "", ""}));
}

TEST(Matrix2D, InsertWithMissingFillSourceThrowsAndKeepsTheGrid)
{
    CMatrix2D<CVertex> g = Grid(3, {1, 2, 3});
    EXPECT_THROW(g.Insert(0, 0, 1, 1, CVertex()), std::out_of_range);  // no column -1
    EXPECT_THROW(g.Insert(3, 0, 1, 2, CVertex()), std::out_of_range);  // no column 3
    // Fill 3 needs as many columns before pos as are inserted. Two before column 1 would begin at
    // column -1.
    EXPECT_THROW(g.Insert(1, 0, 2, 3, CVertex()), std::out_of_range);
    // Here the position itself is out of range: 3, just behind the last column, is the largest
    // that works.
    EXPECT_THROW(g.Insert(5, 0, 1, 0, CVertex()), std::out_of_range);
    EXPECT_EQ(Labels(g), (L{1, 2, 3}));
    CMatrix2D<CVertex> empty(3, 0);
    EXPECT_THROW(empty.Insert(0, 1, 1, 1, CVertex()), std::out_of_range);
}

TEST(Matrix2D, RemoveMoveCropReverse)
{
    CMatrix2D<CVertex> g = Grid(3, {1, 2, 3});
    g.Remove(1, 0, 1);
    EXPECT_EQ(Labels(g), (L{1, 3}));
    EXPECT_EQ(g.columns, 2u);
    // Two columns are left, so removing two from column 1 on would run past the end.
    EXPECT_THROW(g.Remove(1, 0, 2), std::out_of_range);

    CMatrix2D<CVertex> rows = Grid(2, {1, 2, 3, 4, 5, 6});
    rows.Remove(0, 1, 1);
    EXPECT_EQ(Labels(rows), (L{3, 4, 5, 6}));

    CMatrix2D<CVertex> m = Grid(3, {1, 2, 3});
    // Arguments are target, source, direction and count. The ranges overlap, so the copy order
    // matters: going forwards would smear the first cell into 1, 1, 1. The opposite move below
    // needs the forward order, as going backwards would give 3, 3, 3. Cells that are not
    // overwritten keep their value.
    m.MoveLines(1, 0, 0, 2);
    EXPECT_EQ(Labels(m), (L{1, 1, 2}));
    CMatrix2D<CVertex> back = Grid(3, {1, 2, 3});
    back.MoveLines(0, 1, 0, 2);
    EXPECT_EQ(Labels(back), (L{2, 3, 3}));
    EXPECT_THROW(back.MoveLines(2, 0, 0, 2), std::out_of_range);

    CMatrix2D<CVertex> c = Grid(3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    c.Crop(1, 1, 2, 2);
    EXPECT_EQ(Labels(c), (L{5, 6, 8, 9}));
    EXPECT_THROW(c.Crop(1, 0, 2, 1), std::out_of_range);

    CMatrix2D<CVertex> r = Grid(3, {1, 2, 3, 4, 5, 6});
    // Direction 0 reverses the cells inside each row, direction 1 the order of the rows. Both
    // together turn the grid by half.
    r.Reverse(0);
    EXPECT_EQ(Labels(r), (L{3, 2, 1, 6, 5, 4}));
    r.Reverse(1);
    EXPECT_EQ(Labels(r), (L{6, 5, 4, 3, 2, 1}));

    CMatrix2D<CVertex> s = Grid(4, {0, 0, 0, 0, 0, 0, 0, 0});
    // The block's first cell goes to column 1, row 1, which is index 1 * 4 + 1 = 5. At column 3
    // the two-column block would need column 4 and is refused.
    s.SetBlock(1, 1, Grid(2, {7, 8}));
    EXPECT_EQ(Labels(s), (L{0, 0, 0, 0, 0, 7, 8, 0}));
    EXPECT_THROW(s.SetBlock(3, 1, Grid(2, {7, 8})), std::out_of_range);
}

TEST(Matrix2D, ClosedRowTests)
{
    CMatrix2D<CVertex> two = Grid(2, {1, 1});
    EXPECT_FALSE(two.IsFirstRowClosed(1e-6));  // two points never form a closed row
    // AreRowsClosed compares just the ends of each row and has no minimum number of points, unlike
    // IsFirstRowClosed.
    EXPECT_TRUE(two.AreRowsClosed(1e-6));
    CMatrix2D<CVertex> g = Grid(3, {1, 2, 1, 4, 5, 4.5});
    EXPECT_TRUE(g.IsFirstRowClosed(1e-6));
    EXPECT_FALSE(g.AreRowsClosed(0.4));
    // The second row ends 0.5 away from its start, so a gap equal to the tolerance still counts as
    // closed.
    EXPECT_TRUE(g.AreRowsClosed(0.5));
    EXPECT_EQ(g.FirstRow().size(), 3u);
}

TEST(Matrix2D, TransformMapsEveryPoint)
{
    CMatrix2D<CVertex> g = Grid(2, {1, 2});
    CTransform t;
    t.Translate(CVektor(0, 5, 0));
    g.Transform(t);
    EXPECT_EQ(g.elements[1], CVertex(2, 5, 0));
}

TEST(Matrix2D, FlatRecordRoundTripAndRefusal)
{
    CMatrix2D<CVertex> g(2, 3);
    for (std::size_t i = 0; i < g.elements.size(); ++i) g.elements[i] = CVertex(i, -1.5 * i, 1e300);
    // Three 4-byte fields for columns, rows and cell size, then 6 cells of 24 bytes: 12 + 144 =
    // 156.
    EXPECT_EQ(g.SaveFlat(0, nullptr), 156u);
    std::vector<unsigned char> buf(156, 0xAB);
    EXPECT_EQ(g.SaveFlat(155, buf.data()), 156u);
    EXPECT_EQ(buf[0], 0xAB);
    EXPECT_EQ(g.SaveFlat(156, buf.data()), 156u);
    EXPECT_EQ(buf[0], 2);
    EXPECT_EQ(buf[4], 3);
    EXPECT_EQ(buf[8], 24);

    CMatrix2D<CVertex> back;
    EXPECT_EQ(back.LoadFlat(buf.size(), buf.data()), 156u);
    EXPECT_EQ(back.columns, 2u);
    EXPECT_EQ(back.elements, g.elements);

    for (std::size_t n = 0; n < buf.size(); ++n) {
        std::vector<unsigned char> cut(buf.begin(), buf.begin() + n);
        // The target starts with one cell, which must survive each refused load.
        CMatrix2D<CVertex> k = Grid(1, {4});
        EXPECT_EQ(k.LoadFlat(n, cut.data()), 0u) << n;
        EXPECT_EQ(Labels(k), (L{4}));
    }
    std::vector<unsigned char> bad = buf;
    bad[8] = 16;  // other cell size
    EXPECT_EQ(back.LoadFlat(bad.size(), bad.data()), 0u);
    bad = buf;
    bad[0] = 0;  // no columns but rows
    EXPECT_EQ(back.LoadFlat(bad.size(), bad.data()), 0u);
    bad = buf;
    // The cell count, 0xFF000002 * 0xFF000003, still fits into 64 bits, but times 24 bytes it does
    // not. The size check must not rely on that product.
    bad[3] = 0xFF;  // columns x rows far beyond the buffer
    bad[7] = 0xFF;
    EXPECT_EQ(back.LoadFlat(bad.size(), bad.data()), 0u);
}
