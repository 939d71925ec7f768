// Picture files of the usual formats, decoded by gdk-pixbuf into an ARGB
// image.

#include "platform/gfx2d/CImage2D.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <memory>

namespace {

bool IsAcceptedFormat(GdkPixbufFormat* format)
{
    if (!format)
        return false;
    // The name is a fresh copy that must go back through g_free; the format itself belongs to
    // gdk-pixbuf and is not freed.
    std::unique_ptr<gchar, decltype(&g_free)> name(gdk_pixbuf_format_get_name(format), &g_free);
    const std::string n = name ? name.get() : "";
    return n == "bmp" || n == "png" || n == "jpeg" || n == "gif";
}

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

} // namespace

CImage2D CImage2D::LoadFile(const std::filesystem::path& path, std::string* error)
{
    int w = 0;
    int h = 0;
    // Reads only enough of the file to learn its format and size, so both can be refused before
    // any pixels are decoded.
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &w, &h);
    if (!IsAcceptedFormat(format)) {
        SetError(error, "The file is missing or is no BMP, PNG, JPG or GIF picture.");
        return CImage2D(0, 0);
    }
    // Both limits are needed: 10000 x 10000 passes the edge test but exceeds the 67108864 pixels
    // allowed. The product is taken in 64 bits so that it cannot overflow.
    if (w <= 0 || h <= 0 || w > kMaxEdge || h > kMaxEdge ||
        static_cast<long long>(w) * static_cast<long long>(h) > kMaxFilePixels) {
        SetError(error, "The picture is too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels).");
        return CImage2D(0, 0);
    }
    GError* failure = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &failure);
    if (!pixbuf) {
        SetError(error, failure && failure->message ? failure->message : "The picture cannot be read.");
        if (failure)
            g_error_free(failure);
        return CImage2D(0, 0);
    }
    const int pw = gdk_pixbuf_get_width(pixbuf);
    const int ph = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // Sized from the decoded picture rather than from the header values checked above; the
    // constructor applies the edge limit again.
    CImage2D image(pw, ph);
    // The loop below relies on 8-bit samples with red, green and blue in the first three channels.
    if (!image.IsValid() || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) {
        g_object_unref(pixbuf);
        SetError(error, "The picture cannot be read.");
        return CImage2D(0, 0);
    }
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    const int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
    cairo_surface_t* s = image.Surface();
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int dstStride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < ph; ++y) {
        // Rows of both buffers may end in padding, so each row start comes from its own stride.
        const guchar* in = src + static_cast<std::ptrdiff_t>(y) * srcStride;
        auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * dstStride);
        for (int x = 0; x < pw; ++x, in += channels) {
            const unsigned a = alpha ? in[3] : 255u;
            // Same rounding as SetPixel, since cairo expects premultiplied colour: 200 at alpha
            // 128 gives 100, and alpha 255 leaves the value unchanged.
            auto pre = [a](unsigned c) { return (c * a + 127u) / 255u; };
            out[x] = (a << 24) | (pre(in[0]) << 16) | (pre(in[1]) << 8) | pre(in[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    g_object_unref(pixbuf);
    return image;
}
