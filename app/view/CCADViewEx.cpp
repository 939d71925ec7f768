#include "app/view/CCADViewEx.h"
#include "app/view/IViewPaneHook.h"

#include "app/document/CCADDocEx.h"
#include "app/document/SRoundedProfile.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/CConfigStorage.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"
#include "render/CAnimation.h"
#include "render/CGLRenderContext.h"
#include "render/CIntroPlayback.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/sheet/C2DTemplateContainer.h"

#include <algorithm>
#include <cmath>
#include <system_error>

CCADViewEx::CCADViewEx(IViewHost& host, CCADDocEx* document)
    : CEventReceiver<CCADViewEx>(CEventManager::GetInstance()), m_host(host), m_document(document)
{
    if (m_document)
        m_document->AddView(this);
}

CCADViewEx::~CCADViewEx()
{
    StopIntro();
    StopPlayingProducts();
    m_diagram.reset();
    RemoveManagedHandlers();
    if (m_document)
        m_document->RemoveView(this);
    // The renderer releases its GL objects through the view's binder, by
    // the anchor canvas when the window is no longer shown.
    m_glBinder.SetOffscreen(true);
    m_renderContext.reset();
}

void CCADViewEx::OnCreate()
{
    AddManagedHandler<CColorSetupChangedEvent>(&CCADViewEx::OnColorSetupChanged);
    AddManagedHandler<CGeoChangedEvent>(&CCADViewEx::OnGeoChanged);
    AddManagedHandler<CGlobalSettingChangedEvent>(&CCADViewEx::OnGlobalSettingChanged);
    AddManagedHandler<CProjectSettingsChangedEvent>(&CCADViewEx::OnProjectSettingsChanged);

    const GlobalSettings& settings = GetGlobalSettings();
    if (settings.viewMode >= 0) {
        const ViewModeRecord& record = ViewModeRecordOf(settings.viewMode);
        if (IsModeAvailable(record)) {
            m_viewMode = record;
            m_viewMode.caps &= ~CAP_APPLIED;
            if ((record.caps & CAP_CAMERA_3D) && (record.caps & CAP_HAS_2D))
                m_show2D = settings.view2D;
        }
    }
    Invalidate();
}

void CCADViewEx::InitialUpdate()
{
    SetViewMode(m_viewMode);
    if (IViewPaneHook* hook = GetViewPaneHook())
        hook->RefreshToolbarDropDowns(0);
    Invalidate();
}

bool CCADViewEx::IsModeAvailable(const ViewModeRecord&) const
{
    return true;
}

bool CCADViewEx::Is3DState() const
{
    return (m_viewMode.caps & CAP_CAMERA_3D) && !((m_viewMode.caps & CAP_HAS_2D) && m_show2D);
}

bool CCADViewEx::SetViewMode(const ViewModeRecord& record)
{
    if ((m_viewMode.caps & CAP_APPLIED) && record.mode == m_viewMode.mode)
        return false;
    if (record.mode != VIEWMODE_CAD)
        StopIntro(); // the intro shows on the CAD page only
    if (record.mode != VIEWMODE_ROLLERS)
        StopPlayingProducts();
    // Leaving the diagram ends its tool: a target curve being sketched as
    // the right button would end it.
    if (m_viewMode.mode == VIEWMODE_DIAGRAM && record.mode != VIEWMODE_DIAGRAM)
        EndDiagramTool();
    const int previous = m_viewMode.mode;
    m_viewMode = record;
    m_viewMode.caps |= CAP_APPLIED;
    GetGlobalSettings().viewMode = record.mode;
    // The sheet and the sketch page are flat pages: their 2D state is on
    // while they show (the sketch is drawn, zoomed and fitted in 2D only),
    // and the other pages get back the 2D state they had.
    const auto flatPage = [](int mode) { return mode == VIEWMODE_SHEET || mode == VIEWMODE_DIGITIZE; };
    if (flatPage(record.mode) && !flatPage(previous))
        m_show2DBesideSheet = m_show2D;
    if (!(record.caps & CAP_HAS_2D))
        m_show2D = false;
    else if (flatPage(record.mode))
        m_show2D = true;
    else if (flatPage(previous))
        m_show2D = m_show2DBesideSheet;
    UpdatePageBars();
    if (CGeo* geo = GetDisplayedGeometry())
        geo->SetSelected(false);
    // The page shown belongs to what the old mode showed.
    if (IViewPaneHook* hook = GetViewPaneHook(); hook && hook->HasPropertiesPage())
        hook->ClearPropertiesPage();
    if (!(record.caps & CAP_VALUE_TIP) && (m_displayFlags & DISPLAY_ISOLINES) && m_displayFlags != DISPLAY_ISOLINES) {
        m_displayFlags &= ~DISPLAY_ISOLINES;
        Invalidate();
    }
    if (!(record.caps & CAP_TIP_ALWAYS) && !(m_displayFlags & DISPLAY_ISOLINES))
        m_host.SetTip({});
    ResizeToClient();
    return true;
}

