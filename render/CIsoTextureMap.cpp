/*
 * Keeps square layers of float values in memory, hands out their 32 x 32 cells as numbered slots
 * and mirrors the layers to a GL array texture. A caller takes a slot and stores a patch in it,
 * which marks the layer dirty; UploadDirty later sends each dirty layer whole. When no slot is
 * free the map grows by one layer, up to its limit. Members ending in Locked, and Resize, need the
 * mutex held, while AllocateLayer, ReleaseLayers and StorePatch take it themselves.
 * EnsureIsoTextureMap publishes the shared map to the mesh code as a set of functions.
 */
#include <epoxy/gl.h>

#include "render/CIsoTextureMap.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "geometry/mesh/IsoTextureMap.h"
#include "platform/gl/IGLContextBinder.h"
#include "render/CGLDeletable.h"

#include <fmt/format.h>

#include <cfloat>
#include <cmath>

namespace {

std::shared_ptr<CIsoTextureMap>& Instance()
{
    // The pointer object is never deleted, so no static destructor ends it at exit, and code still
    // running then finds a valid pointer, possibly an empty one.
    static auto* instance = new std::shared_ptr<CIsoTextureMap>;
    return *instance;
}

// Saturation and value are fixed at 1, so in each 60 degree sector one channel is 1 and another
// follows x. Hue 60 gives h = 1 and x = 1, so red and green are both 1: yellow.
std::array<float, 4> HsvToRgba(double hueDegrees)
{
    const double h = std::fmod(hueDegrees, 360.0) / 60.0;
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    double r = 0, g = 0, b = 0;
    if (h < 1)
        r = 1, g = x;
    else if (h < 2)
        r = x, g = 1;
    else if (h < 3)
        g = 1, b = x;
    else if (h < 4)
        g = x, b = 1;
    else if (h < 5)
        r = x, b = 1;
    else
        r = 1, b = x;
    return {float(r), float(g), float(b), 1.f};
}

// Only widens lo and hi, so callers start them at FLT_MAX and -FLT_MAX; a patch with nothing but
// NaN leaves them there.
void ValueRange(const CIsoTextureLayer& patch, float& lo, float& hi)
{
    for (float v : patch.Values())
        if (!std::isnan(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
}

} // namespace

// The layer size is rounded down to whole cells: 1000 becomes 992, which is 31 cells a side.
CIsoTextureMap::CIsoTextureMap(int valueUnit, int rampUnit, int layerSize, int maxLayers)
    : m_valueUnit(valueUnit), m_rampUnit(rampUnit), m_layerSize(layerSize / kPatchTexels * kPatchTexels),
      m_maxLayers(std::max(1, maxLayers)), m_min(FLT_MAX), m_max(-FLT_MAX)
{
    const int cells = CellsPerSide();
    m_pool.Resize(int64_t{cells} * cells);
    m_layers.emplace_back(m_layerSize, m_layerSize);
    // Without a current context both texture names stay 0; slots and the layers in memory still
    // work, and UploadDirty returns at once.
    if (IsGLContextCurrentOnThisThread()) {
        glGenTextures(1, &m_valueTexture);
        glGenTextures(1, &m_rampTexture);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m_valueUnit));
        glBindTexture(GL_TEXTURE_2D_ARRAY, m_valueTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R32F, m_layerSize, m_layerSize, 1, 0, GL_RED, GL_FLOAT, nullptr);
        // Neighbouring cells can belong to unrelated patches, so linear filtering would mix their
        // values at the borders.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m_rampUnit));
        glBindTexture(GL_TEXTURE_1D, m_rampTexture);
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 256, 0, GL_RGBA, GL_FLOAT, nullptr);
        // The default minifying filter reads mipmaps, and with only level 0 present the texture
        // would be incomplete.
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glActiveTexture(GL_TEXTURE0);
    }
    // Slot 0 means "none" to the meshes, so it is never handed out.
    if (m_pool.GetTotal() > 0)
        m_pool.Allocate();
}

CIsoTextureMap::~CIsoTextureMap()
{
    for (unsigned name : {m_valueTexture, m_rampTexture}) {
        if (name == 0)
            continue;
        if (IsGLContextCurrentOnThisThread())
            glDeleteTextures(1, &name);
        else
            QueueGLDeletion(name, GL_TEXTURE);
    }
}

