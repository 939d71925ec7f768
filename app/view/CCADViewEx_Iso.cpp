// Iso colours of the displayed surfaces: the values of the current mode are
// computed by idle work, one surface per task with a repaint after each, so
// a frame never computes and never lets the event loop run inside it.

#include "app/view/CCADViewEx.h"

#include "app/view/IsoRamp.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "geometry/core/CGeo.h"
#include "geometry/surfaces/CSurface.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "platform/gfx2d/CFont2D.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/CSolidBrush.h"
#include "render/CGLRenderContext.h"
#include "render/CIsoTextureMap.h"
#include "render/IsoColors.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The first displayed surface still lacking the values of the mode, leaving
// out those known to get none.
CSurface* NextSurfaceWithoutValues(CGeo& shown, int mode, const std::vector<uint64_t>& skipped)
{
    const CGeo* found = shown.FindIf([mode, &skipped](const CGeo* e) {
        const auto* surface = dynamic_cast<const CSurface*>(e);
        return surface && surface->CanShowIsoValues(mode) &&
               std::find(skipped.begin(), skipped.end(), surface->GetUID()) == skipped.end();
    });
    return const_cast<CSurface*>(dynamic_cast<const CSurface*>(found));
}

// The plan's bodies are rebuilt by the worker: while they are walked or
// coloured the plan lock is held (it is recursive, a frame may hold it).
std::unique_ptr<CPlanLockGuard> LockPlanOf(CCADDocEx* document, int mode)
{
    if (document && (mode == VIEWMODE_PLAN || mode == VIEWMODE_TOOLS || mode == VIEWMODE_ROLLERS))
        return std::make_unique<CPlanLockGuard>(*document);
    return nullptr;
}

} // namespace

bool CCADViewEx::ComputeIsoValuesOf(CSurface& surface, int mode)
{
    surface.ComputeIsoValues(mode);
    return !surface.CanShowIsoValues(mode);
}

