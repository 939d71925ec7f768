// Iso-texture layers of the patch cells of a surface mesh: every knot-span
// cell of the source surface gets its own layer of the renderer's texture
// map, every triangle the layer of its cell and texture coordinates that
// address its place inside the cell's patch.

#include "geometry/core/CMatrix2D.h"
#include "geometry/core/FirstLoopException.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/IsoTextureMap.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cstdint>

namespace {

// Column and row of a cell number; the two scratch entries that first held
// them are reused by other operations, the cell number is not.
void CellPosition(const CTrirep& mesh, int cell, int& column, int& row)
{
    const int nu = mesh.surface && mesh.surface->nu > 0 ? mesh.surface->nu : 1;
    column = cell % nu;
    row = cell / nu;
}

bool InGrid(const CMatrix2D<int>& grid, int column, int row)
{
    return column >= 0 && row >= 0 && std::uint32_t(column) < grid.GetColumns() && std::uint32_t(row) < grid.GetRows();
}

} // namespace

void CTrirep::AssignPatchCells()
{
    if ((flags & TilesAssigned) || !surface)
        return;
    const CKnots& knotsU = surface->knotsU;
    const CKnots& knotsV = surface->knotsV;
    const int nu = std::max(surface->nu, 1);
    const int nv = std::max(surface->nv, 1);
    const long long count = static_cast<long long>(triangles.size());
    // A corner naming no (u,v) point throws; the error waits until the
    // loop has ended and then reaches the caller.
    FirstLoopException failure;
#pragma omp parallel for schedule(static)
    for (long long i = 0; i < count; ++i) {
        failure.Guard([&] {
            CTripel& t = triangles[std::size_t(i)];
            const CVertex c = t.GetUVCentroid();
            // A centroid outside the domain (trim points carried along)
            // belongs to the nearest cell.
            const int column = std::clamp(knotsU.FindSpan(c.x), 0, nu - 1);
            const int row = std::clamp(knotsV.FindSpan(c.y), 0, nv - 1);
            t.scratch[0] = column;
            t.scratch[1] = row;
            t.cell = column + nu * row;
        });
    }
    failure.Rethrow();
}

bool CTrirep::AssignTextureTiles(CMatrix2D<int>& grid)
{
    if (grid.IsEmpty())
        return false;
    if (flags & TilesAssigned) {
        for (const CTripel& t : triangles) {
            if (!t.kept)
                continue;
            int column = 0, row = 0;
            CellPosition(*this, t.cell, column, row);
            if (InGrid(grid, column, row))
                grid(std::uint32_t(column), std::uint32_t(row)) = t.layer;
        }
        return true;
    }
    if (!surface || !GetIsoTextureMap())
        return false;

    AssignPatchCells();
    std::fill(grid.elements.begin(), grid.elements.end(), -1);
    const int nu = std::max(surface->nu, 1);
    const int nv = std::max(surface->nv, 1);
    std::vector<int> cellLayer(std::size_t(nu) * std::size_t(nv), -1);
    auto giveLayers = [&] {
        for (CTripel& t : triangles)
            if (t.kept && t.cell >= 0 && std::size_t(t.cell) < cellLayer.size())
                t.layer = cellLayer[std::size_t(t.cell)];
    };
    try {
        for (int row = 0; row < nv; ++row)
            for (int column = 0; column < nu; ++column) {
                const int layer = AllocateIsoTextureLayer();
                cellLayer[std::size_t(column) + std::size_t(nu) * std::size_t(row)] = layer;
                if (InGrid(grid, column, row))
                    grid(std::uint32_t(column), std::uint32_t(row)) = layer;
            }
    } catch (...) {
        // The pool ran dry: the triangles keep the layers taken so far, so
        // that releasing the mesh's layers returns them to the pool.
        giveLayers();
        throw;
    }
    giveLayers();
    if (!uvPoints.empty())
        for (CTripel& t : triangles)
            t.ComputeTextureCoords();
    flags |= TilesAssigned;
    flags &= ~GpuBuffersValid;
    return true;
}

void CTripel::ComputeTextureCoords()
{
    if (!kept || !owner || !owner->surface)
        return;
    const SIsoTextureMapServices* map = GetIsoTextureMap();
    const int N = map ? map->pageSize : 0;
    const int g = N / kIsoPatchTexels;
    if (g <= 0)
        return;
    const CTrirep& mesh = *owner;
    int column = 0, row = 0;
    CellPosition(mesh, cell, column, row);
    const unsigned L = static_cast<std::uint16_t>(layer);
    const double page = double(L / unsigned(g * g));
    const double patchS = double(L % unsigned(g));
    const double patchT = double((L / unsigned(g)) % unsigned(g));
    const double scale = double(kIsoPatchTexels) / double(N);
    for (int k = 0; k < 3; ++k) {
        const int p = uvIndex[std::size_t(k)];
        if (p < 0 || std::size_t(p) >= mesh.uvPoints.size())
            continue;
        const CVertex& uv = mesh.uvPoints[std::size_t(p)];
        const double s = mesh.surface->knotsU.ToLocal(uv.x, column);
        const double t = mesh.surface->knotsV.ToLocal(uv.y, row);
        texCoord[std::size_t(k)] = {scale * (s + patchS), scale * (t + patchT), page};
    }
}
