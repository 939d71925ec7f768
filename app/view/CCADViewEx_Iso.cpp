// Iso colours of the displayed surfaces: the values of the current mode are
// computed by idle work, one surface per task with a repaint after each, so
// a frame never computes and never lets the event loop run inside it.

#include "app/view/CCADViewEx.h"

#include "app/view/IsoRamp.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "geometry/core/CGeo.h"
#include "geometry/surfaces/CSurface.h"
#include "render/CIsoTextureMap.h"

namespace {

// The first displayed surface still lacking the values of the mode.
CSurface* NextSurfaceWithoutValues(CGeo& shown, int mode)
{
    const CGeo* found = shown.FindIf([mode](const CGeo* e) {
        const auto* surface = dynamic_cast<const CSurface*>(e);
        return surface && surface->CanShowIsoValues(mode);
    });
    return const_cast<CSurface*>(dynamic_cast<const CSurface*>(found));
}

} // namespace

void CCADViewEx::UpdateIsoColors()
{
    const int mode = GetIsoColorSettings().isoMode;
    if (mode == 0 || !(m_displayFlags & DISPLAY_ISOLINES) || m_isoTaskQueued)
        return;
    CGeo* shown = GetDisplayedGeometry();
    if (!shown || !NextSurfaceWithoutValues(*shown, mode))
        return;
    if (!m_isoBatchRunning) {
        // A new round of values: the range seen starts afresh.
        m_isoBatchRunning = true;
        if (const auto map = GetIsoTextureMapInstance())
            map->ResetValueRange();
    }
    m_isoTaskQueued = true;
    RunOnUIThread([this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired())
            return; // the view went before its turn came
        m_isoTaskQueued = false;
        ComputeNextIsoValues();
    });
}

bool CCADViewEx::ComputeNextIsoValues()
{
    const int mode = GetIsoColorSettings().isoMode;
    CGeo* shown = GetDisplayedGeometry();
    if (mode == 0 || !(m_displayFlags & DISPLAY_ISOLINES) || !shown) {
        m_isoBatchRunning = false;
        return false;
    }
    CSurface* surface = NextSurfaceWithoutValues(*shown, mode);
    if (surface)
        surface->ComputeIsoValues(mode);
    if (!NextSurfaceWithoutValues(*shown, mode)) {
        m_isoBatchRunning = false;
        ApplyIsoRamp();
    }
    // The next frame shows the new values and asks for the next surface.
    Invalidate();
    return surface != nullptr;
}

void CCADViewEx::ApplyIsoRamp()
{
    const auto map = GetIsoTextureMapInstance();
    if (!map)
        return;
    SIsoRamp ramp = BuildIsoColorTable(GetIsoColorSettings());
    map->SetRamp(std::move(ramp.colors), ramp.linear);
}
