/*
 * Draws shapes, images and text on a cairo context in world coordinates. Init shifts the context
 * by half a device pixel and keeps that matrix as the base on which the world transform is
 * composed; rectangle fills, clips, images and text take the half back so that they start at pixel
 * edges. Shapes build a path, set the pen or brush, then stroke or fill. Text goes through
 * SLayout, for measuring and drawing alike, which picks between Pango's own glyph drawing and
 * scaled outlines. Some refused calls leave a status for GetLastStatus to hand out, others just
 * return.
 */
#include "platform/gfx2d/CGraphics2D.h"

#include "platform/gfx2d/CImage2D.h"
#include "platform/gfx2d/CPath2D.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Text must be valid UTF-8 for the layout; invalid bytes become U+FFFD.
std::string ValidUtf8(std::string_view text)
{
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return std::string(text);
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(fixed);
    g_free(fixed);
    return out;
}

// The largest factor by which the matrix stretches a length.
double Stretch(const cairo_matrix_t& m)
{
    // a and c are the squared lengths of the matrix's two columns and b is their dot product; the
    // result is the root of the larger eigenvalue of that symmetric 2x2 matrix. A scale of 3 by 2
    // gives a = 9, c = 4, b = 0, half = 2.5 and so sqrt(6.5 + 2.5) = 3.
    const double a = m.xx * m.xx + m.yx * m.yx;
    const double b = m.xx * m.xy + m.yx * m.yy;
    const double c = m.xy * m.xy + m.yy * m.yy;
    const double half = (a - c) / 2.0;
    return std::sqrt((a + c) / 2.0 + std::sqrt(half * half + b * b));
}

// The font engine builds no glyphs of a font whose size, times the
// stretch of the transform it is drawn under, reaches about 65,000, and a
// face that failed once fails for every size after it: in every later
// paint and in the fonts a PDF embeds when it ends. Text beyond these
// limits is laid out untransformed at a moderate size and its outlines are
// scaled to the target.
constexpr double kLargestGlyphPixels = 256.0;
// Compared with the size in pixels times the stretch once more, so the stretch counts twice: size
// 2 under a stretch of 100 is only 200 pixels high, but 200 * 100 = 20000 is over the limit.
constexpr double kLargestSizeTimesStretch = 16384.0;
constexpr double kOutlineLayoutSize = 64.0;
// Glyphs taller than this on the target show nothing legible (and leave
// the target's coordinate range): they are not drawn.
constexpr double kLargestDrawnPixels = 1.0e6;

