#pragma once
// A raster image of 32-bit ARGB pixels: a drawing target (through
// CGraphics2D) and a picture to draw. Written to PNG files.

#include "platform/gfx2d/Gfx2DTypes.h"

#include <cstddef>
#include <filesystem>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

class CImage2D {
public:
    // Largest edge accepted; larger requests give an empty image.
    static constexpr int kMaxEdge = 32767;

    // Transparent black pixels; an empty image when a size is not positive or too large.
    CImage2D(int width, int height);
    CImage2D(const CImage2D&) = delete;
    CImage2D& operator=(const CImage2D&) = delete;
    CImage2D(CImage2D&& other) noexcept;
    CImage2D& operator=(CImage2D&& other) noexcept;
    ~CImage2D();

    bool IsValid() const { return m_surface != nullptr; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // The pixel (not premultiplied); 0 outside the image.
    ARGB GetPixel(int x, int y) const;
    void SetPixel(int x, int y, ARGB color);
    void Clear(ARGB color);

    // Writes the image as PNG beside the target first and renames it over
    // the target when complete. False with a message on failure.
    bool SavePng(const std::filesystem::path& path, std::string* error = nullptr) const;

    // Reads a PNG file into a new image; an empty image when the file is
    // missing or not a PNG (stored reference pictures of tests).
    static CImage2D LoadPng(const std::filesystem::path& path);
    // The same from the bytes of a PNG file in memory (embedded pictures).
    static CImage2D LoadPng(const unsigned char* bytes, std::size_t size);

    // Largest image a picture file may hold (pixels); a background scan of
    // a few hundred megabytes would stall the program and is refused.
    static constexpr long long kMaxFilePixels = 64LL * 1024 * 1024;
    // Reads a BMP, PNG, JPEG or GIF file (the first frame of an animation).
    // An empty image, with the reason in error, when the file is missing,
    // unreadable, of another format or larger than the limits above; its
    // size is checked before its pixels are decoded.
    static CImage2D LoadFile(const std::filesystem::path& path, std::string* error = nullptr);

    cairo_surface_t* Surface() const { return m_surface; }

private:
    cairo_surface_t* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
};
