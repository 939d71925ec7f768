#pragma once
// The iso-texture layers that mesh triangles borrow from the renderer's
// shared texture map. The renderer installs the release of layers at
// start-up; without it there is no map, and meshes keep their layers.

#include <vector>

using IsoLayerReleaseFunction = void (*)(const std::vector<int>& layers);

// Installs the release (null: no texture map).
void SetIsoTextureLayerRelease(IsoLayerReleaseFunction release);
IsoLayerReleaseFunction GetIsoTextureLayerRelease();
