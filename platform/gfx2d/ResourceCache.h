#pragma once
// Process-wide caches of the drawing resources: fonts, solid brushes and the
// pens of the program's line types. Entries are made on first request and
// live until the process ends, so callers may keep the pointers.

#include "platform/gfx2d/CFont2D.h"
#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/CSolidBrush.h"

#include <string>
#include <string_view>

class CGraphics2D;

// The font of the family, size (world units) and style bits.
const CFont2D* GetCachedGdiplusFont(std::string_view family, float size, int style);
// The font of the same family; a negative size or style keeps that of the given font.
const CFont2D* GetCachedFontVariant(const CFont2D& font, float size, int style);
const CSolidBrush* GetCachedSolidBrush(ARGB color);
// The pen of a line type: 0.175 wide (types 0, 1, 6, 8, 10 and any other),
// 0.35 (2, 7, 9, 11), 1.5 (3), 2.0 (4), 4.0 (5); dashed 6 and 7, dotted 8 and
// 9, dash-dotted 10 and 11. Bit 0 of the cap flags puts an arrow at the start,
// bit 1 at the end; other ends are round. Joins are bevelled.
const CPen2D* GetCachedGdiplusPen(ARGB color, unsigned lineType, int capFlags);
// The pen itself, as the cache builds it.
CPen2D MakeLineTypePen(ARGB color, unsigned lineType, int capFlags);

// The text when it fits the width, else its first characters followed by
// "..." as many as fit (at least one character).
std::string EllipsizeStringToWidth(const CGraphics2D& graphics, std::string_view text, int maxWidth,
                                   const CFont2D& font);
