/*
 * Keeps the entries in one vector of nodes, each linked by index into a row list and a column
 * list. At answers with a stored node or with the single pending slot; asking for another absent
 * position, or calling Flush or RowEntries, sends the slot's value through Link into both lists. A
 * reference from At is therefore good only until the next call that may store or clear entries.
 * Nodes are not removed one by one, only by Clear.
 */
#include "geometry/mesh/CSparseMatrix.h"

#include <algorithm>
#include <stdexcept>

CSparseMatrix::CSparseMatrix(std::uint32_t rows, std::uint32_t columns)
    : m_rowHeads(rows, kNone), m_rowTails(rows, kNone), m_columnHeads(columns, kNone), m_columnTails(columns, kNone)
{
}

CSparseMatrix::~CSparseMatrix() = default;

std::uint8_t& CSparseMatrix::At(std::uint32_t row, std::uint32_t column)
{
    if (row >= RowCount() || column >= ColumnCount())
        throw std::out_of_range("sparse matrix position out of range");
    // The pending position is 64-bit signed, so the idle value -1 equals no 32-bit row or column.
    if (m_pendingRow == row && m_pendingColumn == column)
        return m_pendingValue;
    // Entries beyond the row's last column are absent without a walk.
    const std::int32_t tail = m_rowTails[row];
    if (tail != kNone && m_nodes[static_cast<std::size_t>(tail)].column < column) {
        Flush();
        m_pendingRow = row;
        m_pendingColumn = column;
        m_pendingValue = 0;
        return m_pendingValue;
    }
    // With columns 2, 5 and 9 stored, asking for 7 stops at 9 and asking for 9 finds its node. A
    // hit leaves the pending entry waiting.
    for (std::int32_t k = m_rowHeads[row]; k != kNone; k = m_nodes[static_cast<std::size_t>(k)].nextInRow) {
        Node& node = m_nodes[static_cast<std::size_t>(k)];
        if (node.column > column)
            break;
        if (node.column == column)
            return node.value;
    }
    // The slot may still hold a value written through the last reference, so it is stored before
    // being reused.
    Flush();
    m_pendingRow = row;
    m_pendingColumn = column;
    m_pendingValue = 0;
    return m_pendingValue;
}

void CSparseMatrix::Flush()
{
    // A position that was only read still holds 0 and leaves no node behind.
    if (m_pendingRow >= 0 && m_pendingColumn >= 0 && m_pendingValue != 0)
        Link(static_cast<std::uint32_t>(m_pendingRow), static_cast<std::uint32_t>(m_pendingColumn), m_pendingValue);
    m_pendingRow = -1;
    m_pendingColumn = -1;
    m_pendingValue = 0;
}

// Does not look for a node already at this position: a second one would go behind the first, and
// At would find the first.
void CSparseMatrix::Link(std::uint32_t row, std::uint32_t column, std::uint8_t value)
{
    if (row >= RowCount() || column >= ColumnCount())
        throw std::out_of_range("sparse matrix position out of range");
    Node node;
    node.row = row;
    node.column = column;
    node.value = value;
    m_nodes.push_back(node);
    // The node is in the pool before it is linked, so the references taken while inserting are not
    // moved by growth.
    const auto k = static_cast<std::int32_t>(m_nodes.size() - 1);
    InsertIntoRow(k);
    InsertIntoColumn(k);
}

// Links node k behind the last node whose column is not larger. Inserting 7 into 2, 5, 9 gives
// after = 5 and before = 9; in an empty row both are kNone, and k becomes head and tail.
void CSparseMatrix::InsertIntoRow(std::int32_t k)
{
    Node& node = m_nodes[static_cast<std::size_t>(k)];
    std::int32_t& head = m_rowHeads[node.row];
    std::int32_t& tail = m_rowTails[node.row];
    // Find the first node with a larger column, starting from the tail for
    // the usual ascending appends.
    std::int32_t after = kNone;  // node to insert after
    if (tail != kNone && m_nodes[static_cast<std::size_t>(tail)].column <= node.column) {
        after = tail;
    } else {
        for (std::int32_t c = head; c != kNone; c = m_nodes[static_cast<std::size_t>(c)].nextInRow) {
            if (m_nodes[static_cast<std::size_t>(c)].column > node.column)
                break;
            after = c;
        }
    }
    const std::int32_t before = after == kNone ? head : m_nodes[static_cast<std::size_t>(after)].nextInRow;
    node.prevInRow = after;
    node.nextInRow = before;
    if (after == kNone)
        head = k;
    else
        m_nodes[static_cast<std::size_t>(after)].nextInRow = k;
    if (before == kNone)
        tail = k;
    else
        m_nodes[static_cast<std::size_t>(before)].prevInRow = k;
}

// The same insertion ordered by row. Filling the matrix row by row also meets each column in
// ascending order, so the tail shortcut applies here too.
void CSparseMatrix::InsertIntoColumn(std::int32_t k)
{
    Node& node = m_nodes[static_cast<std::size_t>(k)];
    std::int32_t& head = m_columnHeads[node.column];
    std::int32_t& tail = m_columnTails[node.column];
    std::int32_t after = kNone;
    if (tail != kNone && m_nodes[static_cast<std::size_t>(tail)].row <= node.row) {
        after = tail;
    } else {
        for (std::int32_t c = head; c != kNone; c = m_nodes[static_cast<std::size_t>(c)].nextInColumn) {
            if (m_nodes[static_cast<std::size_t>(c)].row > node.row)
                break;
            after = c;
        }
    }
    const std::int32_t before = after == kNone ? head : m_nodes[static_cast<std::size_t>(after)].nextInColumn;
    node.prevInColumn = after;
    node.nextInColumn = before;
    if (after == kNone)
        head = k;
    else
        m_nodes[static_cast<std::size_t>(after)].nextInColumn = k;
    if (before == kNone)
        tail = k;
    else
        m_nodes[static_cast<std::size_t>(before)].prevInColumn = k;
}

// Heads and tails must be reset along with the pool, as they would otherwise index nodes that are
// gone. A pending value is dropped, not stored.
void CSparseMatrix::Clear()
{
    m_nodes.clear();
    m_nodes.shrink_to_fit();
    std::fill(m_rowHeads.begin(), m_rowHeads.end(), kNone);
    std::fill(m_rowTails.begin(), m_rowTails.end(), kNone);
    std::fill(m_columnHeads.begin(), m_columnHeads.end(), kNone);
    std::fill(m_columnTails.begin(), m_columnTails.end(), kNone);
    m_pendingRow = -1;
    m_pendingColumn = -1;
    m_pendingValue = 0;
}

std::vector<std::uint32_t> CSparseMatrix::RowEntries(std::uint32_t row)
{
    Flush();
    std::vector<std::uint32_t> columns;
    for (std::int32_t k = m_rowHeads.at(row); k != kNone; k = m_nodes[static_cast<std::size_t>(k)].nextInRow)
        if (m_nodes[static_cast<std::size_t>(k)].value != 0)
            columns.push_back(m_nodes[static_cast<std::size_t>(k)].column);
    return columns;
}
