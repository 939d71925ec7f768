/*
 * Turns a row of drawings into positions on an area, wrapping them into fewer columns and around
 * obstacles. PlaceAvoiding drives it: FitToArea sets the origin and the column count, then each
 * obstacle that is hit either pushes the whole grid down or has cells freed for it, and a last
 * pass checks all obstacles again. Positions are not stored but summed from the assigned boxes, so
 * after a change of shape these must be reset to the required boxes and then normalized. A failed
 * try leaves the grid changed.
 */
#include "drawing/sheet/TemplateGrid.h"

#include <algorithm>

namespace {

// Negated comparisons catch inverted and zero-width boxes as well as NaN.
bool IsDegenerate(const BoundingBox2D& box) { return !(box.xmin < box.xmax) || !(box.ymin < box.ymax); }

// Open intervals: boxes that only touch along an edge do not overlap.
bool OverlapsOpen(const BoundingBox2D& a, const BoundingBox2D& b)
{
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

} // namespace

int TemplateGrid::Rows() const
{
    return static_cast<int>(cells.size() / static_cast<std::size_t>(std::max(columns, 1)));
}

void TemplateGrid::Resize(int newColumns, int newRows)
{
    newColumns = std::max(newColumns, 0);
    newRows = std::max(newRows, 0);
    cells.resize(static_cast<std::size_t>(newColumns) * static_cast<std::size_t>(newRows));
    columns = newColumns;
}

void TemplateGrid::Reshape(int newColumns, int newRows, int mode)
{
    newColumns = std::max(newColumns, 0);
    newRows = std::max(newRows, 0);
    const int oldColumns = columns;
    const int oldRows = Rows();
    if (newColumns == oldColumns && newRows == oldRows)
        return;
    std::vector<TemplateGridCell> reshaped(static_cast<std::size_t>(newColumns) * static_cast<std::size_t>(newRows));
    if (mode == RESHAPE_REFLOW) {
        // Cells beyond the new size are dropped. Going from 5x1 to 4x2 copies all five, and the
        // fifth lands in column 0 of row 1.
        const std::size_t n = std::min(reshaped.size(), cells.size());
        std::copy_n(cells.begin(), n, reshaped.begin());
    } else {
        // The shift is negative when space is added in front: from 2 to 3 columns it is -1, so new
        // column 0 finds no source and stays empty while old column 0 moves to 1. When shrinking
        // it is 0, which cuts at the right and bottom.
        const int dc = newColumns > oldColumns && (mode & RESHAPE_COLUMNS_AT_FRONT) ? oldColumns - newColumns : 0;
        const int dr = newRows > oldRows && (mode & RESHAPE_ROWS_AT_TOP) ? oldRows - newRows : 0;
        for (int r = 0; r < newRows; ++r)
            for (int c = 0; c < newColumns; ++c) {
                const int oc = c + dc;
                const int orow = r + dr;
                if (oc >= 0 && oc < oldColumns && orow >= 0 && orow < oldRows)
                    reshaped[static_cast<std::size_t>(r) * newColumns + c] = Cell(oc, orow);
            }
    }
    cells = std::move(reshaped);
    columns = newColumns;
}

void TemplateGrid::SetCell(int index, const TemplateGridCell& cell)
{
    if (index < 0)
        return;
    if (index >= columns || Rows() == 0)
        Reshape(std::max(index + 1, columns), std::max(Rows(), 1), 0);
    cells[static_cast<std::size_t>(index)] = cell;
}

TemplateGrid::CellIndex TemplateGrid::CellOfItem(int i) const
{
    const int width = std::max(columns, 1);
    int seen = 0;
    std::size_t k = 0;
    for (; k < cells.size(); ++k)
        if (!cells[k].empty && seen++ == i)
            break;
    if (k == cells.size() && k > 0)
        --k; // fewer drawings: the last cell examined
    return {static_cast<int>(k % width), static_cast<int>(k / width)};
}

std::pair<double, double> TemplateGrid::ColumnRange(int column) const
{
    const int rows = Rows();
    bool found = false;
    std::pair<double, double> range{0.0, 0.0};
    for (int r = 0; r < rows; ++r) {
        const TemplateGridCell& cell = Cell(column, r);
        if (cell.empty)
            continue;
        // The first drawing sets the range instead of widening the initial 0..0; otherwise a
        // column at 5..9 would become 0..9.
        range = found ? std::pair{std::min(range.first, cell.assigned.x0), std::max(range.second, cell.assigned.x1)}
                      : std::pair{cell.assigned.x0, cell.assigned.x1};
        found = true;
    }
    if (!found && rows > 0)
        range = {Cell(column, 0).assigned.x0, Cell(column, 0).assigned.x1};
    return range;
}

std::pair<double, double> TemplateGrid::RowRange(int row) const
{
    bool found = false;
    std::pair<double, double> range{0.0, 0.0};
    for (int c = 0; c < columns; ++c) {
        const TemplateGridCell& cell = Cell(c, row);
        if (cell.empty)
            continue;
        range = found ? std::pair{std::min(range.first, cell.assigned.y0), std::max(range.second, cell.assigned.y1)}
                      : std::pair{cell.assigned.y0, cell.assigned.y1};
        found = true;
    }
    if (!found && columns > 0)
        range = {Cell(0, row).assigned.y0, Cell(0, row).assigned.y1};
    return range;
}

void TemplateGrid::NormalizeColumns()
{
    const int rows = Rows();
    for (int c = 0; c < columns; ++c) {
        const auto [x0, x1] = ColumnRange(c);
        // Empty cells get the range too, because CellOrigin adds up widths along whichever row it
        // is asked for. Drawings at -3..4 and -1..6 both get -3..6, which puts their own origins
        // on one line.
        for (int r = 0; r < rows; ++r) {
            Cell(c, r).assigned.x0 = x0;
            Cell(c, r).assigned.x1 = x1;
        }
    }
}

void TemplateGrid::NormalizeRows()
{
    const int rows = Rows();
    for (int r = 0; r < rows; ++r) {
        const auto [y0, y1] = RowRange(r);
        for (int c = 0; c < columns; ++c) {
            Cell(c, r).assigned.y0 = y0;
            Cell(c, r).assigned.y1 = y1;
        }
    }
}

void TemplateGrid::ResetAssigned()
{
    // Needed before normalizing again: ranges are unions of the assigned boxes, so old widths
    // would otherwise survive a reflow.
    for (TemplateGridCell& cell : cells)
        cell.assigned = cell.required;
}

CVertex TemplateGrid::CellOrigin(int column, int row) const
{
    double x = origin.x;
    for (int c = 0; c < column; ++c)
        x += Cell(c, row).assigned.x1 - Cell(c, row).assigned.x0;
    double y = origin.y;
    for (int r = 0; r < row; ++r)
        y += Cell(column, r).assigned.y1 - Cell(column, r).assigned.y0;
    const TemplateGridCell& cell = Cell(column, row);
    // With the grid at x = 10, a column 20 wide before it and a cell range of -5..5, the drawing's
    // origin lies at 10 + 20 + 5 = 35. In y the top edge is y1, as the drawing's axis points up.
    return {x - cell.assigned.x0, y + cell.assigned.y1, origin.z};
}

CVertex TemplateGrid::ItemPosition(int column, int row) const
{
    CVertex p = CellOrigin(column, row);
    const TemplateGridCell& cell = Cell(column, row);
    p.x += cell.itemBounds.xmin;
    p.y -= cell.itemBounds.ymax;
    return p;
}

BoundingBox2D TemplateGrid::PlacedBox(int column, int row) const
{
    // The drawing's own y axis points up, the page's down: its top (y1) lies
    // at the cell origin's y minus y1.
    const CVertex o = CellOrigin(column, row);
    // The required box is used, not the assigned one, so an obstacle may reach into the unused
    // part of a cell.
    const STemplateGridBox& req = Cell(column, row).required;
    BoundingBox2D box;
    box.Add(o.x + req.x0, o.y - req.y1);
    box.Add(o.x + req.x1, o.y - req.y0);
    return box;
}

BoundingBox2D TemplateGrid::Extent(int lastColumn, int lastRow) const
{
    BoundingBox2D box;
    const int c1 = std::min(lastColumn, columns - 1);
    const int r1 = std::min(lastRow, Rows() - 1);
    for (int r = 0; r <= r1; ++r)
        for (int c = 0; c <= c1; ++c)
            if (!Cell(c, r).empty)
                box.Add(PlacedBox(c, r));
    return box;
}

bool TemplateGrid::FindOverlap(const BoundingBox2D& box, CellIndex& first, CellIndex& last) const
{
    // On a false result first and last are left untouched; callers may read them only after true.
    if (IsDegenerate(box))
        return false;
    bool found = false;
    const int rows = Rows();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (Cell(c, r).empty || !OverlapsOpen(PlacedBox(c, r), box))
                continue;
            if (!found) {
                first = last = {c, r};
                found = true;
            } else {
                // The result is the enclosing block, which can include cells that were not hit:
                // hits at (2, 0) and (1, 1) give (1, 0) to (2, 1).
                first = {std::min(first.first, c), std::min(first.second, r)};
                last = {std::max(last.first, c), std::max(last.second, r)};
            }
        }
    return found;
}

