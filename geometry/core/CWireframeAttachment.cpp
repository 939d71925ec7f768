/*
 * Deletes and copies the held wireframe through function pointers captured at construction, and
 * keeps the process-wide polyline builder.
 */
#include "geometry/core/CWireframeAttachment.h"

#include <atomic>

namespace {
std::atomic<PolylineWireframeBuilder> g_polylineWireframe{nullptr};
} // namespace

CWireframeAttachment::~CWireframeAttachment()
{
    if (m_pWireframe)
        m_pfnDelete(m_pWireframe);
}

CAttachment* CWireframeAttachment::Clone() const
{
    return new CWireframeAttachment(m_pWireframe ? m_pfnCopy(*m_pWireframe) : nullptr, m_pfnDelete, m_pfnCopy);
}

void SetPolylineWireframeBuilder(PolylineWireframeBuilder builder) { g_polylineWireframe.store(builder); }

CWireframeAttachment* BuildPolylineWireframe(const CVertex* points, int count)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // installs a builder.
    const PolylineWireframeBuilder build = g_polylineWireframe.load();
    return build ? build(points, count) : nullptr;
}
