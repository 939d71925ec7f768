#pragma once
// The pictures of the toolbar buttons: one small drawing per command, drawn
// by the program itself (no bitmap resources exist for the toolbars). Each
// is drawn on a 16-unit square at the size a toolbar asks for (16 pixels at
// normal density, more on dense screens) and kept in the picture cache, so a
// picture is drawn once per size.

#include "platform/gfx2d/CImage2D.h"

#include <vector>

// Every command that has a picture of its own.
const std::vector<int>& ToolPictureCommands();

// Whether the command has a picture.
bool HasToolPicture(int command);

// The picture of the command drawn on a square of `side` pixels; an empty
// image for a command without one or a side below 1.
CImage2D DrawToolPicture(int command, int side);

// The picture cache's number of the command's picture at that size (the
// size is part of the number, so the sizes of several screens live side by
// side); 0 for a command without a picture or a side out of 1..255.
unsigned ToolPictureId(int command, int side);

// The cached picture of the command at that size, drawn on first use; null
// when the command has none. UI thread only.
const CImage2D* GetToolPicture(int command, int side);

// The mass-distribution mode button (20626) shows the quantity mode the
// curves were derived with (1 to 4; anything else as 1): drawn and cached
// as the command pictures are.
CImage2D DrawMassDisModePicture(int mode, int side);
const CImage2D* GetMassDisModePicture(int mode, int side);
