/*
 * Keeps converted Bezier surfaces keyed by the address of the surface they came from, with a
 * separate set noting which are meshed. Callers use Find first, Keep on a miss, and MarkMeshed
 * once the mesh exists; one mutex guards both containers.
 */
#include "geometry/surfaces/CSectionStandIns.h"

#include "geometry/surfaces/CBezSurf.h"

CSectionStandIns::CSectionStandIns() = default;
CSectionStandIns::~CSectionStandIns() = default;

CBezSurf* CSectionStandIns::Find(const CSurface* surface) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto it = m_standIns.find(surface);
    return it == m_standIns.end() ? nullptr : static_cast<CBezSurf*>(it->second.get());
}

CBezSurf* CSectionStandIns::Keep(const CSurface* surface, std::unique_ptr<CGeo> standIn)
{
    auto* bezier = dynamic_cast<CBezSurf*>(standIn.get());
    // Keep took ownership, so a rejected object is destroyed on this return.
    if (!bezier)
        return nullptr;
    const std::lock_guard<std::mutex> hold(m_lock);
    m_standIns[surface] = std::move(standIn);
    return bezier;
}

bool CSectionStandIns::IsMeshed(const CBezSurf* standIn) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_meshed.count(standIn) != 0;
}

void CSectionStandIns::MarkMeshed(const CBezSurf* standIn)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_meshed.insert(standIn);
}
