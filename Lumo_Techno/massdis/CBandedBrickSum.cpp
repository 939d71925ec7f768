#include "Lumo_Techno/massdis/CBandedBrickSum.h"

#include "Lumo_Techno/massdis/SBrickMatrix.h"
#include "geometry/core/FirstLoopException.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the threads share while they read a table and add its bands. Tasks
// are (band, tile) pairs taken in the table's order, so a task waits only
// for tasks taken before it.
struct SBandProgress {
    SBandProgress(unsigned tiles, unsigned ring) : tileBands(tiles), bandTiles(ring) {}

    std::atomic<unsigned> nextTask{0};
    std::vector<std::atomic<unsigned>> tileBands; // bands each tile has read
    std::vector<std::atomic<unsigned>> bandTiles; // tiles in, per slot of the ring
    std::atomic<unsigned> added{0};               // bands added to the sum
    std::atomic<bool> failed{false};
    std::mutex adding;
    double sum = 0.0;
};

// Until the band's slot of the ring is free (the band `ring` before it is
// added) and the tile has read the band before: false once a reading failed.
bool WaitForTurn(SBandProgress& progress, unsigned band, unsigned tile, unsigned ring)
{
    while (progress.added.load(std::memory_order_acquire) + ring <= band ||
           progress.tileBands[tile].load(std::memory_order_acquire) < band) {
        if (progress.failed.load(std::memory_order_relaxed))
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

CBandedBrickSum::CBandedBrickSum(unsigned rows, unsigned tiles, unsigned width, unsigned bandRows, unsigned ring)
    : m_rows(rows), m_tiles(tiles), m_width(width), m_bandRows(std::max(1u, bandRows)), m_ring(std::max(1u, ring))
{
}

double CBandedBrickSum::Sum(const ReadTile& read) const
{
    if (m_rows == 0 || m_tiles == 0 || m_width == 0)
        return 0.0;
    const unsigned bands = (m_rows + m_bandRows - 1) / m_bandRows;
    const unsigned ring = std::min(m_ring, bands);
    const std::size_t slotSize = std::size_t(m_tiles) * m_width * m_bandRows;
    // Every value is written before it is added: the room needs no
    // clearing, and from a large block its pages are a few huge ones (a
    // fresh 4 KB page costs a fault each, a thousand for 4 MB).
    std::vector<double, SUninitialisedAllocator<double>> room(slotSize * ring);
    const auto slotOf = [&](unsigned band) { return room.data() + (band % ring) * slotSize; };
    const auto rowsOf = [&](unsigned band) { return std::min(m_bandRows, m_rows - band * m_bandRows); };
    // A band's tiles lie one after the other, each its rows' values side by side.
    const auto addBand = [&](unsigned band, double& sum) {
        const double* slot = slotOf(band);
        const unsigned rows = rowsOf(band);
        const std::size_t tileSize = std::size_t(rows) * m_width;
        for (unsigned r = 0; r < rows; ++r) {
            const double* row = slot + std::size_t(r) * m_width;
            for (unsigned tile = 0; tile < m_tiles; ++tile, row += tileSize)
                for (unsigned k = 0; k < m_width; ++k)
                    sum += row[k];
        }
    };
    SBandProgress progress(m_tiles, ring);
    // Adds, in order, every band whose tiles are all in; the thread that
    // brings in a band's last tile calls it, and under the lock it sees
    // any band that another thread completed meanwhile.
    const auto addReadyBands = [&] {
        const std::lock_guard<std::mutex> lock(progress.adding);
        for (;;) {
            const unsigned band = progress.added.load(std::memory_order_relaxed);
            if (band >= bands || progress.bandTiles[band % ring].load(std::memory_order_acquire) != m_tiles)
                return;
            addBand(band, progress.sum);
            progress.bandTiles[band % ring].store(0, std::memory_order_relaxed);
            progress.added.store(band + 1, std::memory_order_release);
        }
    };
    const unsigned tasks = bands * m_tiles;
    FirstLoopException failure;
#pragma omp parallel
    for (;;) {
        const unsigned task = progress.nextTask.fetch_add(1, std::memory_order_relaxed);
        if (task >= tasks)
            break;
        const unsigned band = task / m_tiles, tile = task % m_tiles;
        if (!WaitForTurn(progress, band, tile, ring))
            break;
        const unsigned rows = rowsOf(band);
        bool tileRead = false;
        failure.Guard([&] {
            read(tile, band * m_bandRows, rows, slotOf(band) + std::size_t(tile) * rows * m_width);
            tileRead = true;
        });
        if (!tileRead) {
            progress.failed.store(true, std::memory_order_relaxed);
            break;
        }
        progress.tileBands[tile].store(band + 1, std::memory_order_release);
        if (progress.bandTiles[band % ring].fetch_add(1, std::memory_order_acq_rel) + 1 == m_tiles)
            addReadyBands();
    }
    failure.Rethrow();
    return progress.sum;
}
