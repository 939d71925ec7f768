#pragma once
// The one draw path of every piece of geometry: 3D views (OpenGL passes)
// and 2D output (wires, fills, hatches and dimension texts on a 2D
// graphics), as the draw descriptor says.

#include "platform/gfx2d/Gfx2DTypes.h"

#include <array>
#include <cstdint>
#include <string_view>

class CBemGde;
class CGraphics2D;
class CGeo;
class CGeoProxy;
struct DRAW_DESC;

// Draws the entity and everything below it (groups, proxies, multiple
// instances) in the descriptor's pass. `proxy`: the proxy through which geo
// is drawn, whose colours and selection state apply. Nothing for null.
void Draw(CGeo* geo, DRAW_DESC* desc, CGeoProxy* proxy = nullptr);

// Sets the colour of the entity for the current pass: the material in GL
// mode, the descriptor's pen (wire) or brush in 2D mode. Returns false, and
// sets nothing, for a colour word naming a colour type that does not exist
// (logged once per word); such an entity is not drawn.
bool ApplyDrawColor(CGeo& owner, DRAW_DESC& desc, bool wire);

// The colour (red in the low byte) of a colour type from the descriptor's
// colour setup, or from the screen defaults for setup 0.
uint32_t PassColor(const DRAW_DESC& desc, int colorType);

// One display item of a dimension: its text (2D mode only) and geometry.
void DrawBem(CBemGde* item, DRAW_DESC* desc);

// A flag-shaped label around the rectangle: a tag whose tip points left and
// lies at (r.x, r.y + r.h / 2).
std::array<SPointF, 6> BuildFlagPolygon(const SRectF& r);

// A black text of the drawing face at `size`, turned by `angle` (radians,
// counter-clockwise on the page) about `at`; alignment from `format` when given.
void DrawRotatedText(CGraphics2D& graphics, std::string_view text, SPointF at, double size, double angle,
                     const SStringFormat* format = nullptr);
