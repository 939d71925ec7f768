// The tool-segment page (mode 4): the roll segments of the selected pass in
// 3D, as the current view setup shows them, with the pass's groove section
// marked, the view-setup menu, and the 2D pass and tool drawings of the plan
// and tool pages.

#include "app/view/CCADViewEx.h"
#include "app/view/IViewPaneHook.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "drawing/dimension/CBem.h"
#include "drawing/templates/CSchablone.h"
#include "geometry/core/CGeoProxy.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/gfx2d/CFont2D.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CSolidBrush.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"

#include <algorithm>

namespace {

// Tool steel grey, a direct colour (red in the low byte).
constexpr uint32_t kToolColor = 0xB4B4B4;
// Body flags of the groove halves on the roll.
constexpr int kGrooveLower = 0x2 | 0x4;
constexpr int kGrooveUpper = 0x2 | 0x8;
constexpr int kSecondSide = 0x100;
// At most this many view setups are offered in the menu.
constexpr int kViewSetupMenuSize = 15;
// A groove body runs through three stations: with fewer the page has no tools.
constexpr int kMinToolStations = 3;
// The template kind of a product's side view with its dimensions.
constexpr int kProductSideView = 7;

// The halves of the tool a view setup shows: its tool symmetry names the
// quarters (1, 2 upper, 4, 8 lower).
bool ShowsLowerHalf(const kest::SViewSetup& setup)
{
    return (setup.toolSymmetry & 0x0C) != 0;
}

bool ShowsUpperHalf(const kest::SViewSetup& setup)
{
    return (setup.toolSymmetry & 0x03) != 0;
}

} // namespace

int CCADViewEx::TemplateKindForView(int mode, uint32_t drawing2DFlags, int planView2D, int toolView2D)
{
    const int v = mode == VIEWMODE_PLAN ? planView2D : mode == VIEWMODE_TOOLS ? toolView2D : 0;
    const bool flat = (drawing2DFlags & 0x10) != 0;
    switch (v) {
    case 1: return 6;
    case 2: return 7;
    case 3: return 8;
    case 4: return flat ? 11 : 9;
    case 5: return flat ? 12 : 10;
    case 6: return 13;
    case 7: return 14;
    default: return 0;
    }
}

int CCADViewEx::ToolProxyFlags()
{
    const kest::SViewSetup& setup = GetViewSetups().GetCurrent();
    int flags = ShowsLowerHalf(setup) ? kGrooveLower : 0x2;
    // The second groove placement when the setup puts the second contour
    // at the same position.
    if (setup.icSamePos)
        flags |= kSecondSide;
    if (ShowsUpperHalf(setup))
        flags |= 0x8;
    return flags;
}

CGeo* CCADViewEx::GetToolSegments() const
{
    // Called with the plan lock held (GetDisplayedGeometry takes it).
    const CKaliberplan* plan = m_document ? m_document->GetPlan() : nullptr;
    if (!plan || !plan->HasProducts()) {
        m_toolSegments.reset();
        return nullptr;
    }
    auto [product, position] = plan->FindSelectedPosition();
    if (product < 1 || product > plan->lastProduct)
        product = plan->lastProduct; // the finished product's tools without a selected pass
    // The worker makes a new body group whenever products change: its UID
    // tells the segments built before from stale ones.
    const UID generation = plan->productBodies ? plan->productBodies->GetUID() : 0;
    kest::SViewSetup& setup = GetViewSetups().GetCurrent();
    const int halves = (ShowsLowerHalf(setup) ? 1 : 0) | (ShowsUpperHalf(setup) ? 2 : 0);
    const SToolSegmentsKey key{plan, generation, product, halves};
    if (m_toolSegments && key == m_toolSegmentsKey)
        return m_toolSegments.get();
    m_toolSegmentsKey = key;
    m_toolSegments = std::make_unique<CGroupArray>("Tool segments");
    CWalzprodukt* rolled = plan->GetProduct(product);
    if (!rolled)
        return m_toolSegments.get();
    for (int flags : {kGrooveLower, kGrooveUpper}) {
        if ((flags == kGrooveLower && !(halves & 1)) || (flags == kGrooveUpper && !(halves & 2)))
            continue;
        // Built once and kept by the product; the view shows a copy placed
        // where the groove's section planes are placed.
        CSurface* body = rolled->GetOrBuildBody(flags);
        if (!body)
            continue;
        std::unique_ptr<CGeo> segment(body->Clone());
        if (!segment)
            continue;
        segment->Transform(rolled->GetPlacementTransform(flags));
        segment->SetColor(kToolColor);
        segment->SetIdentIndex(product);
        m_toolSegments->Add(segment.release());
    }
    return m_toolSegments.get();
}

