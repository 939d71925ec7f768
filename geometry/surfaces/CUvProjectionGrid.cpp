#include "geometry/surfaces/CUvProjectionGrid.h"

#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cmath>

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
    samples->params = CVertexArray(*grid);
    grid.reset();
    samples->points.Reserve(samples->params.size());
    for (const CVertex& uv : samples->params)
        samples->points.Add(s.PointAt(uv.x, uv.y));
    samples->nearest = std::make_unique<CNearestPointIndex>(samples->points);
    m_samples = std::move(samples);
    return m_samples.get();
}

void CUvProjectionGrid::Reset()
{
    m_built = false;
    m_samples.reset();
}
