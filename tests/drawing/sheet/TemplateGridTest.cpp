#include "drawing/sheet/TemplateGrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A drawing 30 wide and 20 high, centred on its own origin.
const BoundingBox2D kSmall{-15, 15, -10, 10};

TemplateGrid RowOf(const std::vector<BoundingBox2D>& drawings)
{
    TemplateGrid grid;
    grid.Resize(static_cast<int>(drawings.size()), 1);
    for (std::size_t i = 0; i < drawings.size(); ++i)
        grid.SetCell(static_cast<int>(i), TemplateGridCell::ForItem(drawings[i]));
    return grid;
}

// Where each drawing ended up (by the order it was given), as widget positions.
std::vector<CVertex> Positions(const TemplateGrid& grid)
{
    std::vector<CVertex> out;
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.columns; ++c)
            if (!grid.Cell(c, r).empty)
                out.push_back(grid.ItemPosition(c, r));
    return out;
}

bool AnyOverlaps(const TemplateGrid& grid, const BoundingBox2D& obstacle)
{
    TemplateGrid::CellIndex first, last;
    return grid.FindOverlap(obstacle, first, last);
}

} // namespace

TEST(TemplateGrid, CellsAreSetReshapedAndFound)
{
    TemplateGrid grid;
    grid.SetCell(2, TemplateGridCell::ForItem(kSmall));
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_TRUE(grid.Cell(0, 0).empty);
    EXPECT_TRUE(grid.Cell(1, 0).empty);
    EXPECT_FALSE(grid.Cell(2, 0).empty);
    EXPECT_EQ(grid.Cell(0, 0).required, STemplateGridBox{});
    EXPECT_TRUE(grid.Cell(0, 0).itemBounds.IsEmpty());
    EXPECT_EQ(grid.CellOfItem(0), (TemplateGrid::CellIndex{2, 0}));
    EXPECT_EQ(grid.CellOfItem(5), (TemplateGrid::CellIndex{2, 0})) << "fewer drawings: the last cell";

    // 2 x 2 grid of marked cells: a, b / c, d.
    auto marked = [](double tag) { return TemplateGridCell::ForItem(BoundingBox2D{tag, tag + 1, 0, 1}); };
    auto tag = [](const TemplateGrid& g, int c, int r) { return g.Cell(c, r).empty ? -1.0 : g.Cell(c, r).required.x0; };
    TemplateGrid square;
    square.Resize(2, 2);
    for (int i = 0; i < 4; ++i)
        square.cells[i] = marked(i);

    TemplateGrid front = square;
    front.Reshape(3, 3, TemplateGrid::RESHAPE_COLUMNS_AT_FRONT | TemplateGrid::RESHAPE_ROWS_AT_TOP);
    EXPECT_EQ(tag(front, 0, 0), -1);
    EXPECT_EQ(tag(front, 1, 1), 0);
    EXPECT_EQ(tag(front, 2, 2), 3);

    TemplateGrid back = square;
    back.Reshape(3, 1, 0); // new column at the end, the second row cut
    EXPECT_EQ(tag(back, 0, 0), 0);
    EXPECT_EQ(tag(back, 1, 0), 1);
    EXPECT_EQ(tag(back, 2, 0), -1);

    TemplateGrid flowed = square;
    flowed.Reshape(3, 2, TemplateGrid::RESHAPE_REFLOW);
    EXPECT_EQ(tag(flowed, 2, 0), 2);
    EXPECT_EQ(tag(flowed, 0, 1), 3);
    EXPECT_EQ(tag(flowed, 1, 1), -1);
    EXPECT_EQ(flowed.CellOfItem(3), (TemplateGrid::CellIndex{0, 1}));

    TemplateGrid same = square;
    same.Reshape(2, 2, TemplateGrid::RESHAPE_REFLOW);
    EXPECT_EQ(tag(same, 1, 1), 3);

    // Trim drops the empty columns and rows after the last drawing.
    front.Trim();
    EXPECT_EQ(front.columns, 3);
    EXPECT_EQ(front.Rows(), 3);
    TemplateGrid padded = square;
    padded.Reshape(4, 3, 0);
    padded.Trim();
    EXPECT_EQ(padded.columns, 2);
    EXPECT_EQ(padded.Rows(), 2);
}

