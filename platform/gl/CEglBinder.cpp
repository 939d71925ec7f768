/*
 * Creates an OpenGL context that needs no window or surface and binds it to threads on request.
 * The constructor goes from the extension check through display, API and config to the context,
 * and stops at the first failure with a message. The context member is set last, so it alone tells
 * whether everything worked. Binding and releasing also update the per-thread flag that other code
 * reads before it calls GL.
 */
#include "platform/gl/CEglBinder.h"

#include <epoxy/egl.h>

#include <cstring>
#include <mutex>

namespace {

// One display for the process, initialised by the first binder and never
// terminated: eglTerminate would end the contexts of every other binder on
// it, and it unloads the driver, whose software rasteriser keeps blocks the
// leak checker then reports without a module name.
std::mutex g_displayLock;

bool HasClientExtension(const char* name)
{
    // Client extensions are asked for without a display; an EGL that does not support this query
    // returns null.
    const char* list = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!list)
        return false;
    const size_t n = std::strlen(name);
    // A plain substring hit is not enough, since one extension name can be the beginning of
    // another. The hit counts only when it starts the list or follows a space, and ends at a space
    // or at the end of the list.
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

EGLConfig ChooseConfig(EGLDisplay display, bool multisampled)
{
    // A surface type of 0 accepts configs without any surface support; left out, EGL would ask for
    // window support by default. The sizes and the sample count are minimums, not exact values.
    const EGLint withSamples[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                  EGL_DEPTH_SIZE, 24, EGL_SAMPLE_BUFFERS, 1, EGL_SAMPLES, 8,
                                  EGL_NONE};
    const EGLint plain[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as well.
    if (!eglChooseConfig(display, multisampled ? withSamples : plain, &config, 1, &count) || count < 1)
        return nullptr;
    return config;
}

} // namespace

CEglBinder::CEglBinder(int width, int height, int glMajor, int glMinor) : m_width(width), m_height(height)
{
    if (!HasClientExtension("EGL_MESA_platform_surfaceless")) {
        Fail("EGL has no surfaceless platform");
        return;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        Fail("no surfaceless EGL display");
        return;
    }
    {
        // Binders may be constructed on several threads at once, and they share the display.
        // Initialising it again has no further effect.
        std::lock_guard lock(g_displayLock);
        if (!eglInitialize(display, nullptr, nullptr)) {
            Fail("eglInitialize failed");
            return;
        }
    }
    // Stored only once initialised, so Release and the destructor make no EGL calls on a display
    // that never came up.
    m_display = display;
    // Must come before eglCreateContext, which creates a context for the API bound on this thread;
    // EGL starts out with OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Fail("EGL cannot bind the OpenGL API");
        return;
    }
    EGLConfig config = ChooseConfig(display, true);
    if (!config) {
        m_sampleFallback = true;
        // The second request drops the colour and depth minimums along with the samples.
        config = ChooseConfig(display, false);
    }
    if (!config) {
        Fail("no EGL config renders OpenGL");
        return;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, glMajor, EGL_CONTEXT_MINOR_VERSION, glMinor,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        Fail("eglCreateContext failed for OpenGL " + std::to_string(glMajor) + "." + std::to_string(glMinor) +
             " compatibility");
        return;
    }
    m_context = context;
}

CEglBinder::~CEglBinder()
{
    if (!m_display)
        return;
    if (m_context) {
        // EGL puts off destroying a context that is still current, so it is unbound first. The
        // check sees only the calling thread; a context current on another thread is not unbound
        // here, nor is that thread's flag cleared.
        if (eglGetCurrentContext() == static_cast<EGLContext>(m_context)) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            MarkGLContextCurrent(false);
        }
        eglDestroyContext(m_display, static_cast<EGLContext>(m_context));
    }
}

bool CEglBinder::Fail(std::string text)
{
    m_error = std::move(text);
    return false;
}

void CEglBinder::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

bool CEglBinder::MakeCurrent()
{
    // Without a context the EGL call is skipped and the flag is cleared, so a binder whose
    // construction failed simply returns false.
    const bool ok = m_context &&
                    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(m_context));
    MarkGLContextCurrent(ok);
    return ok;
}

void CEglBinder::Release()
{
    if (m_display)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    MarkGLContextCurrent(false);
}
