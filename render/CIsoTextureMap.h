#pragma once
// The iso values of every displayed mesh, kept on the GPU: each mesh patch
// owns one 32 x 32 slot of one large array texture of float values, and a
// one-dimensional ramp texture turns values into colours in the shader.
//
// One map per process. The meshes take and return slots and store patches
// through the services this map installs into the mesh layer; stores come
// from OpenMP threads and releases from any thread, so the pool, the layers
// and the dirty set sit behind one mutex. GL work (construction, upload,
// destruction) happens on the UI thread with the context current.

#include "Lumo_Basic/pool/CFixedMemoryPool.h"
#include "render/CIsoTextureLayer.h"

#include <array>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

class CIsoTextureMap {
public:
    static constexpr int kPatchTexels = 32;

    // Creates both textures (needs the context current): one layer of
    // layerSize x layerSize values (a multiple of 32), at most maxLayers
    // layers, the value texture bound on valueUnit and the ramp on rampUnit.
    // Slot 0 is taken at once: meshes use 0 for "no slot".
    CIsoTextureMap(int valueUnit, int rampUnit, int layerSize, int maxLayers);
    CIsoTextureMap(const CIsoTextureMap&) = delete;
    CIsoTextureMap& operator=(const CIsoTextureMap&) = delete;
    // Deletes the textures: now with the context current here, else queued.
    ~CIsoTextureMap();

    // The lowest free slot; grows the map by a layer when none is free.
    // Throws CMemoryAllocateException when the map cannot grow.
    int AllocateLayer();
    // The same with the mutex held by the caller (the mesh layer's path).
    int AllocateLayerLocked() { return TakeSlotLocked(); }
    // Returns slots to the pool; slots outside the pool or already free are
    // ignored (they would later be handed out twice).
    void ReleaseLayers(const std::vector<int>& slots);
    // Stores a 32 x 32 patch in a slot and widens the value range by its
    // values that are not NaN. Slots outside the map are ignored.
    void StorePatch(int slot, const CIsoTextureLayer& patch);
    // The same with the mutex held by the caller.
    void StorePatchLocked(int slot, const CIsoTextureLayer& patch);
    // Grows or shrinks to `layers` layers; refused beyond the GL limit.
    // Called with the mutex held.
    void Resize(int layers);
    // Uploads the changed layers and a changed ramp (context current).
    void UploadDirty();

    // Where a slot's texels are: layer, and top-left texel column and row.
    void SlotPlace(int slot, int& layer, int& x, int& y) const;
    int LayerSize() const { return m_layerSize; }
    int CellsPerSide() const { return m_layerSize / kPatchTexels; }
    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    int FreeSlots() const;

    // Range of every value stored since the last reset (NaN ignored).
    void ResetValueRange();
    float MinValue() const { return m_min; }
    float MaxValue() const { return m_max; }

    // The colour ramp (RGBA) and whether it is sampled linearly; the ramp
    // uploads at the next UploadDirty.
    void SetRamp(std::vector<std::array<float, 4>> ramp, bool linear);
    const std::vector<std::array<float, 4>>& Ramp() const { return m_ramp; }

    std::mutex& Mutex() { return m_mutex; }
    const CIsoTextureLayer& Layer(int index) const { return m_layers[static_cast<size_t>(index)]; }
    bool IsLayerDirty(int index) const { return m_dirtyLayers.count(index) != 0; }
    unsigned ValueTexture() const { return m_valueTexture; }
    unsigned RampTexture() const { return m_rampTexture; }

private:
    int TakeSlotLocked();
    void StoreLocked(int slot, const CIsoTextureLayer& patch, float lo, float hi);

    unsigned m_valueTexture = 0;
    unsigned m_rampTexture = 0;
    int m_valueUnit;
    int m_rampUnit;
    int m_layerSize;
    int m_maxLayers;
    std::vector<CIsoTextureLayer> m_layers;
    CFixedMemoryPool m_pool;
    std::vector<std::array<float, 4>> m_ramp;
    bool m_rampLinear = true;
    bool m_rampDirty = true;
    std::mutex m_mutex;
    std::unordered_set<int> m_dirtyLayers;
    float m_min;
    float m_max;
};

// The process's map: created by the first render context, held here and by
// the services installed into the mesh layer. Null before.
std::shared_ptr<CIsoTextureMap> GetIsoTextureMapInstance();
// Creates the process's map when there is none (context current) with the
// green-to-red start ramp, and installs it for the meshes.
std::shared_ptr<CIsoTextureMap> EnsureIsoTextureMap(int layerSize, int maxLayers);
// Uninstalls and releases the process's map (application exit, with the
// context current).
void ReleaseIsoTextureMap();
// Enters the surface and rolling iso modes into the process's mode table
// when it is empty; the application calls it at start-up, before the
// settings that hold the per-mode limits are read.
void RegisterIsoModes();
// The 128-colour start ramp: entry 0 clear, then full-saturation hues from
// green (120 degrees) to red (0 degrees).
std::vector<std::array<float, 4>> DefaultIsoRamp();
