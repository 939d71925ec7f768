#pragma once
// The fonts of the colour setups as drawing fonts, and the display scales
// that size them.

#include "platform/gfx2d/CFont2D.h"

class CGraphics2D;

namespace lumo {
struct SLogFont;
}

// The user-interface scale (1 or 2), set at start-up from the screen's pixels per inch.
double GetUIScale();
void SetUIScale(double scale);
// Logical pixels per inch in y over 96, set at start-up.
double GetDisplayScaleY();
void SetDisplayScaleY(double scale);

// The cached drawing font of a stored font: size |height| x the display
// scale (whole pixels), bold above weight 400, italic, underline and
// strikeout from the flags, the stored face name.
const CFont2D* GetCachedFontForCFont(const lumo::SLogFont& font);
// The font of the colour setup of the printer (true) or the screen (false).
const CFont2D* GetSetupFont(bool printer);
// The setup font for the output of the graphics: the printer's when it prints.
const CFont2D* GetSetupFontForGraphics(const CGraphics2D& graphics);
// The text shortened with "..." to the width; a null font means the setup font of the graphics.
std::string EllipsizeStringToWidth(const CGraphics2D& graphics, std::string_view text, int maxWidth,
                                   const CFont2D* font);
