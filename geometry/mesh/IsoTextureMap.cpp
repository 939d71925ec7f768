/*
 * Holds the one installed map record and wraps its calls for the meshes. Both wrappers fetch the
 * record first, give up when there is none, and otherwise hold the map's mutex until the call
 * returns.
 */
#include "geometry/mesh/IsoTextureMap.h"

#include <atomic>

namespace {

SIsoTextureMapServices g_map;
std::atomic<bool> g_installed{false};

} // namespace

void InstallIsoTextureMap(const SIsoTextureMapServices& services)
{
    // Installed at start-up or in a test, before any mesh asks for layers.
    g_installed.store(false);
    g_map = services;
    SetIsoTextureLayerRelease(services.allocateLayer ? services.releaseLayers : nullptr);
    // A record without allocateLayer or lock counts as no map; a null storePatch still installs,
    // and tiles are then dropped.
    g_installed.store(services.allocateLayer != nullptr && services.lock != nullptr);
}

const SIsoTextureMapServices* GetIsoTextureMap()
{
    return g_installed.load() ? &g_map : nullptr;
}

int AllocateIsoTextureLayer()
{
    const SIsoTextureMapServices* map = GetIsoTextureMap();
    if (!map)
        return -1;
    std::lock_guard<std::mutex> guard(map->lock());
    return map->allocateLayer();
}

void StoreIsoTexturePatch(int layer, const float* tile)
{
    const SIsoTextureMapServices* map = GetIsoTextureMap();
    if (!map || !map->storePatch)
        return;
    std::lock_guard<std::mutex> guard(map->lock());
    map->storePatch(layer, tile);
}
