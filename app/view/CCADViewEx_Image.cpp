// The current page rendered into an image of any size the GL can hold: the
// frame of the window, drawn off-screen at the image's size and read back.

#include "app/view/CCADViewEx.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gl/IGLContextBinder.h"
#include "render/CGLCameraState.h"
#include "render/CGLRenderContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

namespace {

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// The largest edge the off-screen targets can take with the context current.
int LargestRenderEdge()
{
    GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    return std::min({texture, renderbuffer, viewport[0], viewport[1], GLint(CImage2D::kMaxEdge)});
}

} // namespace

bool CCADViewEx::RenderToImage(CImage2D& image, int width, int height, std::string* error)
{
    if (width < 1 || height < 1) {
        SetError(error, "The image size " + std::to_string(width) + " x " + std::to_string(height) + " is empty.");
        return false;
    }
    // A view on a hidden tab renders through the anchor canvas.
    m_glBinder.SetOffscreen(true);
    if (m_inFrame || !EnsureRenderContext() || !m_glBinder.MakeCurrent()) {
        SetError(error, "The view cannot render now.");
        return false;
    }
    const int largest = LargestRenderEdge();
    if (width > largest || height > largest || static_cast<long long>(width) * height > kMaxImagePixels) {
        SetError(error, "An image of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is larger than the graphics can render (at most " + std::to_string(largest) +
                            " pixels a side and " + std::to_string(kMaxImagePixels) + " pixels in all).");
        return false;
    }
    CImage2D target(width, height);
    if (!target.IsValid()) {
        SetError(error, "No memory for an image of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels.");
        return false;
    }

    // What the fit below changes, given back whatever the frame does.
    const CVertex offset2D = m_offset2D;
    const double scale2D = m_scale2D;
    const CGLCameraState camera = m_renderContext->Camera();

    m_resizeOverlay = true;
    bool drawn;
    {
        CGraphics2D graphics(target);
        SInterface surface;
        surface.graphics = &graphics;
        surface.width = width;
        surface.height = height;
        surface.flags = SInterface::kPrinterColors;
        FitToSize(width, height);
        drawn = RenderFrame(surface);
    }

    m_resizeOverlay = true;
    m_offset2D = offset2D;
    m_scale2D = scale2D;
    m_renderContext->Camera() = camera;
    m_renderContext->UploadMatrices();
    Invalidate();
    if (!drawn) {
        SetError(error, "The view could not be rendered.");
        return false;
    }
    image = std::move(target);
    return true;
}
