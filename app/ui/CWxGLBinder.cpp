#include "app/ui/CWxGLBinder.h"

#include "app/ui/CGLSharedContext.h"

#include <wx/glcanvas.h>

#include <cmath>

bool CWxGLBinder::MakeCurrent()
{
    bool ok = false;
    if (m_canvas.IsShownOnScreen())
        if (wxGLContext* context = CGLSharedContext::Instance().ContextFor(m_canvas))
            ok = context->SetCurrent(m_canvas);
    MarkGLContextCurrent(ok);
    return ok;
}

void CWxGLBinder::Release()
{
    // The toolkit has no call to release a context; later GL calls are
    // only refused by the renderer's own bookkeeping.
    MarkGLContextCurrent(false);
}

void CWxGLBinder::Present()
{
    m_canvas.SwapBuffers();
}

std::pair<int, int> CWxGLBinder::FramebufferSize() const
{
    const wxSize size = m_canvas.GetClientSize();
    const double scale = m_canvas.GetContentScaleFactor();
    return {static_cast<int>(std::lround(size.x * scale)), static_cast<int>(std::lround(size.y * scale))};
}
