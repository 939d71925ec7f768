// The frame of the CAD view: the GL scene of the current mode, the 2D
// overlay on top, and the hand-over to the window or a graphics.

#include "app/view/CCADViewEx.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGeoProxy.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CSolidBrush.h"
#include "drawing/layout/TemplateLayout.h"
#include "drawing/sheet/C2DTemplateContainer.h"
#include "drawing/widgets/C2DContainer.h"
#include "app/document/SInfoViewContext.h"
#include "platform/gl/IGLContextBinder.h"
#include "render/CGLRenderContext.h"
#include "render/CCoordSymbol.h"
#include "geometry/core/CGroupArray.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/massdis/diagram/SMassDisPaintContext.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "render/CTemplateRenderer2D.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"

#include <cairo.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace {

// Releases the view lock and the frame mark however the frame ends.
class CFrameScope {
public:
    CFrameScope(CCADViewEx& view, bool& inFrame) : m_view(view), m_inFrame(inFrame)
    {
        m_inFrame = true;
        m_view.Lock();
    }
    ~CFrameScope()
    {
        m_view.Unlock();
        m_inFrame = false;
    }
    CFrameScope(const CFrameScope&) = delete;
    CFrameScope& operator=(const CFrameScope&) = delete;

private:
    CCADViewEx& m_view;
    bool& m_inFrame;
};

} // namespace

void CCADViewEx::OnSize()
{
    m_resizeOverlay = true;
    Invalidate();
}

bool CCADViewEx::EnsureRenderContext()
{
    if (m_renderContext)
        return true;
    if (m_renderContextFailed || !m_glBinder.Target())
        return false;
    m_renderContext = CGLRenderContext::Create(m_glBinder);
    if (!m_renderContext) {
        m_renderContextFailed = true;
        ReportRenderContextFailure();
        return false;
    }
    ApplyLightIntensity();
    // The drawing sheet's entities paint through the renderer's 2D path.
    InstallTemplateRenderer2D();
    const auto [w, h] = m_host.ClientSize();
    m_renderContext->SetViewport(std::max(w, 1), std::max(h, 1));
    // The camera could not be fitted before there was a renderer.
    ResizeToClient();
    return true;
}

void CCADViewEx::ReportRenderContextFailure()
{
    static constexpr SStringEntry kTexts[] = {
        {kTextViewCreateFailed, "Application View: OnCreate failed"},
        {kTextDrawContextError, "Error initialising draw context: %d"},
    };
    ShowMessageBox(LoadResourceStringOr(kTextViewCreateFailed, kTexts), MB_OK | MB_ICONERROR);
    // The toolkit gives no error code of its own: the renderer's log lines
    // above say why.
    std::string text = LoadResourceStringOr(kTextDrawContextError, kTexts);
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, "0");
    ShowMessageBox(text, MB_OK | MB_ICONERROR);
    WriteLog(LOG_VERBOSE, "CCADViewEx: OnCreate failed");
}

std::unique_ptr<CGLRenderContext> CCADViewEx::TakeRenderContext()
{
    // The view's binder goes with the view: the renderer keeps the window's.
    if (m_renderContext) {
        if (IGLContextBinder* window = m_host.GLBinder())
            m_renderContext->SetBinder(*window);
    }
    return std::move(m_renderContext);
}

void CCADViewEx::AdoptRenderContext(std::unique_ptr<CGLRenderContext> renderContext)
{
    m_renderContext = std::move(renderContext);
    if (!m_renderContext)
        return;
    m_renderContext->SetBinder(m_glBinder);
    CGLCameraState& camera = m_renderContext->Camera();
    m_renderContext->SetRotation(1, 2, 0, 0);
    camera.zoom = 1.0;
    camera.pan = CVertex();
    ApplyLightIntensity();
    m_resizeOverlay = true;
    const auto [w, h] = m_host.ClientSize();
    m_renderContext->SetViewport(std::max(w, 1), std::max(h, 1));
    ResizeToClient();
}

