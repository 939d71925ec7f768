// The banded sum of a table read a tile at a time on all threads: the sum
// of one thread adding the values in row order, to the bit.

#include "Lumo_Techno/massdis/CBandedBrickSum.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A value whose magnitude ranges over many powers of two (so that the order
// of adding shows in the last bits); now and then 0, as bricks outside a
// section are.
double TableValue(unsigned row, unsigned column)
{
    std::uint64_t h = (std::uint64_t(row) << 32 | column) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    if (h % 7 == 0)
        return 0.0;
    return std::ldexp(1.0 + double(h % 1000003) / 1000003.0, int(h >> 58) - 32);
}

double RowOrderSum(unsigned rows, unsigned columns)
{
    double sum = 0.0;
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c)
            sum += TableValue(r, c);
    return sum;
}

class ThreadCount {
public:
    explicit ThreadCount(int threads) : m_before(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ~ThreadCount() { omp_set_num_threads(m_before); }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

private:
    int m_before;
};

// A reader that, like the planes' cursors, only moves forward: each tile
// must be asked for its rows in order, band after band, once each.
class CForwardReader {
public:
    CForwardReader(unsigned columns, unsigned tiles, unsigned width)
        : m_columns(columns), m_width(width), m_next(tiles)
    {
    }

    void Read(unsigned tile, unsigned row0, unsigned rows, double* out)
    {
        if (m_next[tile].load() != row0)
            ++m_outOfOrder;
        m_next[tile].store(row0 + rows);
        for (unsigned r = row0; r < row0 + rows; ++r)
            for (unsigned k = 0; k < m_width; ++k) {
                const unsigned column = tile * m_width + k;
                *out++ = column < m_columns ? TableValue(r, column) : 0.0;
            }
    }

    int OutOfOrder() const { return m_outOfOrder.load(); }
    unsigned RowsRead(unsigned tile) const { return m_next[tile].load(); }

private:
    unsigned m_columns, m_width;
    std::vector<std::atomic<unsigned>> m_next;
    std::atomic<int> m_outOfOrder{0};
};

TEST(BandedBrickSum, IsTheRowOrderSumToTheBit)
{
    struct SCase {
        std::string name;
        unsigned rows, columns, width, bandRows, ring;
        int threads;
    };
    const SCase cases[] = {
        {"many bands, ring of four", 512, 256, 8, 64, 4, 8},
        {"last band and last tile partly filled", 300, 250, 8, 32, 3, 8},
        {"ring of one band", 200, 64, 8, 16, 1, 8},
        {"one band for the whole table", 100, 64, 8, 256, 4, 8},
        {"more threads than tiles", 128, 16, 8, 8, 2, 8},
        {"one thread", 300, 250, 8, 32, 3, 1},
        {"tiles one column wide", 64, 40, 1, 4, 4, 8},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ThreadCount threads(c.threads);
        const unsigned tiles = (c.columns + c.width - 1) / c.width;
        CForwardReader reader(c.columns, tiles, c.width);
        const CBandedBrickSum table(c.rows, tiles, c.width, c.bandRows, c.ring);
        const double sum = table.Sum([&reader](unsigned tile, unsigned row0, unsigned rows, double* out) {
            reader.Read(tile, row0, rows, out);
        });
        EXPECT_EQ(std::bit_cast<std::uint64_t>(sum), std::bit_cast<std::uint64_t>(RowOrderSum(c.rows, c.columns)));
        EXPECT_EQ(reader.OutOfOrder(), 0);
        for (unsigned tile = 0; tile < tiles; ++tile)
            EXPECT_EQ(reader.RowsRead(tile), c.rows) << "tile " << tile;
    }

    // The table's values tell the orders apart: the check above has teeth.
    double columnOrder = 0.0;
    for (unsigned c = 0; c < 256; ++c)
        for (unsigned r = 0; r < 512; ++r)
            columnOrder += TableValue(r, c);
    EXPECT_NE(std::bit_cast<std::uint64_t>(columnOrder), std::bit_cast<std::uint64_t>(RowOrderSum(512, 256)));
}

// A reading that fails ends the sum with its exception, on every thread
// count, while other threads wait for that tile's next band.
TEST(BandedBrickSum, AFailedReadingIsRaised)
{
    for (const int count : {1, 8}) {
        SCOPED_TRACE(count);
        const ThreadCount threads(count);
        const CBandedBrickSum table(256, 32, 8, 16, 2);
        EXPECT_THROW(table.Sum([](unsigned tile, unsigned row0, unsigned, double* out) {
            if (tile == 5 && row0 == 128)
                throw std::runtime_error("reading failed");
            for (unsigned i = 0; i < 16 * 8; ++i)
                out[i] = 1.0;
        }),
                     std::runtime_error);
    }
}

TEST(BandedBrickSum, AnEmptyTableSumsToZero)
{
    int calls = 0;
    const auto read = [&calls](unsigned, unsigned, unsigned, double*) { ++calls; };
    for (const CBandedBrickSum& table : {CBandedBrickSum(0, 4, 8, 16, 2), CBandedBrickSum(16, 0, 8, 16, 2)})
        EXPECT_EQ(std::bit_cast<std::uint64_t>(table.Sum(read)), std::bit_cast<std::uint64_t>(0.0));
    EXPECT_EQ(calls, 0);
}

} // namespace