void CCADViewEx::UpdateIsoColors()
{
    const int mode = GetIsoColorSettings().isoMode;
    if (mode == 0 || !(m_displayFlags & DISPLAY_ISOLINES) || m_isoTaskQueued)
        return;
    if (mode != m_isoSkipMode) {
        m_isoSkipped.clear();
        m_isoSkipMode = mode;
    }
    const auto planLock = LockPlanOf(m_document, m_viewMode.mode);
    CGeo* shown = GetDisplayedGeometry();
    if (!shown || !NextSurfaceWithoutValues(*shown, mode, m_isoSkipped))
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
    const auto planLock = LockPlanOf(m_document, m_viewMode.mode);
    CGeo* shown = GetDisplayedGeometry();
    if (mode == 0 || !(m_displayFlags & DISPLAY_ISOLINES) || !shown) {
        m_isoBatchRunning = false;
        return false;
    }
    if (mode != m_isoSkipMode) {
        m_isoSkipped.clear();
        m_isoSkipMode = mode;
    }
    CSurface* surface = NextSurfaceWithoutValues(*shown, mode, m_isoSkipped);
    if (surface && !ComputeIsoValuesOf(*surface, mode))
        m_isoSkipped.push_back(surface->GetUID());
    if (!NextSurfaceWithoutValues(*shown, mode, m_isoSkipped)) {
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

void CCADViewEx::DrawIsoLegend(CGraphics2D& g, const SInterface& surface)
{
    const IsoColorSettings& settings = GetIsoColorSettings();
    const auto map = GetIsoTextureMapInstance();
    if (!(m_displayFlags & DISPLAY_ISOLINES) || settings.isoMode == 0 || !map || map->Ramp().size() < 3)
        return;
    const auto [W, H] = m_host.ClientSize();
    const double w = surface.width, h = surface.height;
    const bool horizontal = settings.placement == 2 || settings.placement == 3;
    const double t = 0.025 * (horizontal ? H : W);
    const double m = 0.04 * W;
    const double L = 0.5 * (horizontal ? W : H);
    double x0, x1, y0, y1;
    switch (settings.placement) {
    case 0: x0 = t; x1 = 2 * t; y0 = 0.08 * W; y1 = y0 + L; break;
    case 1: x1 = w - m; x0 = x1 - t; y0 = h / 2 - L / 2; y1 = h / 2 + L / 2; break;
    case 2: x0 = w / 2 - L / 2; x1 = w / 2 + L / 2; y1 = h - m; y0 = y1 - t; break;
    default: x0 = w / 2 - L / 2; x1 = w / 2 + L / 2; y0 = m; y1 = m + t; break;
    }
    CFont2D font;
    font.family = "Arial";
    font.size = 11.0f;
    const CSolidBrush black{0xFF000000u};
    std::string title;
    const IsoModeTable& modes = GetIsoModeTable();
    if (const auto it = modes.find(settings.isoMode); it == modes.end())
        title = "NN";
    else if (it->second.nameId != 0)
        title = LoadIsoModeName(it->second);
    if (!m_isoValuesInRange && !m_isoBatchRunning && !m_isoTaskQueued) {
        // Nothing shown took a colour: a bar with values would claim
        // otherwise. The mode's name says what was looked for.
        const std::string none = "No value in the colour range";
        if (horizontal)
            g.DrawString(title + " - " + none, font, black, SPointF{float(x0 - 3), float(y0 - 24)});
        else {
            g.DrawString(none, font, black, SPointF{float(x0 - 3), float(y0 - 24 - t)});
            g.DrawString(title, font, black, SPointF{float(x0 - 3), float(y0 - 48 - t)});
        }
        return;
    }
    const auto& ramp = map->Ramp();
    const auto argb = [](const std::array<float, 4>& c) {
        const auto ch = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        return MakeARGB(ch(c[3]), ch(c[0]), ch(c[1]), ch(c[2]));
    };
    // The ramp between the two out-of-range entries, from the minimum end
    // (left or bottom) to the maximum end.
    const std::size_t count = ramp.size() - 2;
    const double length = horizontal ? x1 - x0 : y1 - y0;
    const bool steps = settings.gradient == 1;
    CPen2D outline;
    outline.color = 0xFF000000u;
    for (std::size_t i = 0; i < count; ++i) {
        const double a = length * double(i) / double(count), b = length * double(i + 1) / double(count);
        const SRectF cell = horizontal ? SRectF{float(x0 + a), float(y0), float(b - a + (steps ? 0 : 0.5)), float(y1 - y0)}
                                       : SRectF{float(x0), float(y1 - b), float(x1 - x0), float(b - a + (steps ? 0 : 0.5))};
        g.FillRectangle(CSolidBrush{argb(ramp[i + 1])}, cell);
        if (steps)
            g.DrawRectangle(outline, cell);
    }
    g.DrawRectangle(outline, SRectF{float(x0), float(y0), float(x1 - x0), float(y1 - y0)});
    // Arrow heads beyond the ends in the out-of-range colours.
    const auto arrow = [&](bool atMax, const std::array<float, 4>& colour) {
        std::array<SPointF, 3> tip;
        if (horizontal) {
            const float x = float(atMax ? x1 : x0), d = float(atMax ? t : -t);
            tip = {SPointF{x, float(y0)}, SPointF{x + d, float((y0 + y1) / 2)}, SPointF{x, float(y1)}};
        } else {
            const float y = float(atMax ? y0 : y1), d = float(atMax ? -t : t);
            tip = {SPointF{float(x0), y}, SPointF{float((x0 + x1) / 2), y + d}, SPointF{float(x1), y}};
        }
        if (colour[3] > 0)
            g.FillPolygon(CSolidBrush{argb(colour)}, tip);
        g.DrawPolygon(outline, tip);
    };
    arrow(false, ramp.front());
    arrow(true, ramp.back());

    const std::string graduation = steps ? "discrete" : "continuous";
    if (horizontal) {
        g.DrawString(title + " - " + graduation, font, black, SPointF{float(x0 - 3), float(y0 - 24)});
    } else {
        g.DrawString(graduation, font, black, SPointF{float(x0 - 3), float(y0 - 24 - t)});
        g.DrawString(title, font, black, SPointF{float(x0 - 3), float(y0 - 48 - t)});
    }
    const std::vector<std::string> labels = settings.BuildLegend();
    for (std::size_t i = 0; i < labels.size() && labels.size() > 1; ++i) {
        const double f = double(i) / double(labels.size() - 1);
        const SPointF at = horizontal ? SPointF{float(x0 - 6 + f * (x1 - x0)), float(y1 + 6)}
                                      : SPointF{float(x1 + 4), float(y1 - 6 - f * (y1 - y0))};
        g.DrawString(labels[i], font, black, at);
    }
}

void CCADViewEx::NoteIsoValuesInRange()
{
    if (!m_renderContext)
        return;
    const std::array<float, 2> limits = IsoColorLimits(GetIsoColorSettings());
    // Above the upper limit a value shows the last colour or black, unless
    // the settings leave it the geometry's own colour.
    const float top = GetIsoColorSettings().colorLimit == 0 ? limits[1] : std::numeric_limits<float>::infinity();
    const bool inRange = m_renderContext->AnyIsoValueWithin(limits[0], top);
    if (inRange != m_isoValuesInRange) {
        m_isoValuesInRange = inRange;
        Invalidate();
    }
}

bool CCADViewEx::IsToolTipWanted() const
{
    switch (m_viewMode.mode) {
    case VIEWMODE_DIAGRAM: return m_diagram != nullptr;
    case VIEWMODE_DIGITIZE: return m_show2D;
    default:
        return (m_displayFlags & DISPLAY_ISOLINES) && (m_viewMode.caps & CAP_VALUE_TIP) &&
               (m_viewMode.caps & CAP_CAMERA_3D) && Is3DState() && GetIsoColorSettings().isoMode != 0;
    }
}

bool CCADViewEx::UpdateIsoValueTip(unsigned keyFlags, SViewPoint p)
{
    const unsigned held = MK_LEFT | MK_RIGHT | MK_MIDDLE | MK_SHIFT_KEY | MK_CONTROL_KEY;
    const bool wanted = !(keyFlags & held) && m_renderContext && m_viewMode.mode != VIEWMODE_DIAGRAM &&
                        m_viewMode.mode != VIEWMODE_DIGITIZE && IsToolTipWanted();
    if (!wanted) {
        // Only a value tip of ours is taken down; other tips are left alone.
        if (m_isoTipValid)
            m_host.SetTip({});
        m_isoTipValid = false;
        m_isoTipPoint = {-1, -1};
        return false;
    }
    if (!(p == m_isoTipPoint)) {
        m_isoTipPoint = p;
        // The value target of the last frame (empty where no surface lies).
        const SIsoRecord record = m_renderContext->ReadIsoValueAt(p.x, p.y);
        const bool was = m_isoTipValid;
        m_isoTipValid = record.flag > 0.0f;
        if (m_isoTipValid)
            m_host.SetTip(IsoValueTipText(record.value, GetIsoColorSettings().isoMode));
        else if (was)
            m_host.SetTip({});
    }
    return m_isoTipValid;
}

std::string CCADViewEx::IsoValueTipText(double value, int mode)
{
    char number[64];
    std::snprintf(number, sizeof number, "%.1f", value);
    return number + IsoUnitSuffix(mode);
}
