/*
 * Owns one cairo ARGB32 surface and converts, loads and saves its pixels. The surface and its two
 * sizes change together: either a surface with positive sizes, or null with zero sizes, which the
 * pixel methods test before they touch memory. cairo keeps colours premultiplied by alpha, so
 * GetPixel and SetPixel convert while callers see plain ARGB. Both LoadPng forms end in
 * CopyOfRead, and SavePng streams into a temporary file that must be committed to become the
 * target.
 */
#include "platform/gfx2d/CImage2D.h"

#include "platform/gfx2d/TempFileBeside.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <utility>

CImage2D::CImage2D(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxEdge || height > kMaxEdge)
        return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo reports failure through an error surface rather than null, so the status decides; the
    // members are set only after it passes, which keeps a failed image empty.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return;
    }
    m_surface = s;
    m_width = width;
    m_height = height;
}

namespace {

// Read position in a caller's buffer; at never passes size, so size - at cannot wrap.
struct SPngBytes {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
};

cairo_status_t ReadPngBytes(void* closure, unsigned char* out, unsigned int length)
{
    auto* in = static_cast<SPngBytes*>(closure);
    // cairo needs the full length on each call, so a truncated buffer is an error and not a short
    // read.
    if (in->size - in->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, in->data + in->at, length);
    in->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// An ARGB copy of a surface read from PNG; an empty image when reading failed.
CImage2D CopyOfRead(cairo_surface_t* read);

} // namespace

CImage2D CImage2D::LoadPng(const unsigned char* bytes, std::size_t size)
{
    if (!bytes || size == 0)
        return CImage2D(0, 0);
    SPngBytes in{bytes, size, 0};
    // The reader state may live on the stack because cairo pulls the whole stream before this call
    // returns.
    return CopyOfRead(cairo_image_surface_create_from_png_stream(&ReadPngBytes, &in));
}

CImage2D CImage2D::LoadPng(const std::filesystem::path& path)
{
    return CopyOfRead(cairo_image_surface_create_from_png(path.c_str()));
}

namespace {

// Takes over the reference to read and releases it on every path, error surfaces included.
CImage2D CopyOfRead(cairo_surface_t* read)
{
    CImage2D image(0, 0);
    const bool ok = cairo_surface_status(read) == CAIRO_STATUS_SUCCESS;
    const int w = ok ? cairo_image_surface_get_width(read) : 0;
    const int h = ok ? cairo_image_surface_get_height(read) : 0;
    if (ok && w > 0 && h > 0 && w <= CImage2D::kMaxEdge && h <= CImage2D::kMaxEdge) {
        // Copied onto an ARGB image, whatever the file's own format.
        CImage2D copy(w, h);
        if (copy.IsValid()) {
            cairo_t* cr = cairo_create(copy.Surface());
            cairo_set_source_surface(cr, read, 0, 0);
            // SOURCE copies colour and alpha as they are instead of blending them over the new
            // image.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_flush(copy.Surface());
            image = std::move(copy);
        }
    }
    cairo_surface_destroy(read);
    return image;
}

} // namespace

CImage2D::CImage2D(CImage2D&& other) noexcept
    : m_surface(std::exchange(other.m_surface, nullptr)), m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0))
{
}

CImage2D& CImage2D::operator=(CImage2D&& other) noexcept
{
    // Without this test a self-assignment would destroy the surface it is about to keep.
    if (this != &other) {
        if (m_surface)
            cairo_surface_destroy(m_surface);
        m_surface = std::exchange(other.m_surface, nullptr);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
    }
    return *this;
}

CImage2D::~CImage2D()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

ARGB CImage2D::GetPixel(int x, int y) const
{
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // Drawing still pending in cairo must reach memory before the pixels are read directly.
    cairo_surface_flush(m_surface);
    const unsigned char* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    const uint8_t a = AlphaOf(p);
    // Fully transparent pixels hold no colour to recover, and the division below needs a non-zero
    // alpha.
    if (a == 0)
        return 0;
    if (a == 255)
        return p;
    // Stored premultiplied.
    auto un = [a](uint8_t c) { return static_cast<uint8_t>((c * 255 + a / 2) / a); };
    return MakeARGB(a, un(RedOf(p)), un(GreenOf(p)), un(BlueOf(p)));
}

void CImage2D::SetPixel(int x, int y, ARGB color)
{
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    cairo_surface_flush(m_surface);
    unsigned char* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
    const uint8_t a = AlphaOf(color);
    // Rounds to the nearest step, so low alpha loses colour detail: red 200 at alpha 128 is stored
    // as 100, and GetPixel gives back 199.
    auto pre = [a](uint8_t c) { return static_cast<uint8_t>((c * a + 127) / 255); };
    reinterpret_cast<uint32_t*>(row)[x] = MakeARGB(a, pre(RedOf(color)), pre(GreenOf(color)), pre(BlueOf(color)));
    // Tells cairo that the memory changed behind its back, so that it drops anything cached from
    // the old pixels.
    cairo_surface_mark_dirty(m_surface);
}

void CImage2D::Clear(ARGB color)
{
    if (!m_surface)
        return;
    cairo_t* cr = cairo_create(m_surface);
    // SOURCE replaces the pixels; with the default operator a transparent colour would leave the
    // old picture in place. cairo premultiplies the colour itself.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0,
                          AlphaOf(color) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

namespace {
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length)
{
    auto* file = static_cast<std::FILE*>(closure);
    // A short write, such as on a full disk, becomes a cairo error that ends up in SavePng's
    // status.
    return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}
} // namespace

bool CImage2D::SavePng(const std::filesystem::path& path, std::string* error) const
{
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!m_surface)
        return fail("no image to write to " + path.string());
    CTempFileBeside temp(path);
    if (!temp.IsOpen())
        return fail("cannot create a temporary file beside " + path.string());
    cairo_surface_flush(m_surface);
    const cairo_status_t status = cairo_surface_write_to_png_stream(m_surface, WriteToFile, temp.File());
    if (status != CAIRO_STATUS_SUCCESS)
        return fail("cannot write " + path.string() + ": " + cairo_status_to_string(status));
    std::string message;
    // Reached only with a completely encoded PNG; the earlier returns leave without committing.
    if (!temp.Commit(&message))
        return fail(message);
    return true;
}
