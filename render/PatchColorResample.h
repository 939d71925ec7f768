#pragma once
// A surface's per-patch colours as a texture: every texel takes the colour
// of the patch it lies on (nearest neighbour, no filtering), so that the
// colours follow the patch boundaries exactly.

#include <array>
#include <cstdint>
#include <vector>

class CSurface;

// One colour cell: four 32-bit channels.
using PatchColorCell = std::array<std::uint32_t, 4>;

struct SPatchColorRequest {
    int width = 1024;
    int height = 1024;
    // Cells per grid row; the grid holds its rows one after the other.
    int gridWidth = 0;
    std::vector<PatchColorCell> grid;
    const CSurface* surface = nullptr;
    // Count the patches by the knot ranges instead of the span counts.
    bool byKnotRange = false;
};

// width x height cells, row major; all zero without surface or when the
// grid is smaller than the surface's patches.
std::vector<PatchColorCell> ResamplePatchColors(const SPatchColorRequest& request);