TEST(TemplateGrid, DrawingsOfARowShareTheirOriginsAndColumnsTheirX)
{
    // Two drawings of different heights in one row, one below.
    TemplateGrid grid;
    grid.Resize(2, 2);
    grid.Cell(0, 0) = TemplateGridCell::ForItem({-15, 15, -10, 10});
    grid.Cell(1, 0) = TemplateGridCell::ForItem({-5, 20, -5, 30});
    grid.Cell(0, 1) = TemplateGridCell::ForItem({-40, 5, 0, 8});
    grid.origin = {100, 50, 0};
    grid.ResetAssigned();
    grid.NormalizeColumns();
    grid.NormalizeRows();

    EXPECT_EQ(grid.ColumnRange(0), (std::pair<double, double>{-40, 15}));
    EXPECT_EQ(grid.RowRange(0), (std::pair<double, double>{-10, 30}));
    // Row 0 is 40 high (-10..30), column 0 is 55 wide (-40..15).
    EXPECT_EQ(grid.CellOrigin(0, 0), (CVertex{140, 80, 0}));
    EXPECT_EQ(grid.CellOrigin(1, 0), (CVertex{160, 80, 0}));
    EXPECT_EQ(grid.CellOrigin(0, 1), (CVertex{140, 98, 0}));
    // Widget positions: the top-left corner of each drawing's bounds on the page.
    EXPECT_EQ(grid.ItemPosition(0, 0), (CVertex{125, 70, 0}));
    EXPECT_EQ(grid.ItemPosition(1, 0), (CVertex{155, 50, 0}));
    EXPECT_EQ(grid.ItemPosition(0, 1), (CVertex{100, 90, 0}));

    // The empty cell took its column's and row's ranges; the extent is the drawings' page boxes.
    EXPECT_EQ(grid.Cell(1, 1).assigned, (STemplateGridBox{-5, 20, 0, 8}));
    EXPECT_EQ(grid.Extent(1, 1), (BoundingBox2D{100, 180, 50, 98}));
    EXPECT_EQ(grid.Extent(0, 0), (BoundingBox2D{125, 155, 70, 90}));
    EXPECT_EQ(grid.PlacedBox(1, 0), (BoundingBox2D{155, 180, 50, 85}));
}

