#pragma once
// The symmetry case of a part as a small picture: the section split by its
// two axes of symmetry, the quadrants that are modelled filled, the ones
// that are only mirrored left empty. The explorer's profile entries and the
// grid's symmetry lists draw it from here, so that both read alike.
//
// The quadrant bits are those the mass distribution and the 3D export read:
// 1 upper left, 2 upper right, 4 lower right, 8 lower left (so 9 is the left
// half, x <= 0, 6 the right one, 3 the top and 12 the bottom).

#include "platform/gfx2d/Gfx2DTypes.h"

class CGraphics2D;

enum class ESymmetryOutline { Square, Disc };

// The quadrants of the mask, in `box` (a square reads best); the axes reach
// a little beyond the outline.
void DrawSymmetryQuadrants(CGraphics2D& g, int mask, const SRectF& box, ESymmetryOutline outline, ARGB fill,
                           ARGB outlineColor, float penWidth = 1.0f);