void CCADViewEx::UpdatePageBars()
{
    m_host.ShowPageBars(PageToolbarOfMode(m_viewMode.mode), (m_viewMode.caps & CAP_VSCROLL) != 0,
                        (m_viewMode.caps & CAP_HSCROLL) != 0);
    // Only the information page scrolls sideways, and it sets its bar at
    // every paint; any other page takes the bar away.
    if (m_viewMode.mode != VIEWMODE_INFO)
        m_host.SetHorizontalScroll(0, 1, 0);
}

CGeo* CCADViewEx::GetDisplayedGeometry() const
{
    if (!m_document || !Is3DState())
        return nullptr;
    if (m_viewMode.mode == VIEWMODE_CAD)
        return m_introScene ? static_cast<CGeo*>(m_introScene.get()) : m_document->GetGeometry();
    if (m_viewMode.mode == VIEWMODE_PLAN) {
        // The plan's product bodies; a frame holds the plan lock while it
        // draws them, so that the worker cannot replace them meanwhile.
        CPlanLockGuard lock(*m_document);
        const CKaliberplan* plan = m_document->GetPlan();
        return plan ? plan->productBodies.get() : nullptr;
    }
    if (m_viewMode.mode == VIEWMODE_TOOLS) {
        CPlanLockGuard lock(*m_document);
        return GetToolSegments();
    }
    if (m_viewMode.mode == VIEWMODE_ROLLERS) {
        CPlanLockGuard lock(*m_document);
        return GetShownProductBody();
    }
    return nullptr;
}

void CCADViewEx::ResizeToClient()
{
    const auto [w, h] = m_host.ClientSize();
    FitToSize(w, h);
}

void CCADViewEx::FitToSize(int width, int height)
{
    const int mode = m_viewMode.mode;
    const bool twoD = !(m_viewMode.caps & CAP_CAMERA_3D) || ((m_viewMode.caps & CAP_HAS_2D) && m_show2D);
    // A fitted drawing or body keeps a margin all round: one that touches
    // the window's edge reads as cut off. The sheet's paper and the sketch
    // keep their own borders.
    const int margin = std::max(3, static_cast<int>(0.05 * std::min(width, height)));
    if (twoD && (mode == 3 || mode == 4 || mode == 5 || mode == 8 || mode == 9)) {
        const int none[4] = {0, 0, 0, 0};
        const int inset = mode == 8 || mode == 9 ? 0 : margin;
        Fit2D(inset, inset, width - inset, height - inset, none);
        Invalidate();
        return;
    }
    if (mode == VIEWMODE_DIAGRAM) {
        CreateMassDisDiagram();
        Invalidate();
        return;
    }
    if (mode != 1 && mode != 3 && mode != 4 && mode != 5 && mode != 9)
        return;
    CGeo* geo = GetDisplayedGeometry();
    if (!geo || !m_renderContext)
        return;
    BoundingBox box = geo->GetBoundingBox();
    // The products page frames every product at once, so that they keep
    // their sizes against each other while one follows the other.
    if (mode == VIEWMODE_ROLLERS)
        RollerProductsBox(box);
    if (box.xmin > box.xmax)
        return; // nothing in it to fit
    // The box's corners through the camera's rotation.
    BoundingBox turned;
    for (int i = 0; i < 8; ++i) {
        CVertex p((i & 1) ? box.xmax : box.xmin, (i & 2) ? box.ymax : box.ymin, (i & 4) ? box.zmax : box.zmin);
        TransformPoint(p, m_renderContext->Camera().rotation);
        turned.xmin = std::min(turned.xmin, p.x);
        turned.xmax = std::max(turned.xmax, p.x);
        turned.ymin = std::min(turned.ymin, p.y);
        turned.ymax = std::max(turned.ymax, p.y);
        turned.zmin = std::min(turned.zmin, p.z);
        turned.zmax = std::max(turned.zmax, p.z);
    }
    const double dx = turned.xmax - turned.xmin;
    const double dy = turned.ymax - turned.ymin;
    double zoom = 1.0;
    if (dx != 0.0 || dy != 0.0)
        zoom = std::min((width - 2 * margin) / std::max(dx, 1e-6), (height - 2 * margin) / std::max(dy, 1e-6));
    CGLCameraState& camera = m_renderContext->Camera();
    camera.zoom = static_cast<float>(std::max(zoom, 0.01));
    // The pan applies after the rotation: the turned box's centre goes to
    // the middle of the window.
    camera.pan = CVertex(-(turned.xmin + turned.xmax) / 2, -(turned.ymin + turned.ymax) / 2,
                         -(turned.zmin + turned.zmax) / 2);
    m_renderContext->InvalidatePickCache();
    m_renderContext->UploadMatrices();
    Invalidate();
}