CGeoProxy* CCADViewEx::GetToolPassProxy() const
{
    CKaliberplan* plan = m_document->GetPlan();
    if (!plan)
        return nullptr;
    const auto [p, q] = plan->FindSelectedPosition();
    if (p < 1 || p >= plan->GetProductCount() || q < 0)
        return nullptr; // the billet has no groove
    CWalzposition* position = plan->GetPosition(p, q);
    return position ? position->GetSurfaceProxy(ToolProxyFlags()) : nullptr;
}

void CCADViewEx::ShowViewSetupMenu(SViewPoint p)
{
    // The view setups by name, the current one checked; the choice becomes
    // the current setup.
    CConfigStorage<kest::SViewSetup>& setups = GetViewSetups();
    std::vector<SViewMenuItem> items;
    const int current = setups.IsEmpty() ? -1 : setups.GetCurrentIndex();
    const int count = std::min(static_cast<int>(setups.GetCount()), kViewSetupMenuSize);
    for (int i = 0; i < count; ++i)
        items.push_back({CMD_VIEW_SETUP_FIRST + i, setups[static_cast<size_t>(i)].name, i == current, {}});
    const int chosen = m_host.PopupMenu(items, p.x, p.y);
    if (chosen != 0)
        OnCommand(chosen);
}

bool CCADViewEx::ChooseViewSetup(int id)
{
    CConfigStorage<kest::SViewSetup>& setups = GetViewSetups();
    const int index = id - CMD_VIEW_SETUP_FIRST;
    if (index < 0 || index >= kViewSetupMenuSize || index >= static_cast<int>(setups.GetCount()))
        return false;
    if (setups.SetCurrent(index)) {
        if (IViewPaneHook* hook = GetViewPaneHook())
            hook->RefreshToolbarDropDowns(33185);
        Invalidate();
    }
    return true;
}

void CCADViewEx::DrawViewSetupName(CGraphics2D& g, const SInterface& surface)
{
    if (m_viewMode.mode != VIEWMODE_TOOLS || m_show2D)
        return;
    const std::string name = GetViewSetups().GetCurrent().name;
    if (name.empty())
        return;
    CFont2D font;
    font.family = "Arial";
    font.size = 11.0f;
    const ARGB color = ContrastColor(OverlayColor(surface, CT_BACKGROUND));
    // At 86 % of the width, moved left as far as a long name needs to stay
    // whole in the window.
    const float width = g.MeasureString(name, font).w;
    const float x = std::max(0.0f, std::min(float(0.86 * surface.width), float(surface.width) - width - 4.0f));
    g.DrawString(name, font, CSolidBrush{color}, SPointF{x, 5.0f});
}

std::string CCADViewEx::ToolPageNotice() const
{
    if (m_viewMode.mode != VIEWMODE_TOOLS || m_show2D || !m_document)
        return {};
    CPlanLockGuard lock(*m_document);
    const CKaliberplan* plan = m_document->GetPlan();
    const CWalzprodukt* finished = plan && plan->HasProducts() ? plan->GetFinishedProduct() : nullptr;
    if (!finished || finished->GetCount() < kMinToolStations)
        return "The tool needs at least three stations of the finished product.";
    // The grooves are cut with the plan's own tool dimensions, which only a
    // project file brings: without them the page stays empty, and says why.
    if (!plan->toolDimensions)
        return "The tool needs tool dimensions of the plan's own; this plan has none.";
    return {};
}