bool CCADViewEx::OnDraw(CGraphics2D& windowGraphics)
{
    const auto [w, h] = m_host.ClientSize();
    SInterface surface;
    surface.graphics = &windowGraphics;
    surface.width = w;
    surface.height = h;
    return RenderFrame(surface);
}

bool CCADViewEx::RenderFrame(const SInterface& surface)
{
    // A paint asked for while a frame runs (a handler that let the event
    // loop run inside it) is dropped, not nested: the host paints again.
    if (!surface.graphics || m_inFrame)
        return false;
    CFrameScope scope(*this, m_inFrame);
    // An image or a page is drawn through the window when it is shown, else
    // through the anchor canvas, and never presented.
    const bool screen = surface.graphics->GetTarget() == CGraphics2D::ETarget::Window;
    m_glBinder.SetOffscreen(!screen);
    if (!EnsureRenderContext())
        return false;
    CGLRenderContext& rc = *m_renderContext;

    DRAW_DESC desc;
    desc.pass = 0;
    desc.mode = DRAW_MODE_GL;
    desc.colorSetup = static_cast<unsigned>(
        lumo::GetColorSetupIdFor(surface.UsesPrinterColors() ? lumo::CColorSetup::USED_FOR_PRINTER : lumo::CColorSetup::USED_FOR_SCREEN));
    desc.flags = (m_showHidden ? DRAW_HIDDEN_TOO : 0) | ((m_displayFlags & DISPLAY_SHADED) ? DRAW_SHADED_SHOWN : 0);
    desc.renderContext = &rc;

    if (!rc.BeginFrame())
        return false;

    const int w = std::max(surface.width, 1);
    const int h = std::max(surface.height, 1);
    if (m_resizeOverlay || w != m_overlay.GetWidth() || h != m_overlay.GetHeight() || w != rc.Width() ||
        h != rc.Height()) {
        m_resizeOverlay = false;
        if (w != m_overlay.GetWidth() || h != m_overlay.GetHeight())
            m_overlay = CImage2D(w, h);
        rc.SetViewport(w, h);
    }

    glDisable(GL_DEPTH_TEST);
    const bool flat = m_viewMode.mode == VIEWMODE_DIGITIZE;
    rc.DrawBackground(PassColor(desc, flat ? CT_SKETCHER_BACKGROUND : CT_BACKGROUND),
                      PassColor(desc, flat ? CT_SKETCHER_BACKGROUND : CT_BACKGROUND_GRADIENT));
    rc.SetDrawBuffers(GLDrawBuffers::All);
    glEnable(GL_DEPTH_TEST);
    rc.ClearDataTargets();

    UpdateIsoColors();
    {
        // The plan's bodies are drawn under the plan lock (the worker
        // rebuilds them); the lock is never kept beyond the scene.
        std::unique_ptr<CPlanLockGuard> planLock;
        if (m_document && (m_viewMode.mode == VIEWMODE_PLAN || m_viewMode.mode == VIEWMODE_TOOLS ||
                           m_viewMode.mode == VIEWMODE_ROLLERS))
            planLock = std::make_unique<CPlanLockGuard>(*m_document);
        DrawScene(desc);
        if (m_viewMode.mode != VIEWMODE_DIGITIZE)
            DrawMarkedPass(desc);
    }
    DrawAxisTriad();

    DrawOverlay(surface);
    if (screen && m_viewMode.mode == VIEWMODE_INFO) {
        // The scroll bar follows the report's height at every screen paint.
        m_host.SetVerticalScroll(m_infoHeight, std::max(m_host.ClientSize().second, 1), m_infoScroll);
        m_host.SetHorizontalScroll(m_infoWidth, std::max(m_host.ClientSize().first, 1), m_infoScrollX);
    }
    cairo_surface_flush(m_overlay.Surface());
    rc.DrawOverlay(cairo_image_surface_get_data(m_overlay.Surface()), m_overlay.GetWidth(), m_overlay.GetHeight(),
                   cairo_image_surface_get_stride(m_overlay.Surface()), m_overlayTransparent);

    const bool isoShown = (m_displayFlags & DISPLAY_ISOLINES) != 0;
    rc.PresentFrame(screen && isoShown);
    if (screen && isoShown && Is3DState())
        NoteIsoValuesInRange();
    if (!screen) // an image or a page: the pixels go into the target graphics
        rc.BlitToGraphics(*surface.graphics, surface.width, surface.height);
    ++m_frameCount;
    return true;
}

