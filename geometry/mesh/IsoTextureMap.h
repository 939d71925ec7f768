#pragma once
// The renderer's shared iso-value texture array as the meshes use it: pages
// of N x N texels, each divided into patches of 32 x 32 texels, one patch per
// layer number. The renderer installs the map at start-up; until then there
// is none, and meshes get no texture tiles.
//
// The map serialises its pool and its texels with its own mutex, which it
// hands out here: the meshes hold it while they take a layer and while they
// store a tile (tiles are stored from OpenMP threads).

#include "geometry/mesh/IsoTextureLayers.h"

#include <mutex>

struct SIsoTextureMapServices {
    // The map's mutex.
    std::mutex& (*lock)() = nullptr;
    // The next free layer of the fixed pool; throws CMemoryAllocateException
    // when none is left. Called with the lock held.
    int (*allocateLayer)() = nullptr;
    // Stores 32 x 32 values (row by row) in a layer. Called with the lock held.
    void (*storePatch)(int layer, const float* tile) = nullptr;
    // Returns layers to the pool (the map locks for itself, see IsoTextureLayers.h).
    IsoLayerReleaseFunction releaseLayers = nullptr;
    // N, the page edge length in texels (a multiple of 32).
    int pageSize = 0;
};

// Texels along one edge of a patch; a page row holds N / 32 patches.
inline constexpr int kIsoPatchTexels = 32;

// Installs the map (its release too); a services record without allocation
// removes it.
void InstallIsoTextureMap(const SIsoTextureMapServices& services);
// The installed map, or null.
const SIsoTextureMapServices* GetIsoTextureMap();

// Takes one layer under the map's lock; -1 without a map.
int AllocateIsoTextureLayer();
// Stores one tile under the map's lock; nothing without a map.
void StoreIsoTexturePatch(int layer, const float* tile);
