/*
 * Runs a frame from the off-screen targets to the window, to a pixel array or to a 2D graphics
 * object. BeginFrame comes first: it makes the context current, catches up on work that was put
 * off while GL could not be called, and binds the framebuffer the draws go to. Background, data
 * clears and overlay then act on that framebuffer, and PresentFrame ends the frame with the
 * optional iso read-back and the copy to the window. ReadColorPixels fetches the colour target,
 * and BlitToGraphics builds on it.
 */
#include <epoxy/gl.h>

#include "render/CGLRenderContext.h"

#include "Lumo_Basic/log/Log.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"
#include "platform/gl/IGLContextBinder.h"
#include "render/CGLDeletable.h"
#include "render/CGLProgram.h"

#include <cairo.h>

#include <cstring>

namespace {

// Reserves storage without filling it, so the contents are undefined until cleared or drawn. The
// filters must be set because GL's default minifying filter expects mipmaps, which are not made
// here. The pick target needs nearest, as integer textures cannot be filtered linearly.
void AllocateTexture(GLuint name, GLint internalFormat, GLenum format, GLenum type, int w, int h, bool nearest)
{
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, type, nullptr);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Red is in the low byte: 0x0000FF80 gives about (0.5, 1, 0). glUniform writes to the program in
// use, so `program` must already be current.
void SetUniform3(const CGLProgram& program, const char* name, uint32_t color)
{
    const float rgb[3] = {static_cast<float>(color & 0xFF) / 255.f, static_cast<float>((color >> 8) & 0xFF) / 255.f,
                          static_cast<float>((color >> 16) & 0xFF) / 255.f};
    glUniform3fv(program.FindUniform(name).location, 1, rgb);
}

} // namespace

void CGLRenderContext::ResizeTargets()
{
    // An empty size, as a minimised window may report, keeps the old targets.
    if (m_width <= 0 || m_height <= 0)
        return;
    if (!GLReady()) {
        m_targetsStale = true; // made at the next frame
        return;
    }
    m_targetsStale = false;
    if (!m_framebuffer)
        m_framebuffer = std::make_unique<CGLFramebuffer>();
    m_framebuffer->Bind(GL_FRAMEBUFFER);

    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    AllocateTexture(m_textures[TEXTURE_COLOR].name, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, m_width, m_height, false);
    AllocateTexture(m_textures[TEXTURE_PICK].name, GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, m_width, m_height,
                    true);
    AllocateTexture(m_textures[TEXTURE_ISO].name, GL_RGBA32F, GL_RGBA, GL_FLOAT, m_width, m_height, true);
    AllocateTexture(m_textures[TEXTURE_FOURTH].name, GL_RGBA32F, GL_RGBA, GL_FLOAT, m_width, m_height, true);
    AllocateTexture(m_textures[TEXTURE_DEPTH].name, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, m_width,
                    m_height, true);
    glBindTexture(GL_TEXTURE_2D, 0);

    // 16 bytes per pixel are four floats: 640 x 480 needs 4,915,200 bytes. The cast comes first so
    // that the product is not computed in int.
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(m_width) * m_height * 16;
    for (CGLBuffer* b : {m_isoReadBuffer.get(), m_fourthReadBuffer.get()}) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, b->Name());
        glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // The new buffer storage holds no frame yet, so iso values count as unread until PresentFrame
    // copies some.
    m_isoValuesRead = false;

    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_textures[TEXTURE_COLOR].name, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, m_textures[TEXTURE_PICK].name, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, m_textures[TEXTURE_ISO].name, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT3, m_textures[TEXTURE_FOURTH].name, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, m_textures[TEXTURE_DEPTH].name, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is only logged; the function carries on and reports nothing to its
    // caller.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        WriteLog(LOG_SEVERE, "The off-screen framebuffer is incomplete (status " + std::to_string(status) + ").");
    const GLenum buffers[4] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                               GL_COLOR_ATTACHMENT3};
    glDrawBuffers(4, buffers);
}

bool CGLRenderContext::BeginFrame()
{
    if (m_destroyed || !m_binder->MakeCurrent())
        return false;
    m_pickCache.clear();
    m_isoCacheStale = true;
    // Deleting names needs a current context, so this must come after MakeCurrent.
    CGLDeletable::FlushDeleted();
    // Stale targets and matrices come from calls made while the context was not current; both
    // functions clear their own flag.
    if (m_targetsStale)
        ResizeTargets();
    if (m_matricesStale)
        UploadMatrices();
    UploadMaterial();
    // Bound anew for each frame, because PresentFrame unbinds it when it copies to a window.
    if (m_framebuffer)
        m_framebuffer->Bind(GL_FRAMEBUFFER);
    BindUniformBlocks();
    // Draws that bring no texture of their own sample the neutral one.
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, m_textures[TEXTURE_DEFAULT_MATERIAL].name);
    // Back to unit 0, so that a later bind that selects no unit does not replace the neutral
    // texture on unit 4.
    glActiveTexture(GL_TEXTURE0);
    glViewport(0, 0, m_width, m_height);
    return true;
}

void CGLRenderContext::ReleaseContext()
{
    m_binder->Release();
}