std::vector<uint8_t> CCADViewEx::ReadFramePixels() const
{
    return m_renderContext ? m_renderContext->ReadColorPixels() : std::vector<uint8_t>();
}

void CCADViewEx::DrawScene(DRAW_DESC& desc)
{
    CGeo* geo = GetDisplayedGeometry();
    if (!geo)
        return;
    CGLRenderContext& rc = *m_renderContext;
    const bool isolines = (m_displayFlags & DISPLAY_ISOLINES) != 0;
    for (uint32_t style : {DISPLAY_SHADED, DISPLAY_WIREFRAME, DISPLAY_TRIANGLES, DISPLAY_ISOLINES}) {
        if (!(m_displayFlags & style) || (style == DISPLAY_SHADED && isolines))
            continue;
        desc.pass = BitFlagToIndex(style);
        desc.BindPassProgram();
        const bool data = style == DISPLAY_SHADED || style == DISPLAY_ISOLINES;
        rc.SetDrawBuffers(data ? GLDrawBuffers::All : GLDrawBuffers::ColorOnly);
        Draw(geo, &desc);
    }
    rc.SetDrawBuffers(GLDrawBuffers::All);

    if (m_displayFlags & DISPLAY_SHADED) {
        // The hidden parts of the selected entities' wires show through.
        const std::vector<UID> selected = geo->GetSelectedUIDs();
        if (!selected.empty()) {
            desc.pass = 2;
            desc.BindPassProgram();
            glDepthFunc(GL_GEQUAL);
            for (UID uid : selected)
                if (CGeo* entity = CGeo::FindByUIDGlobal(uid))
                    Draw(entity, &desc);
            glDepthFunc(GL_LEQUAL);
        }
    } else {
        // Surfaces still go into the pick and value targets, so that picking
        // works in wireframe and triangle display.
        glClear(GL_DEPTH_BUFFER_BIT);
        desc.pass = 1;
        desc.BindPassProgram();
        rc.SetDrawBuffers(GLDrawBuffers::DataOnly);
        Draw(geo, &desc);
        rc.SetDrawBuffers(GLDrawBuffers::All);
    }
}

CGeoProxy* CCADViewEx::GetMarkedPassProxy() const
{
    if (!m_document || !Is3DState())
        return nullptr;
    if (m_viewMode.mode == VIEWMODE_TOOLS) {
        CPlanLockGuard lock(*m_document);
        return GetToolPassProxy();
    }
    if (m_viewMode.mode != VIEWMODE_PLAN)
        return nullptr; // the sketch markers (mode 9) are drawn by the sketch page
    CPlanLockGuard lock(*m_document);
    CKaliberplan* plan = m_document->GetPlan();
    if (!plan)
        return nullptr;
    const auto [p, q] = plan->FindSelectedPosition();
    const int products = plan->GetProductCount();
    if (p < 0 || p >= products || q < 0)
        return nullptr;
    CWalzposition* position = plan->GetPosition(p, q);
    return position ? position->GetSurfaceProxy(1) : nullptr;
}

void CCADViewEx::DrawMarkedPass(DRAW_DESC& desc)
{
    CGeoProxy* proxy = GetMarkedPassProxy();
    if (!proxy)
        return;
    m_renderContext->SetDrawBuffers(GLDrawBuffers::ColorOnly);
    if (!(m_displayFlags & DISPLAY_SHADED))
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    desc.pass = 1;
    desc.BindPassProgram();
    Draw(proxy, &desc);
    glDepthFunc(GL_ALWAYS);
    desc.pass = 2;
    desc.BindPassProgram();
    glLineWidth(2.0f);
    Draw(proxy, &desc);
    glLineWidth(1.0f);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    m_renderContext->SetDrawBuffers(GLDrawBuffers::All);
}

