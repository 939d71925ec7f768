#pragma once
// Sparse matrix of byte values, the incidence and adjacency table of the
// mesh topology: one node per stored entry, each row list in ascending
// column order and each column list in ascending row order.
//
// At() hands out a reference to a pending entry that is stored only when a
// later call finds it non-zero, so the common read-then-write use
// allocates only for entries really written. A value of 0 means absent.
// Readers of a row or column list call Flush() first.
//
// Nodes live in one pool and link by index; appending in ascending order
// (the way the incidence tables are built) is constant time per entry, so
// a vertex shared by many triangles costs no quadratic walk.

#include <cstdint>
#include <vector>

class CSparseMatrix {
public:
    static constexpr std::int32_t kNone = -1;

    struct Node {
        std::uint32_t row = 0;
        std::uint32_t column = 0;
        std::int32_t prevInRow = kNone;
        std::int32_t nextInRow = kNone;
        std::int32_t prevInColumn = kNone;
        std::int32_t nextInColumn = kNone;
        std::uint8_t value = 0;
    };

    CSparseMatrix(std::uint32_t rows, std::uint32_t columns);
    ~CSparseMatrix();
    CSparseMatrix(const CSparseMatrix&) = delete;
    CSparseMatrix& operator=(const CSparseMatrix&) = delete;

    std::uint32_t RowCount() const { return static_cast<std::uint32_t>(m_rowHeads.size()); }
    std::uint32_t ColumnCount() const { return static_cast<std::uint32_t>(m_columnHeads.size()); }

    // The value at (row, column), stored or pending; an absent entry becomes
    // the pending one. Out-of-range positions throw std::out_of_range.
    std::uint8_t& At(std::uint32_t row, std::uint32_t column);
    // Inserts an entry into its row and column lists (kept ascending).
    void Link(std::uint32_t row, std::uint32_t column, std::uint8_t value);
    // Stores the pending entry when it is non-zero and clears it.
    void Flush();
    // Frees every node; the size stays.
    void Clear();

    // First node of a row or column, kNone when empty; Flush() first.
    std::int32_t RowHead(std::uint32_t row) const { return m_rowHeads.at(row); }
    std::int32_t ColumnHead(std::uint32_t column) const { return m_columnHeads.at(column); }
    const Node& NodeAt(std::int32_t node) const { return m_nodes[static_cast<std::size_t>(node)]; }
    // The columns of a row's stored entries, ascending (flushes first).
    std::vector<std::uint32_t> RowEntries(std::uint32_t row);
    std::size_t CountStored() const { return m_nodes.size(); }

private:
    void InsertIntoRow(std::int32_t node);
    void InsertIntoColumn(std::int32_t node);

    std::vector<std::int32_t> m_rowHeads, m_rowTails;
    std::vector<std::int32_t> m_columnHeads, m_columnTails;
    std::vector<Node> m_nodes;
    std::int64_t m_pendingRow = -1;
    std::int64_t m_pendingColumn = -1;
    std::uint8_t m_pendingValue = 0;
};
