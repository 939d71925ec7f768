#pragma once
// The strokes the program's small pictures are drawn with (explorer entries,
// toolbar buttons, the grid's picture rows): round pens, shapes filled and
// outlined in one call, centred bold labels, lighter tints.

#include "platform/gfx2d/CPen2D.h"
#include "platform/gfx2d/Gfx2DTypes.h"

#include <string>
#include <vector>

class CGraphics2D;

namespace picture {

// The dark grey every picture is outlined in.
inline constexpr ARGB kPictureOutline = 0xFF3A3A3A;

// A pen with round ends and joins.
CPen2D Pen(ARGB color, float width = 1.0f);
// The colour moved towards white by `amount` (0: unchanged, 1: white).
ARGB Lighter(ARGB color, float amount);

void Box(CGraphics2D& g, const SRectF& r, ARGB fill, ARGB outline = kPictureOutline);
void Polygon(CGraphics2D& g, const std::vector<SPointF>& points, ARGB fill, ARGB outline = kPictureOutline);
void Disc(CGraphics2D& g, const SRectF& r, ARGB fill, ARGB outline = kPictureOutline);
// Bold text centred on the point, on one line.
void Text(CGraphics2D& g, const std::string& text, SPointF centre, float size, ARGB color);

} // namespace picture
