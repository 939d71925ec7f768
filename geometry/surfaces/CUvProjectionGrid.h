#pragma once
// A surface sampled on a grid of parameters, with a nearest-point search over
// the samples: the start points from which curve points are projected onto
// the surface. Every curve of a face's loops starts from the same grid, so
// the trimming builds it once per surface, when the first curve needs it,
// and drops it whenever it moves a seam (the parameters change).

#include "geometry/core/CNearestPointIndex.h"
#include "geometry/core/CVertexArray.h"

#include <memory>

class CSurface;

class CUvProjectionGrid {
public:
    struct SSamples {
        CVertexArray params; // (u, v, 0)
        CVertexArray points; // the surface point of each parameter
        std::unique_ptr<CNearestPointIndex> nearest;
    };

    // The surface is sampled on first use and must outlive the grid.
    explicit CUvProjectionGrid(const CSurface& surface) : m_surface(surface) {}

    const CSurface& Surface() const { return m_surface; }
    // The samples, built now when needed; null when the surface gives no
    // sample grid.
    const SSamples* Samples();
    // Forgets the samples; the next use samples the surface again.
    void Reset();

private:
    const CSurface& m_surface;
    bool m_built = false;
    std::unique_ptr<SSamples> m_samples;
};
