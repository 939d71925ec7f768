/*
 * Writes a multi-page PDF through cairo into a temporary file, with one CGraphics2D at a time
 * drawing on the current page. The constructor opens the first page, NewPage ends it and starts
 * another, and Finish must be called to complete the file and commit it. A null context marks a
 * document that failed to open or is already finished.
 */
#include "platform/gfx2d/CPdfDocument2D.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/TempFileBeside.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;

cairo_status_t WritePdfBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* file = static_cast<std::FILE*>(closure);
    return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

bool SaneSize(double mm) { return std::isfinite(mm) && mm > 0.0 && mm <= 5000.0; }
} // namespace

CPdfDocument2D::CPdfDocument2D(const std::filesystem::path& path, double widthMm, double heightMm, double dpi)
    : m_path(path), m_widthMm(widthMm), m_heightMm(heightMm), m_dpi(dpi)
{
    // On any failure here the context stays null, which NewPage ignores and Finish reports.
    if (!SaneSize(widthMm) || !SaneSize(heightMm) || !std::isfinite(dpi) || dpi < 1.0 || dpi > 4800.0)
        return;
    m_temp = std::make_unique<CTempFileBeside>(path);
    if (!m_temp->IsOpen())
        return;
    const double toPoints = kPointsPerInch / kMmPerInch;
    m_surface = cairo_pdf_surface_create_for_stream(WritePdfBytes, m_temp->File(), widthMm * toPoints,
                                                    heightMm * toPoints);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
        return;
    m_cr = cairo_create(m_surface);
    m_pages = 1;
    StartPageGraphics();
}

// The graphics borrows the context, so it goes first. Destroying an unfinished surface can still
// write to the temporary file, which as a member outlives this body.
CPdfDocument2D::~CPdfDocument2D()
{
    m_graphics.reset();
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

// The page width in world units: 210 mm at 600 dpi is 4960.6, rounded to 4961.
int CPdfDocument2D::GetWidthPixels() const { return static_cast<int>(std::lround(m_widthMm / kMmPerInch * m_dpi)); }

int CPdfDocument2D::GetHeightPixels() const { return static_cast<int>(std::lround(m_heightMm / kMmPerInch * m_dpi)); }

void CPdfDocument2D::StartPageGraphics()
{
    // Ends the old graphics before the context it uses is reset, so a pointer to it is invalid
    // after a page change.
    m_graphics.reset();
    cairo_identity_matrix(m_cr);
    cairo_reset_clip(m_cr);
    // World units are printer pixels.
    const double scale = kPointsPerInch / m_dpi;
    // PDF units are points: at 600 dpi one pixel is 72 / 600 = 0.12 points. Set before the
    // graphics is created, which takes the current transform as its base.
    cairo_scale(m_cr, scale, scale);
    m_graphics = std::make_unique<CGraphics2D>(m_cr, CGraphics2D::ETarget::Printer);
}

void CPdfDocument2D::NewPage()
{
    if (!m_cr)
        return;
    m_graphics.reset();
    cairo_show_page(m_cr);
    ++m_pages;
    StartPageGraphics();
}

bool CPdfDocument2D::Finish(std::string* error)
{
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!m_cr)
        return fail("cannot create the PDF file " + m_path.string());
    m_graphics.reset();
    cairo_show_page(m_cr);
    cairo_destroy(m_cr);
    m_cr = nullptr;
    // Writes the rest of the PDF, so the status is read after this and before the surface is
    // released.
    cairo_surface_finish(m_surface);
    const cairo_status_t status = cairo_surface_status(m_surface);
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS)
        return fail("cannot write " + m_path.string() + ": " + cairo_status_to_string(status));
    std::string message;
    // Commits only once cairo has reported every write as successful.
    if (!m_temp->Commit(&message))
        return fail(message);
    return true;
}
