#include "app/ui/CGLSharedContext.h"

#include "Lumo_Basic/log/Log.h"
#include "render/CGLRenderContext.h"

#include <wx/glcanvas.h>

CGLSharedContext& CGLSharedContext::Instance()
{
    // Never destroyed with the statics: by then the display is gone. The
    // program deletes the context with Destroy when its window closes.
    static CGLSharedContext* instance = new CGLSharedContext;
    return *instance;
}

CGLSharedContext::CGLSharedContext() = default;
CGLSharedContext::~CGLSharedContext() = default;

const wxGLAttributes& CGLSharedContext::CanvasAttributes()
{
    if (!m_attributes) {
        m_attributes = std::make_unique<wxGLAttributes>();
        m_attributes->PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    }
    return *m_attributes;
}

wxGLContext* CGLSharedContext::ContextFor(wxGLCanvas& canvas)
{
    if (m_context || m_failed)
        return m_context.get();
    wxGLContextAttrs attrs;
    attrs.PlatformDefaults().CompatibilityProfile().OGLVersion(4, 3).EndList();
    m_context = std::make_unique<wxGLContext>(&canvas, nullptr, &attrs);
    if (!m_context->IsOK()) {
        WriteLog(LOG_WARNING, "OpenGL: no 4.3 compatibility context, trying the driver's default");
        m_context = std::make_unique<wxGLContext>(&canvas);
    }
    if (!m_context->IsOK()) {
        WriteLog(LOG_SEVERE, "OpenGL: no context could be created");
        m_context.reset();
        m_failed = true;
    }
    return m_context.get();
}

void CGLSharedContext::Destroy()
{
    // A view that still has its renderer frees it through this context.
    if (CGLRenderContext::LiveCount() == 0)
        m_context.reset();
}
