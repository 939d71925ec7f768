#pragma once
// The pictures of two choice lists of the grid, each on a cell the caller
// gives: how the mass distribution lays its sections through a part (the
// spine-line methods), and what quantity the iso colours show. Each drawing
// shows the part or the roll in the outline colours of the section pictures
// and the thing the option is about stressed in red.

#include "platform/gfx2d/Gfx2DTypes.h"

#include <vector>

class CGraphics2D;

// The spine-line methods in the order of their list: 0 sections across the
// main direction (no spine line), 1 across the spine line, 2 along the
// shortest flow lines to the spine line, 3 around the axis of a rotationally
// symmetrical part.
inline constexpr int kMassDisMethodCount = 4;
void DrawMassDisMethod(CGraphics2D& g, int method, const SRectF& cell);

// The iso modes that have a picture, in the order of the iso-colour list
// (the radius modes' sign variants are shown as their family's mode).
const std::vector<int>& IsoModePictureModes();
// The picture of a mode in that order; -1 for a mode without one.
int IsoModePictureIndex(int mode);
// The mode's picture in the cell (a square reads best); nothing for a mode
// without one.
void DrawIsoModePicture(CGraphics2D& g, int mode, const SRectF& cell);
