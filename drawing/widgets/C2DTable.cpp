/*
 * Works in three steps that build on each other: measuring fills the column widths and row
 * heights, layout turns them into cell positions, and drawing paints the widgets there. The cells
 * lie in one vector, so a cell's index is row times columns plus column. Replacing a widget clears
 * laidOut, because the stored widths and heights then belong to the old content.
 */
#include "drawing/widgets/C2DTable.h"

#include <algorithm>
#include <numeric>

namespace {

// Where a widget of the extent stands in a slot of the size, by alignment.
double AlignedOffset(int32_t alignment, double slot, double extent)
{
    // In a slot of 50 a widget of 30 is moved by 10 when centred and by 20 when far; any other
    // value counts as near.
    switch (alignment) {
    case C2DTableCell::ALIGN_CENTER: return (slot - extent) / 2.0;
    case C2DTableCell::ALIGN_FAR: return slot - extent;
    default: return 0.0;
    }
}

} // namespace

C2DTable::C2DTable(uint32_t columns, uint32_t rows)
    : m_columns(columns), m_cells(static_cast<std::size_t>(columns) * rows)
{
    for (C2DTableCell& cell : m_cells)
        cell.table = this;
}

C2DTable::~C2DTable() = default;

std::size_t C2DTable::RowCount() const
{
    // The divisor is at least 1, so a table without columns does not divide by zero.
    return m_cells.size() / std::max<uint32_t>(m_columns, 1u);
}

C2DTableCell* C2DTable::Cell(uint32_t column, uint32_t row)
{
    // Both indexes are checked, because column 4 of row 0 in a table of 4 columns would otherwise
    // land on the first cell of row 1.
    if (column >= m_columns || row >= RowCount())
        return nullptr;
    return &m_cells[static_cast<std::size_t>(row) * m_columns + column];
}

C2DWidget* C2DTable::SetCellWidget(uint32_t column, uint32_t row, std::unique_ptr<C2DWidget> widget)
{
    C2DTableCell* cell = Cell(column, row);
    if (!cell)
        return nullptr;
    cell->widget = std::move(widget);
    m_laidOut = false;
    return cell->widget.get();
}

void C2DTable::ForEachCell(std::function<void(C2DTableCell*)> function)
{
    for (C2DTableCell& cell : m_cells)
        function(&cell);
}

SSize2D C2DTable::GetSize() const
{
    return {std::accumulate(m_columnWidths.begin(), m_columnWidths.end(), 0.0),
            std::accumulate(m_rowHeights.begin(), m_rowHeights.end(), 0.0)};
}

void C2DTable::Measure(CGraphics2D& graphics, const DrawContext2D& context)
{
    // Widgets are measured first, since the sizes read below may come from that measure.
    for (C2DTableCell& cell : m_cells)
        if (cell.widget)
            cell.widget->Measure(graphics, context);

    const std::size_t rows = RowCount();
    // Reset to zero so that columns and rows can shrink as well; empty ones stay at zero.
    m_columnWidths.assign(m_columns, 0.0);
    m_rowHeights.assign(rows, 0.0);
    for (uint32_t c = 0; c < m_columns; ++c)
        for (std::size_t r = 0; r < rows; ++r) {
            const C2DWidget* w = m_cells[r * m_columns + c].widget.get();
            if (!w)
                continue;
            const SSize2D size = w->GetSize();
            m_columnWidths[c] = std::max(m_columnWidths[c], size.width + w->m_marginLeft + w->m_marginRight);
            m_rowHeights[r] = std::max(m_rowHeights[r], size.height + w->m_marginTop + w->m_marginBottom);
        }
}

void C2DTable::UpdateLayout(CGraphics2D& graphics)
{
    // The widths and heights come from the last measure; a table changed
    // since then places only the cells that the measured sizes cover.
    const std::size_t rows = std::min(RowCount(), m_rowHeights.size());
    const uint32_t columns = static_cast<uint32_t>(std::min<std::size_t>(m_columns, m_columnWidths.size()));
    const double x0 = m_position.x + m_marginLeft;
    const double y0 = m_position.y + m_marginTop;
    double x = x0;
    for (uint32_t c = 0; c < columns; ++c) {
        double y = y0;
        for (std::size_t r = 0; r < rows; ++r) {
            if (C2DWidget* w = m_cells[r * m_columns + c].widget.get()) {
                const C2DTableCell& cell = m_cells[r * m_columns + c];
                const SSize2D size = w->GetSize();
                w->m_position = {x + AlignedOffset(cell.horizontalAlignment, m_columnWidths[c], size.width),
                                 y + AlignedOffset(cell.verticalAlignment, m_rowHeights[r], size.height),
                                 m_position.z};
                // The widget's own paint then measures it again at the new position, which a label
                // needs for its anchor and width limit.
                w->m_laidOut = false;
            }
            y += m_rowHeights[r];
        }
        x += m_columnWidths[c];
    }
    // Nested layouts run after all placing, as a nested table starts from its own position.
    for (C2DTableCell& cell : m_cells)
        if (cell.widget)
            cell.widget->UpdateLayout(graphics);
}

void C2DTable::Draw(CGraphics2D& graphics, const DrawContext2D& context)
{
    for (C2DTableCell& cell : m_cells)
        if (cell.widget)
            Paint(*cell.widget, graphics, context);
}
