#pragma once
// The renderer's way to the shared context on one canvas (a view's own
// window or the anchor canvas). The context goes current only on a canvas
// that is shown on the screen: the toolkit refuses it elsewhere.

#include "platform/gl/IGLContextBinder.h"

class wxGLCanvas;

class CWxGLBinder final : public IGLContextBinder {
public:
    explicit CWxGLBinder(wxGLCanvas& canvas) : m_canvas(canvas) {}

    bool MakeCurrent() override;
    void Release() override;
    void Present() override;
    // Client size times the content scale.
    std::pair<int, int> FramebufferSize() const override;
    bool HasWindowFramebuffer() const override { return true; }

private:
    wxGLCanvas& m_canvas;
};