TEST(TemplateGrid, FitReflowsToTheWidthAndCountsWhatFitsTheHeight)
{
    struct Case {
        int drawings;
        BoundingBox2D bounds;
        BoundingBox2D area;
        int fit;
        int columns;
        int rows;
    };
    const Case cases[] = {
        {4, kSmall, {0, 100, 0, 100}, 4, 3, 2},  // 120 wide: three columns, two rows
        {4, kSmall, {0, 100, 0, 30}, 3, 3, 2},   // only the first row fits the height
        {3, {-20, 20, -10, 10}, {0, 90, 0, 40}, 3, 2, 2}, // two columns; both rows fit
        {3, {-20, 20, -10, 10}, {0, 90, 0, 30}, 2, 2, 2}, // only the first row fits
        {1, {0, 120, 0, 10}, {0, 100, 0, 100}, 0, 0, 0},  // wider than the area
        {2, kSmall, {0, 100, 0, 10}, 0, 2, 1},            // higher than the area
        {2, kSmall, {0, 60, 0, 20}, 2, 2, 1},             // exactly the area
        // A drawing above its own origin (y 0..50) fits an area exactly as high.
        {1, {0, 10, 0, 50}, {0, 100, 0, 50}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        TemplateGrid grid = RowOf(std::vector<BoundingBox2D>(c.drawings, c.bounds));
        EXPECT_EQ(grid.FitToArea(c.area), c.fit) << c.drawings << " in " << c.area.xmax << " x " << c.area.ymax;
        EXPECT_EQ(grid.itemCount, c.drawings);
        if (c.fit > 0) {
            EXPECT_EQ(grid.columns, c.columns);
            EXPECT_EQ(grid.Rows(), c.rows);
        }
    }

    // Reflowed in storage order; the fourth drawing starts the second row at the area's corner.
    TemplateGrid grid = RowOf(std::vector<BoundingBox2D>(4, kSmall));
    ASSERT_EQ(grid.FitToArea({10, 110, 5, 200}), 4);
    EXPECT_EQ(Positions(grid), (std::vector<CVertex>{{10, 5, 0}, {40, 5, 0}, {70, 5, 0}, {10, 25, 0}}));
    EXPECT_EQ(grid.ItemPosition(0, 0), (CVertex{10, 5, 0}));

    TemplateGrid none;
    EXPECT_EQ(none.FitToArea({0, 100, 0, 100}), 0);
    EXPECT_TRUE(none.PlaceAvoiding({0, 100, 0, 100}, {}));
}

TEST(TemplateGrid, DrawingsMoveOutOfTheWayOfObstacles)
{
    const BoundingBox2D area{0, 100, 0, 100};

    // Across the top of every column: the whole grid moves below the obstacle.
    {
        TemplateGrid grid = RowOf(std::vector<BoundingBox2D>(3, kSmall));
        const BoundingBox2D banner{-5, 200, -5, 12};
        EXPECT_TRUE(grid.PlaceAvoiding(area, std::span(&banner, 1)));
        EXPECT_EQ(Positions(grid), (std::vector<CVertex>{{0, 12, 0}, {30, 12, 0}, {60, 12, 0}}));
        EXPECT_FALSE(AnyOverlaps(grid, banner));
    }
    // Over the middle drawing of the first row: its cell empties, it and its followers move on.
    {
        TemplateGrid grid = RowOf(std::vector<BoundingBox2D>(3, kSmall));
        const BoundingBox2D block{35, 55, 5, 15};
        EXPECT_TRUE(grid.PlaceAvoiding(area, std::span(&block, 1)));
        EXPECT_FALSE(AnyOverlaps(grid, block));
        const std::vector<CVertex> at = Positions(grid);
        ASSERT_EQ(at.size(), 3u);
        EXPECT_EQ(at[0], (CVertex{0, 0, 0}));
        for (const CVertex& p : at)
            EXPECT_FALSE(p.x < 55 && p.x + 30 > 35 && p.y < 15 && p.y + 20 > 5) << p.x << " " << p.y;
        EXPECT_TRUE(grid.Extent(grid.columns - 1, grid.Rows() - 1).ymax <= area.ymax);
    }
    // Touching a drawing along its edge is no overlap; degenerate obstacles are skipped.
    {
        TemplateGrid grid = RowOf(std::vector<BoundingBox2D>(3, kSmall));
        const BoundingBox2D obstacles[] = {{90, 100, 0, 20}, {10, 10, 0, 50}, {}};
        EXPECT_TRUE(grid.PlaceAvoiding(area, obstacles));
        EXPECT_EQ(Positions(grid), (std::vector<CVertex>{{0, 0, 0}, {30, 0, 0}, {60, 0, 0}}));
    }
    // A title block in the bottom-right corner pushes the last drawing of the last row on.
    {
        TemplateGrid grid = RowOf(std::vector<BoundingBox2D>(5, kSmall));
        const BoundingBox2D titleBlock{50, 100, 30, 100};
        EXPECT_TRUE(grid.PlaceAvoiding(area, std::span(&titleBlock, 1)));
        EXPECT_FALSE(AnyOverlaps(grid, titleBlock));
        EXPECT_EQ(Positions(grid).size(), 5u);
    }
}

TEST(TemplateGrid, PlacementFailsWhenTheDrawingsDoNotFitAroundTheObstacles)
{
    // Too many drawings for the area at all.
    TemplateGrid many = RowOf(std::vector<BoundingBox2D>(8, kSmall));
    EXPECT_FALSE(many.PlaceAvoiding({0, 100, 0, 30}, {}));

    // Freeing a cell needs a second row that the area does not have.
    TemplateGrid row = RowOf(std::vector<BoundingBox2D>(3, kSmall));
    const BoundingBox2D block{35, 55, 5, 15};
    EXPECT_FALSE(row.PlaceAvoiding({0, 100, 0, 30}, std::span(&block, 1)));

    // Moving the grid below a banner must keep it inside the area too.
    TemplateGrid low = RowOf(std::vector<BoundingBox2D>(3, kSmall));
    const BoundingBox2D banner{-5, 200, -5, 12};
    EXPECT_FALSE(low.PlaceAvoiding({0, 100, 0, 25}, std::span(&banner, 1)));
}

TEST(TemplateGrid, InsertBlockFlowsTheDrawingsAroundTheFreedCells)
{
    TemplateGrid grid;
    grid.Resize(3, 2);
    for (int i = 0; i < 6; ++i)
        grid.cells[i] = TemplateGridCell::ForItem(BoundingBox2D{double(i), double(i) + 1, 0, 1});
    grid.InsertBlock(1, 0, 2, 1); // a 2 x 2 block at the top right
    // Rows grow by (4 - 1) / 3 + 1 = 2; the drawings flow around the block in storage order.
    ASSERT_EQ(grid.Rows(), 4);
    auto tag = [&](int c, int r) { return grid.Cell(c, r).empty ? -1.0 : grid.Cell(c, r).required.x0; };
    const double expected[4][3] = {{0, -1, -1}, {1, -1, -1}, {2, 3, 4}, {5, -1, -1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(tag(c, r), expected[r][c]) << c << "," << r;
}
