#pragma once
// The binder a view's renderer is made with: it reaches the one GL context
// through the view's own window while that is shown, and otherwise through
// the host's off-screen binder (the program's 1 x 1 anchor canvas), so that
// images and prints of a view on a hidden tab still render. Off-screen
// frames are never presented to a window.

#include "platform/gl/IGLContextBinder.h"

class IViewHost;

class CViewGLBinder final : public IGLContextBinder {
public:
    explicit CViewGLBinder(IViewHost& host) : m_host(host) {}

    // While set, frames go to an image or a page: no window is presented.
    void SetOffscreen(bool offscreen) { m_offscreen = offscreen; }
    bool IsOffscreen() const { return m_offscreen; }
    // The binder GL work would use now; null when none can draw.
    IGLContextBinder* Target() const;

    bool MakeCurrent() override;
    void Release() override;
    void Present() override;
    std::pair<int, int> FramebufferSize() const override;
    bool HasWindowFramebuffer() const override;

private:
    IViewHost& m_host;
    bool m_offscreen = false;
    IGLContextBinder* m_current = nullptr; // the one made current last
};
