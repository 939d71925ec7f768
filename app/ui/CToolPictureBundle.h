#pragma once
// A toolbar button's picture as the toolkit's bitmap bundle: drawn by the
// program (app/shell/ToolbarPictures) at whatever size the toolbar asks for,
// 16 pixels at normal density and proportionally more on dense screens, so
// the picture stays sharp instead of being scaled up.

#include <wx/bmpbndl.h>

// The bundle of the command's picture; an empty bundle when the command
// has no picture of its own.
wxBitmapBundle ToolPictureBundle(int command);

// The command's picture at exactly that many pixels square (an invalid
// bitmap for a command without one).
wxBitmap ToolPictureBitmap(int command, int side);

// The mass-distribution mode button's picture for the quantity mode (1 to 4).
wxBitmapBundle MassDisModeBundle(int mode);