void CGLRenderContext::DrawBackground(uint32_t top, uint32_t bottom)
{
    if (!GLReady())
        return;
    const CGLProgram& program = *m_programs[PROGRAM_BACKGROUND];
    glUseProgram(program.Name());
    SetUniform3(program, "u_colorTop", top);
    SetUniform3(program, "u_colorBot", bottom);
    // Made at first use, when a context is known to be current; DrawOverlay shares it.
    if (!m_emptyArray)
        m_emptyArray = std::make_unique<CGLVertexArray>();
    glBindVertexArray(m_emptyArray->Name());
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

// The position in the list is the fragment output number, so a switched-off target is replaced by
// GL_NONE and the others keep their places. The setting belongs to the bound framebuffer, which
// must be the off-screen one. The fourth target, enabled by ResizeTargets, is off after any call.
void CGLRenderContext::SetDrawBuffers(GLDrawBuffers set)
{
    if (!GLReady())
        return;
    GLenum buffers[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
    if (set == GLDrawBuffers::ColorOnly)
        buffers[1] = buffers[2] = GL_NONE;
    else if (set == GLDrawBuffers::DataOnly)
        buffers[0] = GL_NONE;
    glDrawBuffers(3, buffers);
}

// The indices 1 and 2 count draw buffers, not attachments. After SetDrawBuffers(ColorOnly) those
// places are GL_NONE and only the depth would be cleared, so All or DataOnly must be set. The pick
// target holds unsigned integers and therefore needs the uiv form.
void CGLRenderContext::ClearDataTargets()
{
    if (!GLReady())
        return;
    const GLuint zeros[4] = {0, 0, 0, 0};
    const GLfloat zero[4] = {0.f, 0.f, 0.f, 0.f};
    glClearBufferuiv(GL_COLOR, 1, zeros);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearBufferfv(GL_COLOR, 2, zero);
}

void CGLRenderContext::DrawOverlay(const uint8_t* bgra, int width, int height, int stride, bool transparent)
{
    if (!bgra || width <= 0 || height <= 0 || stride < width * 4 || !GLReady())
        return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_textures[TEXTURE_OVERLAY].name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL wants the row length in pixels: a stride of 416 bytes is 104 pixels, even if the image is
    // only 100 wide. The stride must be a multiple of 4.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
    // Storage is allocated only when the size changes; otherwise the existing texture is
    // overwritten in place.
    if (static_cast<unsigned>(width) != m_overlayWidth || static_cast<unsigned>(height) != m_overlayHeight) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
        m_overlayWidth = static_cast<unsigned>(width);
        m_overlayHeight = static_cast<unsigned>(height);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    }
    // This is context-wide state; left set, it would make later texture uploads step through their
    // rows wrongly.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const CGLProgram& program = *m_programs[PROGRAM_OVERLAY];
    glUseProgram(program.Name());
    glUniform1i(program.FindUniform("uiTexture").location, 0);
    glUniform1i(program.FindUniform("transparent").location, transparent ? 1 : 0);
    // Without the scene's depth nothing drawn before can hide the overlay. Draws that follow no
    // longer see that depth either.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (!m_emptyArray)
        m_emptyArray = std::make_unique<CGLVertexArray>();
    glBindVertexArray(m_emptyArray->Name());
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

void CGLRenderContext::PresentFrame(bool readIsoValues)
{
    if (!GLReady())
        return;
    if (readIsoValues) {
        // Into the pixel-pack buffer, so the copy does not stall here; the
        // cache is filled from it only when a value is asked for.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, m_isoReadBuffer->Name());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_textures[TEXTURE_ISO].name);
        // With a pack buffer bound the last argument is an offset into it, so nullptr means its
        // start. ResizeTargets has sized the buffer for the whole texture.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    // Also set to false when nothing was read, so values left in the buffer by an earlier frame
    // are not taken for this one's.
    m_isoValuesRead = readIsoValues;
    if (!m_framebuffer)
        return;
    if (m_binder->HasWindowFramebuffer()) {
        m_framebuffer->Unbind();
        // The off-screen framebuffer is the source and framebuffer 0, the window, the target. Both
        // rectangles have the same size, so pixels are copied one to one.
        m_framebuffer->Bind(GL_READ_FRAMEBUFFER);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        m_framebuffer->Unbind();
        m_binder->Present();
    } else {
        // With no window to present to, the commands are only handed to the driver; this does not
        // wait for them to finish.
        glFlush();
    }
}

// An empty result means there was nothing to read. No pack buffer may be bound here, or GL would
// take the pointer as an offset; ResizeTargets and PresentFrame unbind theirs for that reason.
std::vector<uint8_t> CGLRenderContext::ReadColorPixels() const
{
    std::vector<uint8_t> pixels;
    if (!m_framebuffer || m_width <= 0 || m_height <= 0 || !GLReady())
        return pixels;
    const size_t row = static_cast<size_t>(m_width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(m_height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer->Name());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Leftover pack settings would shift the rows or write past the end of the tightly sized
    // array.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL counts rows from the bottom; images start at the top.
    pixels.resize(bottomUp.size());
    // With a height of 480, image row 0 comes from GL row 479.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(m_height - 1 - y) * row], row);
    return pixels;
}

void CGLRenderContext::BlitToGraphics(CGraphics2D& graphics, int width, int height) const
{
    const std::vector<uint8_t> pixels = ReadColorPixels();
    if (pixels.empty())
        return;
    CImage2D copy(m_width, m_height);
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
    // otherwise it may draw from outdated contents.
    cairo_surface_flush(copy.Surface());
    unsigned char* data = cairo_image_surface_get_data(copy.Surface());
    const int stride = cairo_image_surface_get_stride(copy.Surface());
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Source rows are tightly packed while the image has cairo's own stride, so the two
            // offsets are computed separately.
            const size_t from = (size_t(y) * m_width + x) * 4;
            std::memcpy(data + size_t(y) * stride + size_t(x) * 4, &pixels[from], 3);
            // Full alpha makes the frame cover what lies beneath it, and premultiplied colours
            // then equal the plain ones.
            data[size_t(y) * stride + size_t(x) * 4 + 3] = 0xFF;
        }
    cairo_surface_mark_dirty(copy.Surface());
    // The copy has the size of the target; the stretching to width x height happens in this call.
    graphics.DrawImage(copy, SRectF{0, 0, float(width), float(height)});
}