void CCADViewEx::Fit2D(int left, int top, int right, int bottom, const int zoomBox[4])
{
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1, s = 1;
    const bool hasZoomBox = zoomBox[0] || zoomBox[1] || zoomBox[2] || zoomBox[3];
    if (hasZoomBox) {
        if (m_scale2D == 0.0)
            return;
        xmin = (zoomBox[0] - m_offset2D.x) / m_scale2D;
        xmax = (zoomBox[2] - m_offset2D.x) / m_scale2D;
        ymin = (zoomBox[1] - m_offset2D.y) / m_scale2D;
        ymax = (zoomBox[3] - m_offset2D.y) / m_scale2D;
        if (xmin > xmax)
            std::swap(xmin, xmax);
        if (ymin > ymax)
            std::swap(ymin, ymax);
    } else if (m_viewMode.mode == VIEWMODE_SHEET && m_document) {
        PrepareSheet();
        const TemplateLayout& layout = m_document->GetTemplateSheet().GetLayout();
        // Each range holds 0 whichever sign the paper's size has.
        xmin = std::min(0.0, layout.PaperExtentX());
        xmax = std::max(0.0, layout.PaperExtentX());
        ymin = std::min(0.0, layout.PaperExtentY());
        ymax = std::max(0.0, layout.PaperExtentY());
    } else if (m_viewMode.mode == VIEWMODE_DIGITIZE) {
        SketchExtent(xmin, xmax, ymin, ymax);
    } else if (m_viewMode.mode == VIEWMODE_PLAN || m_viewMode.mode == VIEWMODE_TOOLS ||
               m_viewMode.mode == VIEWMODE_ROLLERS) {
        // Without a drawing there is nothing to fit: the mapping stays as it
        // was. A made-up unit box would blow up whatever the next page draws
        // before it fits itself (a sheet's texts hundreds of pixels tall).
        if (!Template2DExtent(xmin, xmax, ymin, ymax))
            return;
        s = -1; // the drawing's y runs upwards
    }
    // A box without extent (a sketch of one point, a paper of no size) has
    // no scale to give either.
    if (!hasZoomBox && !(xmax > xmin) && !(ymax > ymin))
        return;
    const double px = (right - left) / ((xmax + 2) - (xmin - 2));
    if (!(px > 0))
        return;
    const double py = (bottom - top) / ((ymax + 2) - (ymin - 2));
    if (!(py > 0))
        return;
    const double oldScale = m_scale2D;
    m_scale2D = std::min(px, py);
    // The background picture keeps its size against the sketch.
    if (oldScale > 0.0) {
        m_sketchBackground.scaleX *= m_scale2D / oldScale;
        m_sketchBackground.scaleY *= m_scale2D / oldScale;
    }
    m_offset2D.x = (left + right) / 2 - (xmin + xmax) / 2 * m_scale2D;
    m_offset2D.y = (top + bottom) / 2 - s * (ymin + ymax) / 2 * m_scale2D;
    m_offset2D.z = 0;
}

void CCADViewEx::SketchExtent(double& xmin, double& xmax, double& ymin, double& ymax) const
{
    // An empty sketch shows its default area.
    xmin = 0;
    xmax = 100;
    ymin = -100;
    ymax = 100;
    const SRoundedProfile* sketch = m_document ? m_document->GetSketcher() : nullptr;
    if (!sketch || sketch->outline.GetCornerCount() == 0)
        return;
    // The drawn half mirrored about the axis: y from -ymax to ymax.
    const std::vector<QPoint>& corners = sketch->outline.GetCorners();
    xmin = xmax = corners.front().x;
    double top = corners.front().y;
    for (const QPoint& c : corners) {
        xmin = std::min(xmin, c.x);
        xmax = std::max(xmax, c.x);
        top = std::max(top, c.y);
    }
    ymin = -top;
    ymax = top;
}

void CCADViewEx::CreateMassDisDiagram()
{
    const std::unique_ptr<CMassDisDiagram> before = std::move(m_diagram);
    if (!m_document)
        return;
    // Without a curve to show the page stays empty and takes no mouse input.
    CCPOwnerGuard lock(m_document);
    const CMassenverteilung* massDistribution = m_document->GetMassDistribution();
    if (massDistribution && CMassDisDiagram::HasCurvesToShow(*massDistribution))
        m_diagram = std::make_unique<CMassDisDiagram>(static_cast<uint32_t>(m_document->GetDocumentId()));
    // A resize or refit in the middle of a sketch or a label goes on with it.
    if (before && m_diagram && m_activeTool != 0)
        m_diagram->ContinueToolOf(*before);
}