// An untransformed context of this thread, to lay out text that is drawn
// as outlines.
cairo_t* ScratchContext()
{
    struct SScratch {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        SScratch(const SScratch&) = delete;
        SScratch& operator=(const SScratch&) = delete;
        SScratch() = default;
        ~SScratch()
        {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    // One context for each thread, made at first use and destroyed when the thread ends. Its
    // matrix stays the identity, since nothing here transforms it.
    thread_local SScratch scratch;
    return scratch.cr;
}

// One layout per text: unhinted metrics, so that measured widths do not
// depend on the transform or the target and scale exactly with the size.
// Text the font engine cannot build at its size on the target is laid out
// on the scratch context at kOutlineLayoutSize; `scale` brings it back to
// its size.
struct SLayout {
    PangoLayout* layout = nullptr;
    double scale = 1.0;
    // False when the text is too large on the target to be drawn at all.
    bool drawable = true;

    // Picks the host context and layout size first, because the layout takes its resolution and
    // transform from the context it is created on; then sets font options, font, decorations and
    // text. The transform of cr at this moment decides the choice, so set it before building the
    // layout.
    SLayout(cairo_t* cr, std::string_view text, const CFont2D& font)
    {
        // A size that is not finite falls back to 12; zero and negative sizes become 0.01.
        const double size = std::isfinite(font.size) ? std::clamp<double>(font.size, 0.01, 10000.0) : 12.0;
        double layoutSize = size;
        cairo_t* host = cr;
        cairo_matrix_t ctm;
        cairo_get_matrix(cr, &ctm);
        const double stretch = Stretch(ctm);
        const double pixels = size * stretch;
        // Size 300 under no scaling is 300 pixels, over 256, so the layout is made at 64 with
        // scale = 300 / 64 = 4.6875. A pixel size that is not finite also lands here and is marked
        // as not drawable, yet the layout is still built and can be measured.
        if (!std::isfinite(pixels) || pixels > kLargestGlyphPixels || pixels * stretch > kLargestSizeTimesStretch) {
            drawable = std::isfinite(pixels) && pixels <= kLargestDrawnPixels;
            layoutSize = kOutlineLayoutSize;
            scale = size / layoutSize;
            host = ScratchContext();
        }
        outlines = host != cr;
        layout = pango_cairo_create_layout(host);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(pango_layout_get_context(layout), FALSE);
        // The context's options were changed after the layout was created, so the layout has to be
        // told to drop what it derived from the old ones.
        pango_layout_context_changed(layout);

        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, font.InstalledFamilies().c_str());
        // An absolute size is in device units rather than points, so the resolution of the font
        // map does not enter into it.
        pango_font_description_set_absolute_size(desc, layoutSize * PANGO_SCALE);
        pango_font_description_set_weight(desc, (font.style & FONT_STYLE_BOLD) ? PANGO_WEIGHT_BOLD
                                                                              : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(desc, (font.style & FONT_STYLE_ITALIC) ? PANGO_STYLE_ITALIC
                                                                               : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
        if (font.style & (FONT_STYLE_UNDERLINE | FONT_STYLE_STRIKEOUT)) {
            PangoAttrList* attrs = pango_attr_list_new();
            if (font.style & FONT_STYLE_UNDERLINE)
                pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (font.style & FONT_STYLE_STRIKEOUT)
                pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
            pango_layout_set_attributes(layout, attrs);
            pango_attr_list_unref(attrs);
        }
        // Pango copies the text, so this string may go out of scope once the layout has it.
        const std::string valid = ValidUtf8(text);
        pango_layout_set_text(layout, valid.c_str(), static_cast<int>(valid.size()));
    }
    ~SLayout() { g_object_unref(layout); }
    SLayout(const SLayout&) = delete;
    SLayout& operator=(const SLayout&) = delete;

    // Advance width and line height, in world units.
    void Size(double& w, double& h) const
    {
        // Extents come in Pango units of the layout's own size: PANGO_SCALE turns them into units
        // and scale into world units. The correction for empty lines is added before scaling
        // because it is in Pango units too.
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        w = scale * static_cast<double>(logical.width) / PANGO_SCALE;
        h = scale * (static_cast<double>(logical.height) + EmptyLinesExcess()) / PANGO_SCALE;
    }

    // A line without text (an empty text, the line after a closing line
    // break) is as high as a line with text under an unscaled transform;
    // under a scaled one (a print preview's picture) the font engine makes
    // it as many times higher again as the scale shrinks: what that adds, in
    // Pango units, to be taken off.
    double EmptyLinesExcess() const
    {
        int empty = 0;
        double emptyHeight = 0.0;
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        do {
            const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            // A line of zero length holds no text; its reported height is summed so that it can be
            // set against the height of a real line.
            if (line && line->length == 0) {
                PangoRectangle extent;
                pango_layout_iter_get_line_extents(it, nullptr, &extent);
                ++empty;
                emptyHeight += extent.height;
            }
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        if (empty == 0)
            return 0.0;
        // The height of a line holding one space stands for the right height. It is measured on a
        // copy, so the layout keeps its text and attributes.
        PangoLayout* probe = pango_layout_copy(layout);
        pango_layout_set_attributes(probe, nullptr);
        pango_layout_set_text(probe, " ", 1);
        PangoRectangle space;
        pango_layout_get_extents(probe, nullptr, &space);
        g_object_unref(probe);
        // Expected height less reported height, so the result is negative when the empty lines
        // came out too high, and Size adds it. One empty line reported as 40960 where a space
        // measures 20480 gives -20480.
        return empty * static_cast<double>(space.height) - emptyHeight;
    }

    // Wraps the lines at the width (world units).
    void WrapAt(double width) { pango_layout_set_width(layout, static_cast<int>(width / scale * PANGO_SCALE)); }

    // Fills the text with the current source, its top left at the current point.
    void Show(cairo_t* cr) const
    {
        // A layout built on the target is brought up to date with the target's present transform,
        // which may have been moved or rotated since, and drawn as glyphs.
        if (!outlines) {
            pango_cairo_update_layout(cr, layout);
            pango_cairo_show_layout(cr, layout);
            return;
        }
        // The outlines as the scratch context lays them out, laid down
        // scaled about the text's corner.
        cairo_t* scratch = ScratchContext();
        // The scratch context is shared by the texts of this thread, so its path is emptied before
        // use and again after the copy.
        cairo_new_path(scratch);
        cairo_move_to(scratch, 0, 0);
        pango_cairo_update_layout(scratch, layout);
        pango_cairo_layout_path(scratch, layout);
        cairo_path_t* outline = cairo_copy_path(scratch);
        cairo_new_path(scratch);
        double x = 0, y = 0;
        // The corner must be read before cairo_new_path, which discards the current point.
        cairo_get_current_point(cr, &x, &y);
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, scale, scale);
        // Appending a path that carries an error would put the target context into that error for
        // good; without it the fill below has nothing to paint.
        if (outline->status == CAIRO_STATUS_SUCCESS)
            cairo_append_path(cr, outline);
        cairo_path_destroy(outline);
        cairo_fill(cr);
        cairo_restore(cr);
    }

private:
    // Set when the layout was built on the scratch context; Show then must not draw it as glyphs
    // on the target.
    bool outlines = false;
};

// A text call that left the context failing may have left a font face of
// this thread's font map failing too, and with it every later text of every
// paint: a new font map builds its faces afresh.
void RenewFontsAfterFailure(cairo_t* cr, cairo_status_t before)
{
    // Renews only when the context went from good to failing during this text call. A cairo
    // context keeps its error, so without the first test each later text on a failed context would
    // throw the font map away again.
    if (before == CAIRO_STATUS_SUCCESS && cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        pango_cairo_font_map_set_default(nullptr);
}

// How far to move the start of an extent so that the anchor falls on its near edge, middle or far
// edge: for an extent of 80, 0, -40 or -80. It serves both axes.
double AlignOffset(ETextAlign align, double extent)
{
    switch (align) {
    case ETextAlign::Center:
        return -extent / 2.0;
    case ETextAlign::Far:
        return -extent;
    default:
        return 0.0;
    }
}

bool Finite(SPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Finite(const SRectF& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h); }

} // namespace

CGraphics2D::CGraphics2D(CImage2D& image) : m_ownsContext(true), m_target(ETarget::Image)
{
    // An invalid image gets no context; the public calls test m_cr before they touch cairo.
    if (!image.IsValid())
        return;
    m_cr = cairo_create(image.Surface());
    Init();
}

CGraphics2D::CGraphics2D(cairo_t* context, ETarget target) : m_target(target)
{
    if (!context)
        return;
    // Takes a reference of its own, which the destructor gives back, so the caller still has to
    // release the one it holds.
    m_cr = cairo_reference(context);
    m_ownsContext = true;
    Init();
}

CGraphics2D::~CGraphics2D()
{
    if (m_cr && m_ownsContext)
        cairo_destroy(m_cr);
}

void CGraphics2D::Init()
{
    // Whole coordinates at pixel centres: half a device pixel to the right and down.
    double hx = 0.5, hy = 0.5;
    // The half pixel is converted through the matrix the context came with: under a scale of 2 it
    // becomes a quarter of a unit.
    cairo_device_to_user_distance(m_cr, &hx, &hy);
    cairo_translate(m_cr, hx, hy);
    cairo_matrix_t m;
    // Read after the shift, so the base includes it and ResetTransform brings it back. The six
    // values are stored in the order cairo_matrix_init takes them.
    cairo_get_matrix(m_cr, &m);
    m_base[0] = m.xx, m_base[1] = m.yx, m_base[2] = m.xy, m_base[3] = m.yy, m_base[4] = m.x0, m_base[5] = m.y0;
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
}

void CGraphics2D::Save()
{
    if (m_cr)
        cairo_save(m_cr);
}

// Each Restore needs an earlier Save: cairo treats an unmatched restore as an error, and the
// context stays unusable after it. Transform, clip and antialiasing come back, but the stored base
// is not part of the saved state.
void CGraphics2D::Restore()
{
    if (m_cr)
        cairo_restore(m_cr);
}

void CGraphics2D::TranslateTransform(float dx, float dy)
{
    if (!m_cr)
        return Fail(EGfxStatus::WrongState);
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return Fail(EGfxStatus::InvalidParameter);
    // The new step applies to coordinates before the steps already set: translating by 10 and then
    // scaling by 2 sends x = 3 to 3 * 2 + 10 = 16.
    cairo_translate(m_cr, dx, dy);
}

void CGraphics2D::ScaleTransform(float sx, float sy)
{
    // A zero or infinite scale would make the matrix singular and the context unusable.
    if (!m_cr)
        return Fail(EGfxStatus::WrongState);
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0.0f || sy == 0.0f)
        return Fail(EGfxStatus::InvalidParameter);
    cairo_scale(m_cr, sx, sy);
}

void CGraphics2D::RotateTransform(float degrees)
{
    // Unlike the translate and scale calls, a missing context or an angle that is not finite is
    // passed over without a status.
    if (m_cr && std::isfinite(degrees))
        cairo_rotate(m_cr, degrees * kDegToRad);
}

void CGraphics2D::ResetTransform()
{
    if (!m_cr)
        return;
    // Goes back to the base rather than to the identity, which would lose the half-pixel shift and
    // whatever matrix the context arrived with.
    cairo_matrix_t m;
    cairo_matrix_init(&m, m_base[0], m_base[1], m_base[2], m_base[3], m_base[4], m_base[5]);
    cairo_set_matrix(m_cr, &m);
}

SMatrix2D CGraphics2D::GetWorldTransform() const
{
    if (!m_cr) {
        Fail(EGfxStatus::WrongState);
        return {};
    }
    // current = world followed by base, so world = current followed by base^-1.
    cairo_matrix_t current, base;
    cairo_get_matrix(m_cr, &current);
    cairo_matrix_init(&base, m_base[0], m_base[1], m_base[2], m_base[3], m_base[4], m_base[5]);
    if (cairo_matrix_invert(&base) != CAIRO_STATUS_SUCCESS) {
        Fail(EGfxStatus::GenericError);
        return {};
    }
    cairo_matrix_t world;
    // cairo_matrix_multiply applies its second argument first matrix's result, so this undoes the
    // base after the current transform.
    cairo_matrix_multiply(&world, &current, &base);
    return {world.xx, world.yx, world.xy, world.yy, world.x0, world.y0};
}

void CGraphics2D::SetWorldTransform(const SMatrix2D& m)
{
    if (!m_cr) {
        Fail(EGfxStatus::WrongState);
        return;
    }
    // A zero determinant means the matrix flattens the plane and cannot be inverted; cairo would
    // put the context into an error state for it. The determinant is tested for being finite as
    // well, since finite entries can still overflow in the products.
    const double det = m.xx * m.yy - m.xy * m.yx;
    if (!std::isfinite(m.xx) || !std::isfinite(m.yx) || !std::isfinite(m.xy) || !std::isfinite(m.yy) ||
        !std::isfinite(m.x0) || !std::isfinite(m.y0) || !std::isfinite(det) || det == 0.0) {
        Fail(EGfxStatus::InvalidParameter);
        return;
    }
    cairo_matrix_t world, base, current;
    cairo_matrix_init(&world, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
    cairo_matrix_init(&base, m_base[0], m_base[1], m_base[2], m_base[3], m_base[4], m_base[5]);
    // Replaces the world transform instead of adding to it. World comes first and base second, the
    // order GetWorldTransform takes apart, so a matrix read there can be set again here.
    cairo_matrix_multiply(&current, &world, &base);
    cairo_set_matrix(m_cr, &current);
}

// Reading clears the status: a second call straight after the first returns Ok.
EGfxStatus CGraphics2D::GetLastStatus()
{
    const EGfxStatus status = m_lastStatus;
    m_lastStatus = EGfxStatus::Ok;
    return status;
}

void CGraphics2D::CheckTarget() const
{
    // A cairo context never leaves its error state, so once it has failed, every later call that
    // ends with this check reports the error again.
    if (m_cr && cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
        Fail(EGfxStatus::GenericError);
}

void CGraphics2D::SetClip(const SRectF& rect)
{
    if (!m_cr || !Finite(rect))
        return;
    // Dropping the old clip first makes the new rectangle replace it; cairo_clip alone could only
    // narrow it.
    cairo_reset_clip(m_cr);
    cairo_new_path(m_cr);
    // The clip holds whole pixels from the rectangle's edges, not half ones.
    cairo_rectangle(m_cr, rect.x - 0.5, rect.y - 0.5, rect.w, rect.h);
    cairo_clip(m_cr);
}

void CGraphics2D::ResetClip()
{
    if (m_cr)
        cairo_reset_clip(m_cr);
}

void CGraphics2D::SetAntialias(bool on)
{
    if (m_cr)
        cairo_set_antialias(m_cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// Turns the 0 to 255 channels into cairo's 0 to 1. Like ApplyPen and the path builders, it relies
// on its caller having tested m_cr.
void CGraphics2D::SetSource(ARGB color)
{
    cairo_set_source_rgba(m_cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0,
                          AlphaOf(color) / 255.0);
}

// Sets colour, width, caps, join and dashes for the next stroke and returns the width used, in
// world units, which the arrow heads are sized from.
double CGraphics2D::ApplyPen(const CPen2D& pen)
{
    SetSource(pen.color);
    double ux = 1.0, uy = 0.0;
    // The length of one device pixel in world units is the least width, so thin lines stay visible
    // when zoomed out: under a scale of 0.25 one pixel is 4 units and a pen of width 1 is drawn at
    // 4. A negative width counts by its magnitude, and one that is not finite becomes one pixel.
    cairo_device_to_user_distance(m_cr, &ux, &uy);
    const double onePixel = std::hypot(ux, uy);
    double width = std::isfinite(pen.width) ? std::fabs(pen.width) : 0.0;
    width = std::max(width, onePixel);
    cairo_set_line_width(m_cr, width);

    auto capOf = [](ELineCap c) {
        switch (c) {
        case ELineCap::Round:
            return CAIRO_LINE_CAP_ROUND;
        case ELineCap::Square:
            return CAIRO_LINE_CAP_SQUARE;
        default:
            return CAIRO_LINE_CAP_BUTT;
        }
    };
    // cairo has one cap for both ends, so the start cap decides unless it is an arrow, and then
    // the end cap does. With arrows at both ends the line is cut flat. The heads themselves are
    // drawn by StrokeWithCaps.
    const ELineCap plain = pen.startCap != ELineCap::ArrowAnchor ? pen.startCap : pen.endCap;
    cairo_set_line_cap(m_cr, capOf(plain == ELineCap::ArrowAnchor ? ELineCap::Flat : plain));
    switch (pen.join) {
    case ELineJoin::Bevel:
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_BEVEL);
        break;
    case ELineJoin::Round:
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
        break;
    default:
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
        break;
    }

    std::vector<double> dashes;
    // Custom dashes win over the dash style. Lengths are multiples of the pen width, so a Dash pen
    // of width 2 draws 6 units and leaves 2 free; negative custom entries count as 0.
    if (!pen.customDash.empty()) {
        for (float d : pen.customDash)
            dashes.push_back(std::isfinite(d) ? std::max(0.0, static_cast<double>(d)) * width : 0.0);
    } else {
        switch (pen.dash) {
        case EDashStyle::Dash:
            dashes = {3, 1};
            break;
        case EDashStyle::Dot:
            dashes = {1, 1};
            break;
        case EDashStyle::DashDot:
            dashes = {3, 1, 1, 1};
            break;
        case EDashStyle::DashDotDot:
            dashes = {3, 1, 1, 1, 1, 1};
            break;
        default:
            break;
        }
        for (double& d : dashes)
            d *= width;
    }
    // Dashes of no length at all would make the stroke invisible or invalid.
    double total = 0.0;
    for (double d : dashes)
        total += d;
    // Half a width into the pattern, so that the dots of a one-pixel line
    // along a pixel row start on whole pixels.
    if (total > 0.0)
        cairo_set_dash(m_cr, dashes.data(), static_cast<int>(dashes.size()), -width / 2.0);
    else
        cairo_set_dash(m_cr, nullptr, 0, 0.0);
    return width;
}

void CGraphics2D::DrawArrowHead(const CPen2D& pen, double width, SPointF tip, SPointF from)
{
    const double dx = tip.x - from.x, dy = tip.y - from.y;
    const double len = std::hypot(dx, dy);
    if (len <= 0.0)
        return;
    // The unit vector along the line gives the base point, and its perpendicular (-uy, ux) the two
    // corners. With width 1, tip (10, 0) and from (0, 0), the base is at (6, 0) and the corners
    // are at (6, 2) and (6, -2). Equal points give no direction, hence the return above.
    const double ux = dx / len, uy = dy / len;
    const double headLength = 4.0 * width, halfWidth = 2.0 * width;
    const double bx = tip.x - ux * headLength, by = tip.y - uy * headLength;
    cairo_new_path(m_cr);
    cairo_move_to(m_cr, tip.x, tip.y);
    cairo_line_to(m_cr, bx - uy * halfWidth, by + ux * halfWidth);
    cairo_line_to(m_cr, bx + uy * halfWidth, by - ux * halfWidth);
    cairo_close_path(m_cr);
    SetSource(pen.color);
    cairo_fill(m_cr);
}

void CGraphics2D::StrokeWithCaps(const CPen2D& pen, std::span<const SPointF> points, bool closed)
{
    // A single point makes no line. The points are checked one by one below, so the rest of a line
    // survives a bad one.
    if (!m_cr || points.size() < 2)
        return;
    cairo_new_path(m_cr);
    bool started = false;
    for (SPointF p : points) {
        // A point that is not finite breaks the line there.
        if (!Finite(p)) {
            started = false;
            continue;
        }
        if (started)
            cairo_line_to(m_cr, p.x, p.y);
        else
            cairo_move_to(m_cr, p.x, p.y);
        started = true;
    }
    if (closed)
        cairo_close_path(m_cr);
    // The path is stroked before any head is drawn, because DrawArrowHead starts a new path.
    // Closed outlines have no ends and return without heads.
    const double width = ApplyPen(pen);
    cairo_stroke(m_cr);
    if (closed)
        return;
    // Each head points along the line's last stretch at its end, so both the end point and its
    // neighbour must be finite.
    if (pen.startCap == ELineCap::ArrowAnchor && Finite(points[0]) && Finite(points[1]))
        DrawArrowHead(pen, width, points[0], points[1]);
    const size_t n = points.size();
    if (pen.endCap == ELineCap::ArrowAnchor && Finite(points[n - 1]) && Finite(points[n - 2]))
        DrawArrowHead(pen, width, points[n - 1], points[n - 2]);
}

void CGraphics2D::DrawLine(const CPen2D& pen, SPointF a, SPointF b)
{
    const SPointF pts[2] = {a, b};
    StrokeWithCaps(pen, pts, false);
}

void CGraphics2D::DrawLines(const CPen2D& pen, std::span<const SPointF> points) { StrokeWithCaps(pen, points, false); }

void CGraphics2D::DrawPolygon(const CPen2D& pen, std::span<const SPointF> points) { StrokeWithCaps(pen, points, true); }

void CGraphics2D::FillPolygon(const CSolidBrush& brush, std::span<const SPointF> points)
{
    if (!m_cr || points.size() < 3)
        return;
    cairo_new_path(m_cr);
    bool started = false;
    for (SPointF p : points) {
        // A point that is not finite is left out and its neighbours are joined directly, whereas
        // StrokeWithCaps breaks the line there: a fill needs one closed outline.
        if (!Finite(p))
            continue;
        if (started)
            cairo_line_to(m_cr, p.x, p.y);
        else
            cairo_move_to(m_cr, p.x, p.y);
        started = true;
    }
    cairo_close_path(m_cr);
    SetSource(brush.color);
    cairo_fill(m_cr);
}

// The outline runs through pixel centres, so with a one-pixel pen and no scaling a rectangle of
// width 10 touches 11 pixel columns, one more than FillRectangle covers.
void CGraphics2D::DrawRectangle(const CPen2D& pen, const SRectF& r)
{
    const SPointF pts[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    StrokeWithCaps(pen, pts, true);
}

void CGraphics2D::FillRectangle(const CSolidBrush& brush, const SRectF& r)
{
    if (!m_cr || !Finite(r))
        return;
    cairo_new_path(m_cr);
    // Filled areas cover whole pixels: from the pixel at the left edge to the
    // one before the right edge, as the fills of the window system did.
    cairo_rectangle(m_cr, r.x - 0.5, r.y - 0.5, r.w, r.h);
    // With x = 10 and w = 5 the path runs from 9.5 to 14.5, which the base shift moves to 10 to 15
    // on an unscaled target: exactly pixels 10 to 14.
    SetSource(brush.color);
    cairo_fill(m_cr);
}

void CGraphics2D::EllipsePath(const SRectF& b, float startDeg, float sweepDeg, bool whole)
{
    cairo_new_path(m_cr);
    // An extent of zero would make the scale below singular and the context unusable; the path
    // stays empty and nothing is drawn.
    if (b.w == 0.0f || b.h == 0.0f)
        return;
    cairo_save(m_cr);
    cairo_translate(m_cr, b.x + b.w / 2.0, b.y + b.h / 2.0);
    cairo_scale(m_cr, b.w / 2.0, b.h / 2.0);
    if (whole) {
        cairo_arc(m_cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_close_path(m_cr);
    } else {
        const double a0 = startDeg * kDegToRad, a1 = (startDeg + sweepDeg) * kDegToRad;
        // cairo_arc adds full turns until the end angle is past the start, so a sweep of -90 would
        // come out as 270 the other way; negative sweeps need cairo_arc_negative.
        if (sweepDeg >= 0)
            cairo_arc(m_cr, 0, 0, 1, a0, a1);
        else
            cairo_arc_negative(m_cr, 0, 0, 1, a0, a1);
    }
    // The path is not part of the saved state and survives the restore. The stretch does not, so
    // the pen that follows keeps an even width all round.
    cairo_restore(m_cr);
}

void CGraphics2D::DrawEllipse(const CPen2D& pen, const SRectF& bounds)
{
    if (!m_cr || !Finite(bounds))
        return;
    EllipsePath(bounds, 0, 360, true);
    ApplyPen(pen);
    cairo_stroke(m_cr);
}

void CGraphics2D::FillEllipse(const CSolidBrush& brush, const SRectF& bounds)
{
    if (!m_cr || !Finite(bounds))
        return;
    // The same path as DrawEllipse, without the half-pixel move of FillRectangle, so an outline
    // with the same bounds is centred on the edge of the fill.
    EllipsePath(bounds, 0, 360, true);
    SetSource(brush.color);
    cairo_fill(m_cr);
}

void CGraphics2D::DrawArc(const CPen2D& pen, const SRectF& bounds, float startDeg, float sweepDeg)
{
    if (!m_cr || !Finite(bounds) || !std::isfinite(startDeg) || !std::isfinite(sweepDeg))
        return;
    // More than a full turn would draw over itself, so 400 becomes 360. The arc stays open: it is
    // not joined to the centre or to its start.
    sweepDeg = std::clamp(sweepDeg, -360.0f, 360.0f);
    EllipsePath(bounds, startDeg, sweepDeg, false);
    ApplyPen(pen);
    cairo_stroke(m_cr);
}

// Replaces the context's current path with the recorded elements. One with a coordinate that is
// not finite is skipped whole, and the next element carries on from the last point that was
// accepted.
void CGraphics2D::AddPath(const CPath2D& path)
{
    cairo_new_path(m_cr);
    for (const CPath2D::SElement& e : path.Elements()) {
        switch (e.op) {
        case CPath2D::EOp::Move:
            if (Finite(e.p[0]))
                cairo_move_to(m_cr, e.p[0].x, e.p[0].y);
            break;
        case CPath2D::EOp::Line:
            if (Finite(e.p[0]))
                cairo_line_to(m_cr, e.p[0].x, e.p[0].y);
            break;
        case CPath2D::EOp::Cubic:
            if (Finite(e.p[0]) && Finite(e.p[1]) && Finite(e.p[2]))
                cairo_curve_to(m_cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
            break;
        case CPath2D::EOp::Arc: {
            // An arc packs its data into points: p[0] is the centre, p[1] holds radius and start
            // angle, p[2].x the sweep in degrees. An infinite sweep is clamped to a full turn,
            // while NaN passes through the clamp and is caught by the test below. cairo joins the
            // current point to the arc's start with a line.
            const double r = e.p[1].x, start = e.p[1].y, sweep = std::clamp<double>(e.p[2].x, -360.0, 360.0);
            if (!Finite(e.p[0]) || !std::isfinite(r) || !std::isfinite(start) || !std::isfinite(sweep))
                break;
            const double a0 = start * kDegToRad, a1 = (start + sweep) * kDegToRad;
            if (sweep >= 0)
                cairo_arc(m_cr, e.p[0].x, e.p[0].y, std::fabs(r), a0, a1);
            else
                cairo_arc_negative(m_cr, e.p[0].x, e.p[0].y, std::fabs(r), a0, a1);
            break;
        }
        case CPath2D::EOp::Close:
            cairo_close_path(m_cr);
            break;
        }
    }
}

void CGraphics2D::DrawPath(const CPen2D& pen, const CPath2D& path)
{
    if (!m_cr || path.IsEmpty())
        return;
    AddPath(path);
    ApplyPen(pen);
    cairo_stroke(m_cr);
}

void CGraphics2D::FillPath(const CSolidBrush& brush, const CPath2D& path)
{
    if (!m_cr || path.IsEmpty())
        return;
    AddPath(path);
    SetSource(brush.color);
    cairo_fill(m_cr);
}

void CGraphics2D::DrawImage(const CImage2D& image, const SRectF& dest)
{
    if (!m_cr || !image.IsValid() || !Finite(dest) || dest.w == 0.0f || dest.h == 0.0f)
        return;
    cairo_save(m_cr);
    // Moves and scales so that one unit is one image pixel: a 100-pixel-wide image in a width of
    // 50 gets a scale of 0.5. The source is set after this, because cairo fixes a pattern to the
    // transform in force at that time.
    cairo_translate(m_cr, dest.x - 0.5, dest.y - 0.5);
    cairo_scale(m_cr, dest.w / image.GetWidth(), dest.h / image.GetHeight());
    cairo_set_source_surface(m_cr, image.Surface(), 0, 0);
    // Repeats the border pixels outwards, so that a scaled image does not blend with transparency
    // along its edges.
    cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(m_cr, 0, 0, image.GetWidth(), image.GetHeight());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

SRectF CGraphics2D::MeasureString(std::string_view text, const CFont2D& font) const
{
    if (!m_cr) {
        Fail(EGfxStatus::WrongState);
        return {};
    }
    // Taken before the layout is built, since building and measuring may already make the context
    // fail. Text too large to draw is measured all the same, and empty text has the height of one
    // line.
    const cairo_status_t before = cairo_status(m_cr);
    SLayout layout(m_cr, text, font);
    double w = 0, h = 0;
    layout.Size(w, h);
    RenewFontsAfterFailure(m_cr, before);
    CheckTarget();
    return {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
}

void CGraphics2D::DrawString(std::string_view text, const CFont2D& font, const CSolidBrush& brush, SPointF at,
                             const SStringFormat& format)
{
    if (!m_cr)
        return Fail(EGfxStatus::WrongState);
    if (!Finite(at))
        return Fail(EGfxStatus::InvalidParameter);
    if (text.empty())
        return;
    const cairo_status_t before = cairo_status(m_cr);
    SLayout layout(m_cr, text, font);
    if (!layout.drawable)
        return Fail(EGfxStatus::InvalidParameter);
    // Measured before the context is moved or rotated, under the transform the layout was built
    // for.
    double w = 0, h = 0;
    layout.Size(w, h);
    cairo_save(m_cr);
    // The origin goes to the anchor and the rotation turns about it. The alignment offset applied
    // below then lies along the rotated text: a centred text of 80 by 20 starts at (-40, -10).
    cairo_translate(m_cr, at.x - 0.5, at.y - 0.5);
    if (format.angleDeg != 0.0f && std::isfinite(format.angleDeg))
        cairo_rotate(m_cr, format.angleDeg * kDegToRad);
    // The layout has no width set, so this lines up the lines of a multi-line text within the
    // widest one; the offset below places the block as a whole.
    if (format.align == ETextAlign::Center)
        pango_layout_set_alignment(layout.layout, PANGO_ALIGN_CENTER);
    else if (format.align == ETextAlign::Far)
        pango_layout_set_alignment(layout.layout, PANGO_ALIGN_RIGHT);
    cairo_move_to(m_cr, AlignOffset(format.align, w), AlignOffset(format.lineAlign, h));
    SetSource(brush.color);
    layout.Show(m_cr);
    cairo_restore(m_cr);
    RenewFontsAfterFailure(m_cr, before);
    CheckTarget();
    // The observer gets the box in world coordinates, without the half-pixel move. Rotated text
    // has no upright box of this size and is not reported.
    if (m_textObserver && format.angleDeg == 0.0f)
        m_textObserver(text, SRectF{static_cast<float>(at.x + AlignOffset(format.align, w)),
                                    static_cast<float>(at.y + AlignOffset(format.lineAlign, h)),
                                    static_cast<float>(w), static_cast<float>(h)});
}

void CGraphics2D::DrawString(std::string_view text, const CFont2D& font, const CSolidBrush& brush,
                             const SRectF& rect, const SStringFormat& format)
{
    if (!m_cr)
        return Fail(EGfxStatus::WrongState);
    if (!Finite(rect))
        return Fail(EGfxStatus::InvalidParameter);
    if (text.empty() || rect.w <= 0.0f || rect.h <= 0.0f)
        return;
    const cairo_status_t before = cairo_status(m_cr);
    SLayout layout(m_cr, text, font);
    if (!layout.drawable)
        return Fail(EGfxStatus::InvalidParameter);
    // Must come before Size, which has to see the wrapped lines. A word wider than the rectangle
    // is broken between characters.
    if (format.wrap) {
        layout.WrapAt(rect.w);
        pango_layout_set_wrap(layout.layout, PANGO_WRAP_WORD_CHAR);
    }
    if (format.align == ETextAlign::Center)
        pango_layout_set_alignment(layout.layout, PANGO_ALIGN_CENTER);
    else if (format.align == ETextAlign::Far)
        pango_layout_set_alignment(layout.layout, PANGO_ALIGN_RIGHT);
    double w = 0, h = 0;
    layout.Size(w, h);
    // A wrapped layout already places its lines across the rectangle's width.
    const double x = format.wrap ? rect.x : rect.x - AlignOffset(format.align, rect.w) + AlignOffset(format.align, w);
    // Moves to the matching edge or middle of the rectangle, then back by the text's share.
    // Centring a height of 20 in a rectangle at y = 10 with height 100 gives 10 + 50 - 10 = 50.
    // Unwrapped text is placed across in the same way.
    const double y = rect.y - AlignOffset(format.lineAlign, rect.h) + AlignOffset(format.lineAlign, h);
    // The clip narrows the one in force and ends with the restore. cairo_clip uses up the path, so
    // the text's start point is set after it.
    cairo_save(m_cr);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, rect.x - 0.5, rect.y - 0.5, rect.w, rect.h);
    cairo_clip(m_cr);
    cairo_move_to(m_cr, x - 0.5, y - 0.5);
    SetSource(brush.color);
    layout.Show(m_cr);
    cairo_restore(m_cr);
    RenewFontsAfterFailure(m_cr, before);
    CheckTarget();
    if (m_textObserver) {
        // What shows of the text: its box cut to the rectangle.
        const double left = std::max<double>(x, rect.x), top = std::max<double>(y, rect.y);
        const double right = std::min<double>(x + w, rect.x + rect.w), bottom = std::min<double>(y + h, rect.y + rect.h);
        // Text that lies wholly outside the rectangle shows nothing and is not reported.
        if (right > left && bottom > top)
            m_textObserver(text, SRectF{static_cast<float>(left), static_cast<float>(top),
                                        static_cast<float>(right - left), static_cast<float>(bottom - top)});
    }
}
