#pragma once
// The process's one OpenGL context and the one set of canvas attributes
// every GL canvas shares (colour, double buffer, 24-bit depth, no samples:
// all frames are drawn off-screen and only copied to the window).

#include <memory>

class wxGLAttributes;
class wxGLCanvas;
class wxGLContext;

class CGLSharedContext {
public:
    static CGLSharedContext& Instance();

    // The attributes to create every canvas with.
    const wxGLAttributes& CanvasAttributes();
    // The context, made with the first canvas that asks: a 4.3
    // compatibility context, else the driver's default; null when neither
    // could be made (the views then have no renderer).
    wxGLContext* ContextFor(wxGLCanvas& canvas);
    // Deletes the context at exit; nothing while a view still has its
    // renderer.
    void Destroy();

private:
    CGLSharedContext();
    ~CGLSharedContext();

    std::unique_ptr<wxGLAttributes> m_attributes;
    std::unique_ptr<wxGLContext> m_context;
    bool m_failed = false;
};
