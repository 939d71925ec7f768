#pragma once
// A grid of cells, each holding one widget. Measuring sizes every column to
// its widest cell and every row to its highest (cell margins included);
// layout places each cell widget in its column and row by its alignment.

#include "drawing/widgets/C2DTableCell.h"
#include "drawing/widgets/C2DWidget.h"

#include <cstdint>
#include <functional>
#include <vector>

class C2DTable : public C2DWidget {
public:
    // columns x rows empty cells, stored row after row.
    C2DTable(uint32_t columns, uint32_t rows);
    ~C2DTable() override;

    SSize2D GetSize() const override;
    void Draw(CGraphics2D& graphics, const DrawContext2D& context) override;
    void Measure(CGraphics2D& graphics, const DrawContext2D& context) override;
    void UpdateLayout(CGraphics2D& graphics) override;

    // Rows of the cell list; a table without columns counts as one column.
    std::size_t RowCount() const;
    // The cell of column c and row r, or null outside the table.
    C2DTableCell* Cell(uint32_t column, uint32_t row);
    // Puts the widget into the cell (deleting the one there); answers it, or null outside the table.
    C2DWidget* SetCellWidget(uint32_t column, uint32_t row, std::unique_ptr<C2DWidget> widget);
    // Calls the function once for every cell, row after row.
    void ForEachCell(std::function<void(C2DTableCell*)> function);

    uint32_t m_columns;
    std::vector<C2DTableCell> m_cells;
    std::vector<double> m_columnWidths;
    std::vector<double> m_rowHeights;
};
