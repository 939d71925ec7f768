#pragma once
// Morph keys of a triangle mesh: complete copies of its corner positions and
// normals, each tagged with a key value, and the current value the draw path
// blends them at. The vertex shader mixes the two keys around the current
// value on the GPU, so an animation only changes one number per frame.
//
// Derived display data: cloned with the mesh (without GPU buffers, which the
// clone creates at its first draw) and never stored.

#include "geometry/core/CAttachment.h"
#include "render/CGLDeletable.h"

#include <array>
#include <memory>
#include <vector>

class CGeo;
class CTrirep;

// One corner of a key, laid out as the shader's storage block reads it
// (two vec4 under std140: 32 bytes).
struct SMorphVertex {
    std::array<float, 4> position; // x, y, z, 1
    std::array<float, 4> normal;   // x, y, z, 0
};
static_assert(sizeof(SMorphVertex) == 32);

struct SMorphKey {
    SMorphKey() = default;
    // A copy of the records and the value; the buffer is made again on use.
    SMorphKey(const SMorphKey& other) : records(other.records), value(other.value) {}
    SMorphKey& operator=(const SMorphKey&) = delete;
    SMorphKey(SMorphKey&&) = default;

    std::vector<SMorphVertex> records;
    std::unique_ptr<CGLBuffer> buffer; // the GPU copy; null until first drawn
    double value = 0.0;
};

class CMorphAttachment final : public CAttachment {
public:
    CMorphAttachment() = default;
    ~CMorphAttachment() override;

    bool IsCopyable() const override { return true; }
    CAttachment* Clone() const override;

    // Appends a key from the mesh's corners (three per kept triangle, in the
    // order the draw buffers hold them) and returns its index.
    int AddKey(const CTrirep& mesh, double value);

    const std::vector<SMorphKey>& Keys() const { return m_keys; }
    std::vector<SMorphKey>& Keys() { return m_keys; }
    double CurrentValue() const { return m_current; }
    void SetCurrentValue(double value) { m_current = value; }

    // The pair of keys to blend at the current value and the position
    // between them (0 at the first, 1 at the second): the first neighbouring
    // pair whose upper key lies above the value, else the last pair. False
    // with fewer than two keys.
    bool BlendPair(int& first, float& position) const;

private:
    std::vector<SMorphKey> m_keys;
    double m_current = 0.0;
};

// The entity's first morph attachment, or null.
CMorphAttachment* FindMorphAttachment(const CGeo& geo);
// The existing morph attachment, or a new empty one put at the front.
CMorphAttachment* GetOrCreateMorphAttachment(CGeo& geo);