void CCADViewEx::DrawToolPageNotice(CGraphics2D& g, const SInterface& surface)
{
    const std::string notice = ToolPageNotice();
    if (notice.empty())
        return;
    CFont2D font;
    font.family = "Arial";
    font.size = 12.0f;
    const ARGB color = ContrastColor(OverlayColor(surface, CT_BACKGROUND));
    SStringFormat centred;
    centred.align = ETextAlign::Center;
    centred.lineAlign = ETextAlign::Center;
    g.DrawString(notice, font, CSolidBrush{color}, SPointF{surface.width / 2.0f, surface.height / 2.0f}, centred);
}

void CCADViewEx::DropToolTemplates()
{
    if (!m_document)
        return;
    CPlanLockGuard lock(*m_document);
    if (const CKaliberplan* plan = m_document->GetPlan())
        plan->ForEachProduct([](CWalzprodukt* product) {
            if (product)
                product->DropTemplateSlots(0x4 | 0x8);
        });
}

CSchablone* CCADViewEx::GetShownTemplate2D()
{
    if (m_viewMode.mode == VIEWMODE_ROLLERS)
        return m_document->GetProductTemplate(GetShownProduct(), kProductSideView);
    return m_document->GetCurrentProductTemplate(
        TemplateKindForView(m_viewMode.mode, m_drawing2DFlags, m_planView2D, m_toolView2D));
}

bool CCADViewEx::Template2DExtent(double& xmin, double& xmax, double& ymin, double& ymax)
{
    if (!m_document)
        return false;
    CPlanLockGuard lock(*m_document);
    const CSchablone* drawing = GetShownTemplate2D();
    if (!drawing)
        return false;
    const BoundingBox2D box = drawing->GetBoundingBox(true);
    if (box.IsEmpty())
        return false;
    xmin = box.xmin;
    xmax = box.xmax;
    ymin = box.ymin;
    ymax = box.ymax;
    return true;
}

void CCADViewEx::DrawTemplate2D(const SInterface& surface)
{
    m_overlayTransparent = false;
    CGraphics2D g(m_overlay);
    const float left = float(surface.marginLeft), top = float(surface.marginTop);
    g.FillRectangle(CSolidBrush{0xFFFFFFFFu},
                    SRectF{left, top, float(m_overlay.GetWidth() - surface.marginLeft - surface.marginRight),
                           float(m_overlay.GetHeight() - surface.marginTop - surface.marginBottom)});
    if (!m_document)
        return;
    // The drawing is the product's cached one: the plan lock is held while
    // it is drawn, so that the worker cannot drop it meanwhile.
    CPlanLockGuard lock(*m_document);
    CSchablone* drawing = GetShownTemplate2D();
    if (!drawing)
        return;
    drawing->SetVisibleParts(static_cast<int>(m_drawing2DFlags & 0x0F));
    DrawColdWarmBadge(g, surface, drawing->cold);

    DRAW_DESC desc;
    desc.pass = 2;
    desc.mode = DRAW_MODE_2D;
    desc.colorSetup = static_cast<unsigned>(
        lumo::GetColorSetupIdFor(surface.UsesPrinterColors() ? lumo::CColorSetup::USED_FOR_PRINTER : lumo::CColorSetup::USED_FOR_SCREEN));
    desc.graphics = &g;
    g.Save();
    g.TranslateTransform(float(m_offset2D.x), float(m_offset2D.y));
    g.ScaleTransform(float(m_scale2D), float(m_scale2D));
    if (drawing->geometry)
        Draw(drawing->geometry.get(), &desc);
    for (const auto& annotation : drawing->annotations) {
        if (!annotation || !annotation->visible)
            continue;
        for (const auto& item : annotation->items)
            if (item)
                DrawBem(item.get(), &desc);
    }
    g.Restore();
}