uint32_t CCADViewEx::PrepareSheet()
{
    if (!m_document)
        return 0;
    const uint32_t pages = m_document->GetTemplateSheet().GetPageCount();
    return pages > 0 ? pages : m_document->LayOutTemplateSheet();
}

void CCADViewEx::Lock()
{
    if (m_lockOwner.load() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur), "view lock");
    m_viewLock.lock();
    m_lockOwner.store(std::this_thread::get_id());
}

void CCADViewEx::Unlock()
{
    m_lockOwner.store(std::thread::id());
    m_viewLock.unlock();
}

void CCADViewEx::OnUpdate(IDocView*, int hint)
{
    if (hint == 0 || !m_document)
        return;
    // New geometry, new bodies or a changed drawing are shown whole: the
    // view fits them again (a project opened with its plan gets its bodies
    // only after the view opened; a new dimension may stand above the old box).
    const bool templatePage = m_show2D && (m_viewMode.mode == VIEWMODE_PLAN || m_viewMode.mode == VIEWMODE_TOOLS ||
                                           m_viewMode.mode == VIEWMODE_ROLLERS);
    if (hint & 0x10) {
        if (m_viewMode.mode == VIEWMODE_CAD || m_viewMode.mode == VIEWMODE_PLAN || m_viewMode.mode == VIEWMODE_ROLLERS)
            ResizeToClient();
        else
            Invalidate();
    } else if ((hint & 0x04) && templatePage) {
        ResizeToClient();
    }
    if (hint & 0x08)
        ResizeToClient();
    if (hint & 0x04)
        Invalidate();
}

void CCADViewEx::OnDocumentClosing()
{
    if (!m_document)
        return;
    StopIntro();
    StopPlayingProducts();
    m_document->RemoveView(this);
    m_document = nullptr;
    m_diagram.reset();
    m_toolSegments.reset();
    m_activeTool = 0;
    m_sketchStep = nullptr;
    m_hoverUid = 0;
    m_pressUid = 0;
    m_buttons = 0;
    m_host.CaptureMouse(false);
    Invalidate();
}

void CCADViewEx::ApplyLightIntensity()
{
    if (m_renderContext)
        m_renderContext->SetLightIntensity(static_cast<float>(std::max(GetGlobalSettings().lightIntensity, 0.1)));
}

void CCADViewEx::OnColorSetupChanged(CColorSetupChangedEvent* event)
{
    if (!lumo::GetColorSetups().GetById(event->m_setupId))
        return;
    const int kind = event->GetObjectKind();
    if (kind == 18)
        ApplyLightIntensity();
    if ((kind == 15 || kind == 18 || kind == 19) && event->m_setupId == lumo::GetColorSetupIdFor(lumo::CColorSetup::USED_FOR_SCREEN))
        Invalidate();
}

void CCADViewEx::OnGeoChanged(CGeoChangedEvent* event)
{
    const CGeo* shown = GetDisplayedGeometry();
    if (!shown || shown->GetUID() != event->m_uid)
        return;
    const int kind = event->GetObjectKind();
    if (kind == 6 || (kind >= 20 && kind <= 23) || (kind >= 25 && kind <= 28))
        Invalidate();
}

void CCADViewEx::OnGlobalSettingChanged(CGlobalSettingChangedEvent* event)
{
    // A new look or new limits of the iso colours: the ramp follows.
    if (event->GetObjectKind() == 2 || event->GetObjectKind() == 3)
        ApplyIsoRamp();
    // Every 3D picture can show iso colours and their legend (the CAD page
    // too): it repaints at once.
    if (!Is3DState())
        return;
    const int kind = event->GetObjectKind();
    if (kind >= 1 && kind <= 4)
        Invalidate();
}

void CCADViewEx::OnProjectSettingsChanged(CProjectSettingsChangedEvent* event)
{
    if (!m_document || event->GetDocumentId() != m_document->GetDocumentId() || event->GetObjectKind() != 12)
        return;
    const int mode = m_viewMode.mode;
    if (mode == VIEWMODE_DIAGRAM) {
        // The curves taken from the plan follow the cold or warm state: the
        // diagram computes them anew, and since they all grew or shrank by the
        // thermal factor, it fits its range to them again (the warm billet
        // ran above the range the cold curves had fitted).
        if (CMassenverteilung* massDistribution = m_document->GetMassDistribution())
            massDistribution->InvalidateDerivedCurves();
        if (m_diagram)
            CreateMassDisDiagram();
        Invalidate();
    } else if ((mode == VIEWMODE_PLAN || mode == VIEWMODE_DIGITIZE) && m_show2D) {
        Invalidate();
    }
}
