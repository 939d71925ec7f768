// The navigation feedback and the scale bar the overlay lays over the
// picture: the zoom box, the selection rectangle, the cross-hair and the
// bar that tells how long a tenth of the window is in the model.

#include "app/view/CCADViewEx.h"

#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "platform/gfx2d/CFont2D.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/CSolidBrush.h"
#include "render/CGLRenderContext.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"

#include <fmt/format.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Paints into the 2D overlay image that RenderFrame lays over the GL picture once DrawOverlay has
// finished. The navigation feedback is rebuilt at each paint from the press point, the drag point
// and the navigation state, so nothing has to be erased. The scale bar measures a stretch of
// screen in model units, rounds it through ScaleBarFor and labels the result. The cross-hair and
// the bar take their colour from OverlayColor and ContrastColor, so they follow the colour setup
// of the surface being painted.
constexpr ARGB kZoomBoxColor = 0xC89696FFu;
constexpr ARGB kZoomBoxBack = 0xFF000000u;
constexpr ARGB kSelectionColor = 0xFF96FF96u;
constexpr ARGB kRulerRed = 0xFFFF0000u;

// Swaps the byte order: the input has red in its low byte, ARGB has blue there. 0x00332211 becomes
// 0xFF112233, always opaque.
ARGB FromColorRef(uint32_t c)
{
    return MakeARGB(0xFF, uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF));
}

