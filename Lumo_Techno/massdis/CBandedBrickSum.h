#pragma once
// The sum, in row order, of a rows x columns table whose values are worked
// out a tile of neighbouring columns at a time, each tile row after row
// (a tile's values come from readers that only move forward), on all
// threads: tiles are read band of rows after band into a ring of a few
// bands' room, and each band, once all its tiles are in, is added on one
// thread in the table's order while the others read on. So the sum is that
// of one thread adding every value in row order, to the bit, whatever the
// threads; no thread waits for all the others at a band's end (on a host
// whose other work puts threads aside, such waits cost more than the
// reading), and the room stays a few bands however long the table.

#include <functional>

class CBandedBrickSum {
public:
    // Writes the values of rows row0 .. row0 + rows - 1 of the tile's
    // columns into out, a row's `width` values side by side (0 for columns
    // past the table's end). Called for each tile with row0 ascending.
    using ReadTile = std::function<void(unsigned tile, unsigned row0, unsigned rows, double* out)>;

    // A table of `rows` rows and `tiles` tiles of `width` columns, read
    // `bandRows` rows at a time into room for `ring` bands.
    CBandedBrickSum(unsigned rows, unsigned tiles, unsigned width, unsigned bandRows, unsigned ring);

    // The values' sum in row order (a row's tiles in order, a tile's
    // columns in order), from outside a parallel region. The first
    // exception a reading throws is raised here.
    double Sum(const ReadTile& read) const;

private:
    unsigned m_rows, m_tiles, m_width, m_bandRows, m_ring;
};