int CIsoTextureMap::TakeSlotLocked()
{
    try {
        return static_cast<int>(m_pool.Allocate());
    } catch (const std::exception&) {
        // Growing leaves slots already handed out where they are, because slots are numbered layer
        // after layer.
        Resize(LayerCount() + 1);
        return static_cast<int>(m_pool.Allocate()); // throws when the map could not grow
    }
}

int CIsoTextureMap::AllocateLayer()
{
    std::lock_guard lock(m_mutex);
    return TakeSlotLocked();
}

void CIsoTextureMap::ReleaseLayers(const std::vector<int>& slots)
{
    if (slots.empty())
        return;
    std::lock_guard lock(m_mutex);
    // Only the slot is given back: its old texels stay until the next store, and the value range
    // does not shrink.
    for (int slot : slots)
        if (slot > 0)
            m_pool.Release(slot);
    m_pool.Defragment();
}

// Slots run along a row, then down the rows, then on to the next layer. With 1024 texels a side
// there are 32 cells a side and 1024 a layer, so slot 1057 lies in layer 1 at x = 32, y = 32.
void CIsoTextureMap::SlotPlace(int slot, int& layer, int& x, int& y) const
{
    const int cells = CellsPerSide();
    const int perLayer = cells * cells;
    layer = perLayer > 0 ? slot / perLayer : 0;
    x = cells > 0 ? (slot % cells) * kPatchTexels : 0;
    y = cells > 0 ? ((slot / cells) % cells) * kPatchTexels : 0;
}

void CIsoTextureMap::StorePatch(int slot, const CIsoTextureLayer& patch)
{
    // The range is found before the lock, which the OpenMP threads share.
    float lo = FLT_MAX, hi = -FLT_MAX;
    ValueRange(patch, lo, hi);
    std::lock_guard lock(m_mutex);
    StoreLocked(slot, patch, lo, hi);
}

void CIsoTextureMap::StorePatchLocked(int slot, const CIsoTextureLayer& patch)
{
    float lo = FLT_MAX, hi = -FLT_MAX;
    ValueRange(patch, lo, hi);
    StoreLocked(slot, patch, lo, hi);
}

void CIsoTextureMap::StoreLocked(int slot, const CIsoTextureLayer& patch, float lo, float hi)
{
    int layer = 0, x = 0, y = 0;
    SlotPlace(slot, layer, x, y);
    // A refused slot must leave the value range alone too, so this check comes before any change.
    if (slot < 0 || layer >= LayerCount())
        return;
    m_layers[static_cast<size_t>(layer)].CopyPatch(x, y, patch);
    m_min = std::min(m_min, lo);
    m_max = std::max(m_max, hi);
    m_dirtyLayers.insert(layer);
}

void CIsoTextureMap::Resize(int layers)
{
    const int cells = CellsPerSide();
    WriteDebugOutput(fmt::format("Resizing texture pool to {} layers/{} patches.", layers,
                                 int64_t{cells} * cells * layers));
    // Returning without a change is what makes the second Allocate in TakeSlotLocked fail at the
    // limit.
    if (layers > m_maxLayers || layers < 1)
        return;
    m_layers.resize(static_cast<size_t>(layers));
    // Layers just added have no width yet and get their zeros here.
    for (CIsoTextureLayer& l : m_layers)
        l.Resize(m_layerSize, m_layerSize);
    // A new layer count makes UploadDirty allocate new storage, which drops the texels on the GPU,
    // so every layer has to be sent again.
    for (int i = 0; i < layers; ++i)
        m_dirtyLayers.insert(i);
    m_pool.Resize(int64_t{cells} * cells * layers);
    m_pool.Defragment();
}

int CIsoTextureMap::FreeSlots() const
{
    return static_cast<int>(m_pool.GetFreeCount());
}

void CIsoTextureMap::ResetValueRange()
{
    std::lock_guard lock(m_mutex);
    // The inverted range lets the first stored value set both ends; until then the minimum is
    // greater than the maximum.
    m_min = FLT_MAX;
    m_max = -FLT_MAX;
}

