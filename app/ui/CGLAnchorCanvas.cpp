/*
 * Keeps the most recently constructed anchor canvas in g_anchor, through which static callers
 * reach its binder without holding a window.
 */
#include "app/ui/CGLAnchorCanvas.h"

#include "app/ui/CGLSharedContext.h"
#include "app/ui/CWxGLBinder.h"

#include "render/CGLRenderContext.h"

#include <wx/dcclient.h>

namespace {
CGLAnchorCanvas* g_anchor = nullptr;
} // namespace

CGLAnchorCanvas::CGLAnchorCanvas(wxWindow* parent)
    : wxGLCanvas(parent, CGLSharedContext::Instance().CanvasAttributes(), wxID_ANY, wxDefaultPosition, wxSize(1, 1))
{
    m_binder = std::make_unique<CWxGLBinder>(*this);
    // wxWidgets requires a wxPaintDC in a paint handler, even one that draws nothing.
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { wxPaintDC dc(this); });
    g_anchor = this;
}

CGLAnchorCanvas::~CGLAnchorCanvas()
{
    // A canvas created later may have replaced this one; its registration must survive.
    if (g_anchor == this)
        g_anchor = nullptr;
}

CGLAnchorCanvas* CGLAnchorCanvas::Current()
{
    return g_anchor;
}

IGLContextBinder* CGLAnchorCanvas::ShownBinder()
{
    return g_anchor && g_anchor->IsShownOnScreen() ? &g_anchor->Binder() : nullptr;
}

IGLContextBinder& CGLAnchorCanvas::Binder()
{
    return *m_binder;
}

bool CGLAnchorCanvas::ReleaseGLResources()
{
    // While hidden, returns false without attempting the release.
    return IsShownOnScreen() && ReleaseGLResourcesAtExit(*m_binder);
}