void CCADViewEx::DrawAxisTriad()
{
    CGroupArray* symbol = CCoordSymbol::Get();
    if (!symbol || !m_renderContext || m_show2D || !(m_viewMode.caps & CAP_CAMERA_3D))
        return;
    CGLRenderContext& rc = *m_renderContext;
    DRAW_DESC desc;
    desc.pass = 1;
    desc.mode = DRAW_MODE_GL;
    desc.colorSetup = 0;
    desc.flags = DRAW_SHADED_SHOWN;
    desc.renderContext = &rc;

    // The triad turns with the model but keeps its size and its corner: a
    // zoom fixed by the window width and a pan that puts the origin 100
    // pixels in from the lower left corner.
    CGLCameraState& camera = rc.Camera();
    const double savedZoom = camera.zoom;
    const CVertex savedPan = camera.pan;
    const double w = rc.Width();
    const double h = rc.Height();
    const double z = std::max(w / 1300.0, 0.001);
    camera.zoom = z;
    camera.pan = CVertex((200.0 - w) / (2.0 * z) + 1.0, (200.0 - h) / (2.0 * z) + 1.0, 0.0);
    rc.UploadMatrices();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Colour and pick, so that clicking an arrow can turn the view; the iso
    // values of the model under it stay.
    const GLenum buffers[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_NONE};
    glDrawBuffers(3, buffers);
    desc.BindPassProgram();
    Draw(symbol, &desc);
    rc.SetDrawBuffers(GLDrawBuffers::All);

    camera.zoom = savedZoom;
    camera.pan = savedPan;
    rc.UploadMatrices();
}

void CCADViewEx::DrawOverlay(const SInterface& surface)
{
    m_overlay.Clear(0);
    m_overlayTransparent = true;
    if (m_viewMode.mode == VIEWMODE_SHEET && m_document)
        DrawSheetPage(surface);
    if (m_viewMode.mode == VIEWMODE_INFO && m_document)
        DrawInfoPage(surface);
    if (m_viewMode.mode == VIEWMODE_DIGITIZE)
        DrawDigitizePage(surface);
    if ((m_viewMode.mode == VIEWMODE_PLAN || m_viewMode.mode == VIEWMODE_TOOLS ||
         m_viewMode.mode == VIEWMODE_ROLLERS) &&
        m_show2D)
        DrawTemplate2D(surface);
    // Curves made since the page opened (the worker's plan curves) bring the
    // diagram to the page at its next paint.
    if (m_viewMode.mode == VIEWMODE_DIAGRAM && !m_diagram)
        CreateMassDisDiagram();
    if (m_viewMode.mode == VIEWMODE_DIAGRAM && m_diagram) {
        m_overlayTransparent = false;
        CGraphics2D g(m_overlay);
        g.FillRectangle(CSolidBrush{0xFFFFFFFFu}, SRectF{0, 0, float(m_overlay.GetWidth()), float(m_overlay.GetHeight())});
        SMassDisPaintContext context;
        context.graphics = &g;
        context.pageWidth = m_overlay.GetWidth();
        context.pageHeight = m_overlay.GetHeight();
        context.printing = surface.printInfo != nullptr;
        context.printerAppearance = (surface.flags & SInterface::kPrinterColors) != 0;
        m_diagram->Draw(context);
    }
    // Over the page: the navigation feedback, and over the 3D picture the
    // scale bar.
    CGraphics2D g(m_overlay);
    DrawNavigationFeedback(g, surface);
    DrawProductCaption(g, surface);
    if (m_overlayTransparent && Is3DState()) {
        DrawScaleBar(g, surface);
        DrawViewSetupName(g, surface);
        DrawToolPageNotice(g, surface);
        DrawIsoLegend(g, surface);
        if (m_viewMode.mode == VIEWMODE_CAD)
            DrawSpineLineOverlay(g, surface);
        else if (m_viewMode.mode == VIEWMODE_PLAN)
            DrawPassFlag(g, surface);
    }
}

