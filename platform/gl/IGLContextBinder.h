#pragma once
// How the renderer reaches the one OpenGL context of the process without
// knowing where it came from: a window canvas in the program, an off-screen
// EGL context in tests and tools. The renderer never creates or deletes the
// context itself; it asks the binder to make it current before any GL call.

#include <utility>

class IGLContextBinder {
public:
    IGLContextBinder() = default;
    IGLContextBinder(const IGLContextBinder&) = delete;
    IGLContextBinder& operator=(const IGLContextBinder&) = delete;
    virtual ~IGLContextBinder() = default;

    // Makes the context current on the calling thread (on this binder's
    // drawable); false when that is not possible now (no context, window not
    // shown). Implementations report the result to MarkGLContextCurrent.
    virtual bool MakeCurrent() = 0;
    // Releases the context from the calling thread.
    virtual void Release() = 0;
    // Shows what was drawn into the default framebuffer (swap buffers);
    // nothing where there is none.
    virtual void Present() = 0;
    // Size of the drawable in pixels (window size times content scale).
    virtual std::pair<int, int> FramebufferSize() const = 0;
    // Whether framebuffer 0 is a real drawable the finished frame is copied
    // to; an off-screen context has none.
    virtual bool HasWindowFramebuffer() const = 0;
};

// Which thread has a context current, as told by the binders. GL may only be
// called where this answers true; code that can run on any thread (object
// destructors) checks it and defers the GL call otherwise.
void MarkGLContextCurrent(bool current);
bool IsGLContextCurrentOnThisThread();
