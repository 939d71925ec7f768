#pragma once
// A 1 x 1 GL canvas in the status bar. It counts as shown while the window
// is, so GL work that belongs to no visible view (start-up, images of
// hidden views, the teardown at exit) has a place to make the context
// current.

#include <wx/glcanvas.h>

#include <memory>

class CWxGLBinder;
class IGLContextBinder;

class CGLAnchorCanvas : public wxGLCanvas {
public:
    explicit CGLAnchorCanvas(wxWindow* parent);
    ~CGLAnchorCanvas() override;

    IGLContextBinder& Binder();
    // The program's anchor (the main frame's), null while there is none.
    static CGLAnchorCanvas* Current();
    // Its binder when the context can go current on it now, else null.
    static IGLContextBinder* ShownBinder();
    // Frees the renderer's shared GL objects once no view has a renderer;
    // false when that was not possible (a view left, or not shown).
    bool ReleaseGLResources();

private:
    std::unique_ptr<CWxGLBinder> m_binder;
};