// The 50 percent pattern: every other pixel in the foreground colour, the
// others in the background, on a checkerboard that stays put in the window.
void FillHalftone(CGraphics2D& g, const SRectF& rect, ARGB fore, ARGB back)
{
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    // Cairo's ARGB32 wants colour channels already multiplied by alpha. With alpha 200, a channel
    // of 150 becomes (150 * 200 + 127) / 255 = 118; the 127 rounds to nearest.
    const auto premultiplied = [](ARGB c) {
        const uint32_t a = c >> 24;
        const auto ch = [a](uint32_t v) { return (v * a + 127) / 255; };
        return (a << 24) | (ch((c >> 16) & 0xFF) << 16) | (ch((c >> 8) & 0xFF) << 8) | ch(c & 0xFF);
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = premultiplied((x + y) % 2 == 0 ? fore : back);
    // Pixels written directly must be announced to cairo, just as the flush had to come before
    // touching them.
    cairo_surface_mark_dirty(tile);
    cairo_t* cr = g.Context();
    cairo_save(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // Without nearest filtering, the two colours could blend into one flat tone.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, rect.x, rect.y, rect.w, rect.h);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
}

CPen2D Pen(ARGB color)
{
    CPen2D pen;
    pen.color = color;
    pen.width = 1.0f;
    return pen;
}

} // namespace

// Compares squared RGB distances and returns whichever of black and white lies farther away; alpha
// is ignored. Grey 127 gets white, grey 128 gets black.
ARGB CCADViewEx::ContrastColor(ARGB color)
{
    const int r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    const int toBlack = r * r + g * g + b * b;
    const int toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
    // Black and a tie both take white.
    return toBlack > toWhite ? 0xFF000000u : 0xFFFFFFFFu;
}

CCADViewEx::SScaleBar CCADViewEx::ScaleBarFor(int pixels, double world)
{
    SScaleBar bar{pixels, world};
    if (world > 100.0) {
        // Lengthened to the next round value above: 234.5 becomes 240.
        const long long n = static_cast<long long>(world);
        // One less than the power of ten of n, so the step keeps two leading digits: 234 gives p =
        // 1 and a step of 10.
        const int p = static_cast<int>(std::log(double(n)) / std::log(10.0)) - 1;
        const long long step = static_cast<long long>(std::llround(std::pow(10.0, p)));
        // A value already on a step still moves up a whole one, 240 to 250. The result therefore
        // always exceeds world, and the bar never shrinks.
        const long long rounded = n + step - n % step;
        // Pixels grow by the same ratio as the value, keeping the bar true to scale: 120 pixels
        // for 234.5 become 122 for 240.
        bar.pixels = static_cast<int>(pixels * (double(rounded) / world));
        bar.value = double(rounded);
    }
    return bar;
}

std::string CCADViewEx::ScaleBarLabel(double value)
{
    return value < 10.0 ? fmt::format("{:.1f} mm", value) : fmt::format("{:.0f} mm", value);
}

void CCADViewEx::DrawNavigationFeedback(CGraphics2D& g, const SInterface& surface)
{
    // The minimum and the absolute differences keep the box valid for a drag up or to the left:
    // press (300, 200) and drag (100, 250) give a 200 by 50 box at (100, 200).
    const float x = float(std::min(m_pressPoint.x, m_dragPoint.x));
    const float y = float(std::min(m_pressPoint.y, m_dragPoint.y));
    const SRectF box{x, y, float(std::abs(m_dragPoint.x - m_pressPoint.x)),
                     float(std::abs(m_dragPoint.y - m_pressPoint.y))};
    if (m_navState == 3) {
        FillHalftone(g, box, kZoomBoxColor, kZoomBoxBack);
        g.DrawRectangle(Pen(kZoomBoxColor), box);
    } else if (m_navState == 4 && (m_buttons & 0x1)) {
        g.DrawRectangle(Pen(kSelectionColor), box);
    } else if (m_navState == 5 || m_navState == 6) {
        const CPen2D pen = Pen(ContrastColor(OverlayColor(surface, CT_BACKGROUND_GRADIENT)));
        const float cx = float(m_dragPoint.x) + 0.5f, cy = float(m_dragPoint.y) + 0.5f;
        g.DrawLine(pen, 0.0f, cy, float(surface.width), cy);
        g.DrawLine(pen, cx, 0.0f, cx, float(surface.height));
        if (m_navState == 6)
            g.DrawLine(Pen(kRulerRed), float(m_pressPoint.x), float(m_pressPoint.y), cx, cy);
    }
}

void CCADViewEx::DrawScaleBar(CGraphics2D& g, const SInterface& surface)
{
    if (m_show2D || !m_renderContext)
        return;
    const int W = surface.width, H = surface.height;
    const int M = std::max(W, H);
    const double margin = 0.04 * M;
    const double tick = 0.005 * H;
    // Sized from the longer side: a 1200 by 800 window gives 120 pixels and a margin of 48.
    const int pixels = static_cast<int>(0.1 * M);
    const CVertex a = m_renderContext->ScreenToWorld(0, 0, 0, 0, W, H, 0.0);
    const CVertex b = m_renderContext->ScreenToWorld(pixels, 0, 0, 0, W, H, 0.0);
    const double world = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    // Written as a negation so that NaN is refused too; an infinite length must not reach the
    // integer cast in ScaleBarFor.
    if (!(world > 0.0) || !std::isfinite(world))
        return;
    const SScaleBar bar = ScaleBarFor(pixels, world);
    const ARGB color = ContrastColor(OverlayColor(surface, CT_BACKGROUND_GRADIENT));
    // The right end is fixed, so a lengthened bar grows to the left.
    const float left = float(int(W - margin - bar.pixels)), right = float(int(W - margin));
    const float base = float(int(H - margin)), top = float(int(H - margin - tick));
    const std::array<SPointF, 4> line{SPointF{left, top}, SPointF{left, base}, SPointF{right, base},
                                      SPointF{right, top}};
    g.DrawLines(Pen(color), line);
    CFont2D font;
    font.family = "Arial";
    font.size = 11.0f;
    g.DrawString(ScaleBarLabel(bar.value), font, CSolidBrush{color}, SPointF{left, base + 1.0f});
}

ARGB CCADViewEx::OverlayColor(const SInterface& surface, int colorType) const
{
    // Only the colour setup is filled in, chosen by the same printer or screen test as in
    // RenderFrame, so the contrast is judged against the setup the frame is drawn with.
    DRAW_DESC desc;
    desc.colorSetup = static_cast<unsigned>(lumo::GetColorSetupIdFor(
        surface.UsesPrinterColors() ? lumo::CColorSetup::USED_FOR_PRINTER : lumo::CColorSetup::USED_FOR_SCREEN));
    return FromColorRef(PassColor(desc, colorType));
}

