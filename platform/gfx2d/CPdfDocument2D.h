#pragma once
// A PDF document as a printer: pages of a fixed paper size drawn through
// CGraphics2D in printer pixels at a given resolution. The file is written
// beside the target and renamed over it by Finish; a document that is never
// finished leaves the target untouched.

#include <filesystem>
#include <memory>
#include <string>

class CGraphics2D;
class CTempFileBeside;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

class CPdfDocument2D {
public:
    // Paper size in millimetres; world units of the graphics are pixels at dpi.
    CPdfDocument2D(const std::filesystem::path& path, double widthMm, double heightMm, double dpi = 300.0);
    CPdfDocument2D(const CPdfDocument2D&) = delete;
    CPdfDocument2D& operator=(const CPdfDocument2D&) = delete;
    ~CPdfDocument2D();

    bool IsOpen() const { return m_graphics != nullptr; }
    double GetWidthMm() const { return m_widthMm; }
    double GetHeightMm() const { return m_heightMm; }
    int GetWidthPixels() const;
    int GetHeightPixels() const;
    double GetDpi() const { return m_dpi; }

    // The graphics of the current page (the first page exists from the start).
    CGraphics2D& Graphics() { return *m_graphics; }
    // Ends the current page and starts the next one.
    void NewPage();
    int GetPageCount() const { return m_pages; }

    // Ends the last page and writes the file; false with a message on failure.
    bool Finish(std::string* error = nullptr);

private:
    void StartPageGraphics();

    std::filesystem::path m_path;
    std::unique_ptr<CTempFileBeside> m_temp;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    std::unique_ptr<CGraphics2D> m_graphics;
    double m_widthMm = 0.0;
    double m_heightMm = 0.0;
    double m_dpi = 300.0;
    int m_pages = 0;
};
