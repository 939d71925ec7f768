#include "geometry/surfaces/CUvProjectionGrid.h"

#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <vector>

namespace {

// The u of each row and the v of each column when the grid is a tensor
// product (each row one u, every row the same v's in the same order), as
// the sample grid of a surface is; false otherwise.
bool TensorParameters(const CVertexMatrix& grid, std::vector<double>& us, std::vector<double>& vs)
{
    if (grid.GetSize() == 0)
        return false;
    const CVertexArray& first = grid[0];
    vs.reserve(first.size());
    for (const CVertex& p : first)
        vs.push_back(p.y);
    us.reserve(static_cast<std::size_t>(grid.GetSize()));
    for (int r = 0; r < grid.GetSize(); ++r) {
        const CVertexArray& row = grid[r];
        if (row.size() != vs.size() || row.IsEmpty())
            return false;
        const double u = row[0].x;
        for (std::size_t c = 0; c < vs.size(); ++c) {
            const CVertex& p = row.Points()[c];
            // Compared as bits, so that a NaN or a signed zero is taken
            // over exactly as the point-by-point evaluation would read it.
            if (std::bit_cast<std::uint64_t>(p.x) != std::bit_cast<std::uint64_t>(u) ||
                std::bit_cast<std::uint64_t>(p.y) != std::bit_cast<std::uint64_t>(vs[c]))
                return false;
        }
        us.push_back(u);
    }
    return true;
}

} // namespace

const CUvProjectionGrid::SSamples* CUvProjectionGrid::Samples()
{
    if (m_built)
        return m_samples.get();
    m_built = true;
    const CSurface& s = m_surface;
    // Samples per span so that the grid holds about 5000 points.
    const double a = std::max(s.nu, 1), b = std::max(s.nv, 1);
    const int k = std::clamp(
        static_cast<int>((std::sqrt((a + b) * (a + b) + 2.0 * a * b * 9998.0) - (a + b)) / (2.0 * a * b)), 5, 10);
    std::unique_ptr<CVertexMatrix> grid(s.UvSampleGrid(k, k));
    if (!grid)
        return nullptr;
    auto samples = std::make_unique<SSamples>();
    std::vector<double> us, vs;
    const bool tensor = TensorParameters(*grid, us, vs);
    samples->params = CVertexArray(*grid);
    grid.reset();
    // Most of the time of trimming a face went into these points, with
    // the spans and basis values found anew for each of them.
    if (tensor) {
        s.PointsAtGrid(us, vs, samples->points);
    } else {
        samples->points.Reserve(samples->params.size());
        for (const CVertex& uv : samples->params)
            samples->points.Add(s.PointAt(uv.x, uv.y));
    }
    samples->nearest = std::make_unique<CNearestPointIndex>(samples->points);
    m_samples = std::move(samples);
    return m_samples.get();
}

void CUvProjectionGrid::Reset()
{
    m_built = false;
    m_samples.reset();
}