void TemplateGrid::Trim()
{
    // Stays -1 without drawings, which reshapes the grid to 0 x 0. Gaps before the last drawing
    // are kept.
    int lastColumn = -1;
    int lastRow = -1;
    const int rows = Rows();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!Cell(c, r).empty) {
                lastColumn = std::max(lastColumn, c);
                lastRow = std::max(lastRow, r);
            }
    Reshape(lastColumn + 1, lastRow + 1, 0);
}

int TemplateGrid::FitToArea(const BoundingBox2D& area)
{
    itemCount = columns; // the drawings stand in one row when the fit starts
    origin.x = area.xmin;
    origin.y = area.ymin;
    int rows = Rows();
    for (;;) {
        ResetAssigned();
        NormalizeColumns();
        NormalizeRows();
        if (Extent(columns - 1, rows - 1).xmax <= area.xmax)
            break;
        // One column less per round; if even a single column is too wide, nothing fits.
        const int fewer = columns - 1;
        if (fewer <= 0)
            return 0;
        // Division rounded up: 7 drawings in 3 columns need (7 - 1 + 3) / 3 = 3 rows.
        rows = (itemCount - 1 + fewer) / fewer;
        Reshape(fewer, rows, RESHAPE_REFLOW);
    }
    if (rows < 1)
        return 0;
    // Only the local row count drops, the grid keeps its rows. If 2 of the 3 rows fit, the answer
    // is min(6, 7) = 6, which PlaceAvoiding takes as failure.
    while (Extent(columns - 1, rows - 1).ymax > area.ymax)
        if (--rows == 0)
            return 0;
    return std::min(rows * columns, itemCount);
}

