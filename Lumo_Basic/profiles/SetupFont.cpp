/*
 * Turns the stored font of a colour setup into a cached drawing font for the screen or the
 * printer. The output selects the setup, and the setup's font is then sized by the y display
 * scale; the user-interface scale is only kept here and plays no part in the size. Both scales are
 * atomics that start at 1.0.
 */
#include "Lumo_Basic/profiles/SetupFont.h"

#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/settings/CConfigStorage.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/ResourceCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {
std::atomic<double> g_uiScale{1.0};
std::atomic<double> g_displayScaleY{1.0};

// The setters ignore a value that fails this test and keep the previous scale: NaN, infinity,
// zero, negatives and anything above 16.
bool UsableScale(double s) { return std::isfinite(s) && s > 0.0 && s <= 16.0; }
} // namespace

double GetUIScale() { return g_uiScale.load(); }

void SetUIScale(double scale)
{
    if (UsableScale(scale))
        g_uiScale.store(scale);
}

double GetDisplayScaleY() { return g_displayScaleY.load(); }

void SetDisplayScaleY(double scale)
{
    if (UsableScale(scale))
        g_displayScaleY.store(scale);
}

const CFont2D* GetCachedFontForCFont(const lumo::SLogFont& font)
{
    // A height of INT_MIN has no absolute value in int; take it as a double.
    const double height = std::fabs(static_cast<double>(font.height));
    // A height of -13 at scale 1.25 gives 16.25 and so size 16. The cap of 10000 is applied before
    // the narrowing to float.
    const float size = static_cast<float>(std::trunc(std::min(height * GetDisplayScaleY(), 10000.0)));
    int style = 0;
    if (font.weight > 400)
        style |= FONT_STYLE_BOLD;
    if (font.italic)
        style |= FONT_STYLE_ITALIC;
    if (font.underline)
        style |= FONT_STYLE_UNDERLINE;
    if (font.strikeOut)
        style |= FONT_STYLE_STRIKEOUT;
    return GetCachedGdiplusFont(font.faceName, size, style);
}

const CFont2D* GetSetupFont(bool printer)
{
    const int output = printer ? OUTPUT_PRINTER : OUTPUT_SCREEN;
    const int32_t id = lumo::GetColorSetupIdFor(output);
    const lumo::CColorSetup* setup = lumo::GetColorSetups().GetById(id);
    // If the id finds no setup, a default-constructed one supplies the font; that temporary lives
    // until the call has returned.
    return GetCachedFontForCFont(setup ? setup->GetFont() : lumo::CColorSetup().GetFont());
}

const CFont2D* GetSetupFontForGraphics(const CGraphics2D& graphics) { return GetSetupFont(graphics.IsPrinter()); }

std::string EllipsizeStringToWidth(const CGraphics2D& graphics, std::string_view text, int maxWidth,
                                   const CFont2D* font)
{
    return EllipsizeStringToWidth(graphics, text, maxWidth, font ? *font : *GetSetupFontForGraphics(graphics));
}
