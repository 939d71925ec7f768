#include "app/ui/CGLAnchorCanvas.h"

#include "app/ui/CGLSharedContext.h"
#include "app/ui/CWxGLBinder.h"

#include "render/CGLRenderContext.h"

#include <wx/dcclient.h>

CGLAnchorCanvas::CGLAnchorCanvas(wxWindow* parent)
    : wxGLCanvas(parent, CGLSharedContext::Instance().CanvasAttributes(), wxID_ANY, wxDefaultPosition, wxSize(1, 1))
{
    m_binder = std::make_unique<CWxGLBinder>(*this);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { wxPaintDC dc(this); });
}

CGLAnchorCanvas::~CGLAnchorCanvas() = default;

IGLContextBinder& CGLAnchorCanvas::Binder()
{
    return *m_binder;
}

bool CGLAnchorCanvas::ReleaseGLResources()
{
    return IsShownOnScreen() && ReleaseGLResourcesAtExit(*m_binder);
}