void CCADViewEx::DrawInfoPage(const SInterface&)
{
    // The plan's report on a white page, scrolled by the view.
    m_overlayTransparent = false;
    CGraphics2D g(m_overlay);
    g.FillRectangle(CSolidBrush{0xFFFFFFFFu}, SRectF{0, 0, float(m_overlay.GetWidth()), float(m_overlay.GetHeight())});
    C2DContainer page;
    SInfoViewContext context;
    context.graphics = &g;
    context.availableWidthDevice = m_overlay.GetWidth();
    m_document->CreateInfoView(page, context);
    // Measured, then laid out: the rows one below the other.
    page.Measure(g, DrawContext2D{});
    page.UpdateLayout(g);
    // The scroll range: the page's height with every row's own margins
    // (the container leaves them out) and its own, and 10 pixels more, so
    // that the last row can be scrolled fully into the window.
    double bottom = page.GetSize().height;
    double right = page.GetSize().width;
    for (const C2DContainer::SChild& child : page.Children()) {
        const C2DWidget& w = *child.widget;
        bottom = std::max(bottom, w.m_position.y + w.m_marginTop + w.GetSize().height + w.m_marginBottom);
        right = std::max(right, w.m_position.x + w.m_marginLeft + w.GetSize().width + w.m_marginRight);
    }
    m_infoHeight = static_cast<int>(bottom + page.m_marginTop + page.m_marginBottom) + 10;
    m_infoScroll = std::clamp(m_infoScroll, 0, std::max(m_infoHeight - m_overlay.GetHeight(), 0));
    // Sideways likewise: the position tables of a long plan are wider than
    // a narrow window.
    m_infoWidth = static_cast<int>(right + page.m_marginLeft + page.m_marginRight) + 10;
    m_infoScrollX = std::clamp(m_infoScrollX, 0, std::max(m_infoWidth - m_overlay.GetWidth(), 0));
    g.TranslateTransform(float(-m_infoScrollX), float(-m_infoScroll));
    page.Draw(g, DrawContext2D{});
}

void CCADViewEx::DrawSheetPage(const SInterface&)
{
    // The sheet covers the 3D picture: the paper on the background colour,
    // the page's drawings on the paper (page millimetres through the 2D
    // mapping).
    m_overlayTransparent = false;
    CGraphics2D g(m_overlay);
    DRAW_DESC desc;
    desc.colorSetup = static_cast<unsigned>(lumo::GetColorSetupIdFor(lumo::CColorSetup::USED_FOR_SCREEN));
    const uint32_t background = PassColor(desc, CT_BACKGROUND);
    const auto argb = [](uint32_t c) {
        return MakeARGB(0xFF, uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF));
    };
    g.FillRectangle(CSolidBrush{argb(background)},
                    SRectF{0, 0, float(m_overlay.GetWidth()), float(m_overlay.GetHeight())});
    DrawSheetContent(g);
}

void CCADViewEx::DrawSheetContent(CGraphics2D& g)
{
    // The document empties the sheet when the plan changed under it: the
    // page in sight is drawn again from the plan at this paint, not left
    // as empty paper.
    PrepareSheet();
    C2DTemplateContainer& sheet = m_document->GetTemplateSheet();
    const TemplateLayout& layout = sheet.GetLayout();
    g.Save();
    g.TranslateTransform(float(m_offset2D.x), float(m_offset2D.y));
    g.ScaleTransform(float(m_scale2D), float(m_scale2D));
    g.FillRectangle(CSolidBrush{0xFFFFFFFFu},
                    SRectF{0, 0, float(layout.PaperExtentX()), float(layout.PaperExtentY())});
    sheet.Draw(g, DrawContext2D{});
    g.Restore();
}
