#pragma once
// The cell grid that places template drawings on an area of the sheet.
//
// Each drawing occupies one cell. Cells of one column share their x range
// and cells of one row their y range (in the drawings' own coordinates), so
// the drawings of a row line up on their own origins. The grid reflows its
// drawings into fewer columns until they fit an area's width, tells how many
// fit its height, and moves drawings out of the way of obstacles such as the
// title block. Page coordinates: millimetres, x to the right, y downwards;
// the drawings' own y axis points upwards.

#include "drawing/sheet/TemplateGridCell.h"

#include "geometry/core/CVertex.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

struct TemplateGrid {
    // Reshape modes: new columns at the front, new rows at the top, or a
    // reflow of the cells in storage order.
    enum : int { RESHAPE_COLUMNS_AT_FRONT = 1, RESHAPE_ROWS_AT_TOP = 2, RESHAPE_REFLOW = 8 };

    using CellIndex = std::pair<int, int>; // (column, row)

    // Cells stored row after row; a grid without columns counts as one column.
    int Rows() const;
    TemplateGridCell& Cell(int column, int row) { return cells[Index(column, row)]; }
    const TemplateGridCell& Cell(int column, int row) const { return cells[Index(column, row)]; }

    // columns x rows cells, the existing ones kept in storage order, new ones empty.
    void Resize(int columns, int rows);
    // A new cell list of that shape; nothing when the shape is unchanged.
    void Reshape(int columns, int rows, int mode);
    // Cell index of the first row becomes the cell; the grid grows to hold it.
    void SetCell(int index, const TemplateGridCell& cell);
    // The i-th drawing's cell; with fewer drawings the last cell.
    CellIndex CellOfItem(int i) const;
    // The x range of the column's drawings (y range of the row's); without
    // drawings, that of its first cell.
    std::pair<double, double> ColumnRange(int column) const;
    std::pair<double, double> RowRange(int row) const;
    void NormalizeColumns();
    void NormalizeRows();
    void ResetAssigned();
    // The page box of the drawings in columns 0..lastColumn and rows 0..lastRow.
    BoundingBox2D Extent(int lastColumn, int lastRow) const;
    // The drawings whose page box overlaps the box (touching is no overlap):
    // smallest and largest column and row among them.
    bool FindOverlap(const BoundingBox2D& box, CellIndex& first, CellIndex& last) const;
    // The page point of the drawing's own origin.
    CVertex CellOrigin(int column, int row) const;
    // The widget position of the drawing: the top-left corner of its bounds on the page.
    CVertex ItemPosition(int column, int row) const;
    // The page box the drawing of the cell takes.
    BoundingBox2D PlacedBox(int column, int row) const;
    // Drops the columns and rows after the last drawing.
    void Trim();
    // Places the grid at the area's corner, reflows it until it fits the width
    // and answers how many drawings fit the height; 0 when none.
    int FitToArea(const BoundingBox2D& area);
    // Fits the area and moves the drawings out of the obstacles' way; false
    // when they do not all fit or one still lies on an obstacle.
    bool PlaceAvoiding(const BoundingBox2D& area, std::span<const BoundingBox2D> obstacles);
    // Frees the block of cells (c0, r0)..(c1, r1) and flows the drawings around it.
    void InsertBlock(int c0, int r0, int c1, int r1);

    int columns = 0;
    std::vector<TemplateGridCell> cells;
    int32_t itemCount = 0;
    CVertex origin;

private:
    std::size_t Index(int column, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    }
    // Empties the block, trims and lays the cells out again; false when the grid leaves the area.
    bool FreeBlockAndCheck(const BoundingBox2D& area, CellIndex first, CellIndex last);
    bool InsideArea(const BoundingBox2D& area) const;
};
