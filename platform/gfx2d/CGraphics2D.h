#pragma once
// The drawing interface of the program's 2D output: lines, polylines,
// rectangles, ellipses, arcs, paths, images and text with alignment and
// rotation, under a world transform and a clip rectangle.
//
// One class draws on every target: a raster image (CImage2D, written as
// PNG), a page of a PDF document (CPdfDocument2D, the printed output) and a
// window's paint context (the cairo context the window toolkit hands out).
// Pixel centres lie on whole world coordinates, so a one-pixel line at x = 5
// covers exactly pixel column 5 and a rectangle from 0 to 10 covers the
// pixels 0 to 9 plus half of the pixels on its edges.

#include "platform/gfx2d/CFont2D.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/CSolidBrush.h"
#include "platform/gfx2d/Gfx2DTypes.h"

#include <functional>
#include <span>
#include <string_view>

typedef struct _cairo cairo_t;
class CImage2D;
class CPath2D;

class CGraphics2D {
public:
    enum class ETarget : uint8_t { Image, Printer, Window };

    // Draws on the image (which must outlive the graphics).
    explicit CGraphics2D(CImage2D& image);
    // Draws through a context owned by the caller (a window's paint, a PDF
    // page); its current transform becomes the base of the world transform.
    CGraphics2D(cairo_t* context, ETarget target);
    CGraphics2D(const CGraphics2D&) = delete;
    CGraphics2D& operator=(const CGraphics2D&) = delete;
    ~CGraphics2D();

    ETarget GetTarget() const { return m_target; }
    // True when the output goes to paper (fonts and widths follow the printer).
    bool IsPrinter() const { return m_target == ETarget::Printer; }
    bool IsValid() const { return m_cr != nullptr; }
    // The status of the last failing text or transform call, reset to Ok by asking.
    EGfxStatus GetLastStatus();

    // --- state ----------------------------------------------------------------
    // Save pushes transform and clip; Restore pops them.
    void Save();
    void Restore();
    void TranslateTransform(float dx, float dy);
    void ScaleTransform(float sx, float sy);
    // Clockwise on screen (pixel y down), in degrees.
    void RotateTransform(float degrees);
    void ResetTransform();
    // The world transform on top of the target's own (identity after construction).
    SMatrix2D GetWorldTransform() const;
    // Replaces the world transform; a singular or non-finite one is refused (InvalidParameter).
    void SetWorldTransform(const SMatrix2D& m);
    // Replaces the clip by the rectangle (in world units).
    void SetClip(const SRectF& rect);
    void ResetClip();
    void SetAntialias(bool on);

    // --- lines and shapes -----------------------------------------------------
    void DrawLine(const CPen2D& pen, SPointF a, SPointF b);
    void DrawLine(const CPen2D& pen, float x1, float y1, float x2, float y2) { DrawLine(pen, {x1, y1}, {x2, y2}); }
    // An open polyline through the points, joined with the pen's joins.
    void DrawLines(const CPen2D& pen, std::span<const SPointF> points);
    void DrawPolygon(const CPen2D& pen, std::span<const SPointF> points);
    void FillPolygon(const CSolidBrush& brush, std::span<const SPointF> points);
    void DrawRectangle(const CPen2D& pen, const SRectF& rect);
    void FillRectangle(const CSolidBrush& brush, const SRectF& rect);
    void DrawEllipse(const CPen2D& pen, const SRectF& bounds);
    void FillEllipse(const CSolidBrush& brush, const SRectF& bounds);
    // The part of the ellipse in bounds from the start angle through the
    // sweep, degrees, clockwise on screen for a positive sweep.
    void DrawArc(const CPen2D& pen, const SRectF& bounds, float startDeg, float sweepDeg);
    void DrawPath(const CPen2D& pen, const CPath2D& path);
    void FillPath(const CSolidBrush& brush, const CPath2D& path);
    // The whole image scaled into the rectangle.
    void DrawImage(const CImage2D& image, const SRectF& dest);

    // --- text -----------------------------------------------------------------
    // The box of the text laid out at the origin in one line per line break:
    // x and y 0, w and h its advance width and line heights.
    SRectF MeasureString(std::string_view text, const CFont2D& font) const;
    // Text placed against the point as the format says (default: top left at the point).
    void DrawString(std::string_view text, const CFont2D& font, const CSolidBrush& brush, SPointF at,
                    const SStringFormat& format = {});
    // Text placed inside the rectangle and clipped to it; wrapped at words unless the format says not.
    void DrawString(std::string_view text, const CFont2D& font, const CSolidBrush& brush, const SRectF& layout,
                    const SStringFormat& format);

    // Told of every text shown, with its box in world units before the clip:
    // lets a check of a drawing see what it wrote where (overlapping labels).
    using TextObserver = std::function<void(std::string_view text, const SRectF& box)>;
    void SetTextObserver(TextObserver observer) { m_textObserver = std::move(observer); }

    cairo_t* Context() const { return m_cr; }

private:
    void Init();
    // Records a failure (and an error state of the target) for GetLastStatus.
    void Fail(EGfxStatus status) const { m_lastStatus = status; }
    void CheckTarget() const;
    void SetSource(ARGB color);
    // Sets width, dashes, caps and joins; returns the width used.
    double ApplyPen(const CPen2D& pen);
    void StrokeWithCaps(const CPen2D& pen, std::span<const SPointF> points, bool closed);
    void DrawArrowHead(const CPen2D& pen, double width, SPointF tip, SPointF from);
    void AddPath(const CPath2D& path);
    void EllipsePath(const SRectF& bounds, float startDeg, float sweepDeg, bool whole);

    cairo_t* m_cr = nullptr;
    bool m_ownsContext = false;
    ETarget m_target = ETarget::Image;
    double m_base[6] = {1, 0, 0, 1, 0, 0};
    mutable EGfxStatus m_lastStatus = EGfxStatus::Ok;
    TextObserver m_textObserver;
};
