#include "render/CMorphAttachment.h"

#include "geometry/core/CGeo.h"
#include "geometry/mesh/CTrirep.h"
#include "render/CGLDeletable.h"

CMorphAttachment::~CMorphAttachment() = default;

CAttachment* CMorphAttachment::Clone() const
{
    auto* copy = new CMorphAttachment;
    copy->m_keys.reserve(m_keys.size());
    for (const SMorphKey& key : m_keys)
        copy->m_keys.push_back(SMorphKey(key));
    copy->m_current = m_current;
    return copy;
}

int CMorphAttachment::AddKey(const CTrirep& mesh, double value)
{
    SMorphKey key;
    key.value = value;
    auto at = [](const auto& v, int i) {
        return i >= 0 && static_cast<size_t>(i) < v.size() ? &v[static_cast<size_t>(i)] : nullptr;
    };
    // Only kept triangles: the draw buffers skip the others, and the shader
    // finds a corner's key record by the corner's place in those buffers.
    for (const CTripel& t : mesh.triangles) {
        if (!t.kept)
            continue;
        for (int c = 0; c < 3; ++c) {
            const CVertex* p = at(mesh.vertices, t.vertexIndex[static_cast<size_t>(c)]);
            const CVektor* n = at(mesh.normals, t.normalIndex[static_cast<size_t>(c)]);
            const CVertex pp = p ? *p : CVertex();
            const CVektor nn = n ? *n : CVektor();
            key.records.push_back({{float(pp.x), float(pp.y), float(pp.z), 1.f}, {float(nn.x), float(nn.y), float(nn.z), 0.f}});
        }
    }
    m_keys.push_back(std::move(key));
    return static_cast<int>(m_keys.size()) - 1;
}

bool CMorphAttachment::BlendPair(int& first, float& position) const
{
    const int n = static_cast<int>(m_keys.size());
    if (n < 2)
        return false;
    int k = 0;
    while (k < n - 2 && !(m_current < m_keys[static_cast<size_t>(k + 1)].value))
        ++k;
    const double a = m_keys[static_cast<size_t>(k)].value;
    const double b = m_keys[static_cast<size_t>(k + 1)].value;
    first = k;
    // Equal key values would divide by zero: the later key shows.
    // Below the first key the first one shows: the shader reads a negative
    // position as "no morph" and would draw the mesh's own vertices.
    const double f = b != a ? (m_current - a) / (b - a) : 1.0;
    position = static_cast<float>(f > 0.0 ? f : 0.0);
    return true;
}

CMorphAttachment* FindMorphAttachment(const CGeo& geo)
{
    return geo.GetAttachment<CMorphAttachment>();
}

CMorphAttachment* GetOrCreateMorphAttachment(CGeo& geo)
{
    return geo.GetOrCreateAttachment<CMorphAttachment>();
}
