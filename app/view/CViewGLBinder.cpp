/*
 * Chooses the binder anew on every MakeCurrent, since the window may be shown or hidden between
 * frames, and remembers it so that Release reaches the same one.
 */
#include "app/view/CViewGLBinder.h"

#include "app/view/IViewHost.h"

IGLContextBinder* CViewGLBinder::Target() const
{
    if (IGLContextBinder* window = m_host.GLBinder())
        return window;
    // The window is hidden: screen frames wait for it, other work goes
    // through the host's off-screen binder.
    return m_offscreen ? m_host.OffscreenBinder() : nullptr;
}

bool CViewGLBinder::MakeCurrent()
{
    IGLContextBinder* target = Target();
    if (!target) {
        MarkGLContextCurrent(false);
        return false;
    }
    // Stored before the call, so Release goes to this binder even when MakeCurrent fails.
    m_current = target;
    return target->MakeCurrent();
}

void CViewGLBinder::Release()
{
    if (m_current)
        m_current->Release();
}

void CViewGLBinder::Present()
{
    if (m_offscreen)
        return;
    // The window may have been hidden since MakeCurrent, so a null here skips the frame.
    if (IGLContextBinder* window = m_host.GLBinder())
        window->Present();
}

std::pair<int, int> CViewGLBinder::FramebufferSize() const
{
    return m_host.ClientSize();
}

bool CViewGLBinder::HasWindowFramebuffer() const
{
    if (m_offscreen)
        return false;
    IGLContextBinder* window = m_host.GLBinder();
    return window && window->HasWindowFramebuffer();
}