void CIsoTextureMap::SetRamp(std::vector<std::array<float, 4>> ramp, bool linear)
{
    m_ramp = std::move(ramp);
    m_rampLinear = linear;
    m_rampDirty = true;
}

void CIsoTextureMap::UploadDirty()
{
    if (m_valueTexture == 0 || !IsGLContextCurrentOnThisThread())
        return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m_valueUnit));
    glBindTexture(GL_TEXTURE_2D_ARRAY, m_valueTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The depth is read back from GL, so a Resize made on a thread without a context takes effect
    // at the next upload.
    GLint depth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH, &depth);
    if (depth != LayerCount())
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R32F, m_layerSize, m_layerSize, LayerCount(), 0, GL_RED, GL_FLOAT,
                     nullptr);
    // After a shrink the set can still hold indices of layers that are gone.
    for (int layer : m_dirtyLayers)
        if (layer >= 0 && layer < LayerCount())
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, m_layerSize, m_layerSize, 1, GL_RED, GL_FLOAT,
                            m_layers[static_cast<size_t>(layer)].Values().data());
    m_dirtyLayers.clear();

    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m_rampUnit));
    glBindTexture(GL_TEXTURE_1D, m_rampTexture);
    // An empty ramp leaves the texture's colours and filter as they were.
    if (m_rampDirty && !m_ramp.empty()) {
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, static_cast<GLsizei>(m_ramp.size()), 0, GL_RGBA, GL_FLOAT,
                     m_ramp.data());
        const GLint filter = m_rampLinear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, filter);
    }
    m_rampDirty = false;
    glActiveTexture(GL_TEXTURE0);
}

void RegisterIsoModes()
{
    if (GetIsoModeTable().empty())
        MergeIsoModeTables(GetIsoModeTable());
}

// The 127 hues have 126 steps between them: entry 1 is 120 degrees, entry 64 is 120 - 63 * 120 /
// 126 = 60, and entry 127 is 0.
std::vector<std::array<float, 4>> DefaultIsoRamp()
{
    std::vector<std::array<float, 4>> ramp(128);
    ramp[0] = {0.f, 0.f, 0.f, 0.f};
    for (int i = 1; i < 128; ++i)
        ramp[static_cast<size_t>(i)] = HsvToRgba(120.0 - (i - 1) * 120.0 / 126.0);
    return ramp;
}

std::shared_ptr<CIsoTextureMap> GetIsoTextureMapInstance()
{
    return Instance();
}

std::shared_ptr<CIsoTextureMap> EnsureIsoTextureMap(int layerSize, int maxLayers)
{
    // Both arguments count only when a map is created; an existing map keeps its own sizes.
    if (Instance())
        return Instance();
    auto map = std::make_shared<CIsoTextureMap>(2, 3, layerSize, maxLayers);
    map->SetRamp(DefaultIsoRamp(), true);
    Instance() = map;

    // The mesh layer reaches the map through plain functions; they find it
    // through the instance, so a map released at exit is never touched.
    SIsoTextureMapServices services;
    services.lock = []() -> std::mutex& { return Instance()->Mutex(); };
    services.allocateLayer = [] {
        // The mesh layer holds the mutex already.
        return Instance()->AllocateLayerLocked();
    };
    // Reads 32 * 32 = 1024 floats from tile, row by row, and expects the mutex to be held.
    services.storePatch = [](int slot, const float* tile) {
        CIsoTextureLayer patch(CIsoTextureMap::kPatchTexels, CIsoTextureMap::kPatchTexels);
        std::copy(tile, tile + CIsoTextureMap::kPatchTexels * CIsoTextureMap::kPatchTexels, patch.Values().begin());
        Instance()->StorePatchLocked(slot, patch);
    };
    // ReleaseLayers locks the mutex itself, so the caller must not hold it. The copied pointer
    // keeps the map alive during the call.
    services.releaseLayers = [](const std::vector<int>& slots) {
        if (auto m = Instance())
            m->ReleaseLayers(slots);
    };
    services.pageSize = map->LayerSize();
    InstallIsoTextureMap(services);
    return map;
}

void ReleaseIsoTextureMap()
{
    // The services go first because some of them use the instance without a null check. The
    // textures are deleted once the last shared pointer to the map is gone.
    InstallIsoTextureMap(SIsoTextureMapServices{});
    Instance().reset();
}