bool TemplateGrid::InsideArea(const BoundingBox2D& area) const
{
    const BoundingBox2D e = Extent(columns - 1, Rows() - 1);
    // Left and top need no test, since the grid grows right and down from an origin that lies
    // within the area.
    return e.IsEmpty() || (e.xmax <= area.xmax && e.ymax <= area.ymax);
}

bool TemplateGrid::FreeBlockAndCheck(const BoundingBox2D& area, CellIndex first, CellIndex last)
{
    InsertBlock(first.first, first.second, last.first, last.second);
    const int rows = Rows();
    for (int r = std::min(first.second, last.second); r <= std::max(first.second, last.second) && r < rows; ++r)
        for (int c = std::min(first.first, last.first); c <= std::max(first.first, last.first) && c < columns; ++c)
            Cell(c, r) = TemplateGridCell{};
    // Drops the spare rows InsertBlock appended, before the extent is measured. The columns now
    // hold other drawings, so their ranges are worked out anew.
    Trim();
    ResetAssigned();
    NormalizeColumns();
    NormalizeRows();
    return InsideArea(area);
}

bool TemplateGrid::PlaceAvoiding(const BoundingBox2D& area, std::span<const BoundingBox2D> obstacles)
{
    if (FitToArea(area) < itemCount)
        return false;
    for (const BoundingBox2D& obstacle : obstacles) {
        CellIndex first, last;
        if (IsDegenerate(obstacle) || !FindOverlap(obstacle, first, last))
            continue;
        // Freeing this block would empty whole rows from the top on, so moving the origin does the
        // same without a reflow. In a one-column grid a hit on the first cell always ends here.
        if (first == CellIndex{0, 0} && last.first == columns - 1) {
            // The obstacle spans the top of the grid: the whole grid moves below it.
            origin.x = area.xmin;
            origin.y = obstacle.ymax;
            if (!InsideArea(area))
                return false;
            continue;
        }
        if (!FreeBlockAndCheck(area, first, last))
            return false;
        // The reflow can change column widths and row heights and so bring another drawing onto
        // the same obstacle, hence a second try.
        if (FindOverlap(obstacle, first, last) && !FreeBlockAndCheck(area, first, last))
            return false;
    }
    // Freeing cells for one obstacle reflows the drawings after them, which
    // can carry a drawing onto an obstacle handled before, and two tries may
    // not clear a large one: a drawing lying on an obstacle is no placement.
    for (const BoundingBox2D& obstacle : obstacles) {
        CellIndex first, last;
        if (!IsDegenerate(obstacle) && FindOverlap(obstacle, first, last))
            return false;
    }
    return true;
}

void TemplateGrid::InsertBlock(int c0, int r0, int c1, int r1)
{
    if (columns <= 0)
        return;
    c0 = std::clamp(c0, 0, columns - 1);
    c1 = std::clamp(c1, c0, columns - 1);
    r1 = std::max(r1, r0);
    const int blockCells = (r1 - r0 + 1) * (c1 - c0 + 1);
    // Adds the block's cells rounded up to full rows, so that no drawing is lost: 2 cells in 4
    // columns add (2 - 1) / 4 + 1 = 1 row.
    const int newRows = Rows() + (blockCells - 1) / columns + 1;
    std::vector<TemplateGridCell> flowed(static_cast<std::size_t>(newRows) * static_cast<std::size_t>(columns));
    std::size_t next = 0;
    for (std::size_t i = 0; i < flowed.size();) {
        const int c = static_cast<int>(i % static_cast<std::size_t>(columns));
        const int r = static_cast<int>(i / static_cast<std::size_t>(columns));
        // Testing the block's first column is enough, as the jump passes the rest. With 4 columns,
        // 8 cells and block (2, 0)..(3, 0), the rows become 0 1 _ _, 2 3 4 5, 6 7 _ _.
        if (c == c0 && r >= r0 && r <= r1) {
            i += static_cast<std::size_t>(c1 - c0 + 1); // the block's cells of this row stay empty
            continue;
        }
        if (next < cells.size())
            flowed[i] = cells[next++];
        ++i;
    }
    cells = std::move(flowed);
}
