#pragma once
// The program's picture (the icon of its windows and the about box).

#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>

wxBitmapBundle GetProductPicture(int size);
wxIconBundle GetProductIcons();
