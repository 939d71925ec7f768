#pragma once
// An off-screen OpenGL context through EGL without any window system: Mesa's
// surfaceless platform. Tests, tools and benchmarks draw with it into the
// renderer's own framebuffer; there is no default framebuffer to present.
//
// The context asks for OpenGL 4.3 in the compatibility profile. The config
// request starts with 8 samples like the program's window and falls back to
// any config that renders OpenGL (software Mesa offers at most 4 samples);
// frames never use them, since all drawing goes to single-sample targets.

#include "platform/gl/IGLContextBinder.h"

#include <string>

class CEglBinder final : public IGLContextBinder {
public:
    // Opens the display and creates the context; IsOK tells whether it worked.
    // The requested version exists so that a too old context can be asked for.
    CEglBinder(int width, int height, int glMajor = 4, int glMinor = 3);
    ~CEglBinder() override;

    bool IsOK() const { return m_context != nullptr; }
    // Why the context could not be made (empty when IsOK).
    const std::string& Error() const { return m_error; }
    // Whether the 8-sample config request had to fall back.
    bool SampleRequestFellBack() const { return m_sampleFallback; }

    // The size FramebufferSize reports; a view resize in tests.
    void SetSize(int width, int height);

    bool MakeCurrent() override;
    void Release() override;
    void Present() override {}
    std::pair<int, int> FramebufferSize() const override { return {m_width, m_height}; }
    bool HasWindowFramebuffer() const override { return false; }

private:
    bool Fail(std::string text);

    void* m_display = nullptr; // EGLDisplay
    void* m_context = nullptr; // EGLContext
    int m_width;
    int m_height;
    bool m_sampleFallback = false;
    std::string m_error;
};
