/*
 * Maps each texel back to a patch index and copies that grid cell. A non-positive size gives an
 * empty result, a missing surface or too small a grid a zeroed texture of full size.
 */
#include "render/PatchColorResample.h"

#include "geometry/surfaces/CSurface.h"

#include <algorithm>

std::vector<PatchColorCell> ResamplePatchColors(const SPatchColorRequest& r)
{
    if (r.width <= 0 || r.height <= 0)
        return {};
    std::vector<PatchColorCell> texels(static_cast<size_t>(r.width) * static_cast<size_t>(r.height), PatchColorCell{});
    if (!r.surface || r.gridWidth <= 0)
        return texels;
    int nu = r.surface->nu;
    int nv = r.surface->nv;
    if (r.byKnotRange) {
        nu = static_cast<int>(r.surface->SpanBoundaryU(r.surface->nu));
        nv = static_cast<int>(r.surface->GetKnotRangeEnd());
    }
    // The division drops an incomplete last row: 10 cells at width 4 count as 2 rows.
    const int rows = static_cast<int>(r.grid.size() / static_cast<size_t>(r.gridWidth));
    // The grid must cover the patches; a grid one column or row short is
    // sampled with its last column or row, never beyond it.
    if (nu <= 0 || nv <= 0 || rows <= 0 || r.gridWidth < nu - 1 || rows < nv - 1)
        return texels;
    for (int i = 0; i < r.height; ++i) {
        // With nv 3 and height 8, i = 5 gives 15 / 8 = row 1. The product is formed in 64 bits so
        // that it cannot overflow int.
        const int row = std::min(static_cast<int>(static_cast<long long>(nv) * i / r.height), rows - 1);
        for (int j = 0; j < r.width; ++j) {
            const int col = std::min(static_cast<int>(static_cast<long long>(nu) * j / r.width), r.gridWidth - 1);
            texels[static_cast<size_t>(i) * static_cast<size_t>(r.width) + static_cast<size_t>(j)] =
                r.grid[static_cast<size_t>(row) * static_cast<size_t>(r.gridWidth) + static_cast<size_t>(col)];
        }
    }
    return texels;
}
