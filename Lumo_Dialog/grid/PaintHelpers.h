#pragma once
// Small drawing helpers shared by the rows that paint their value cell.

#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

// The square as high as the cell at its left end.
wxRect LeadingSquare(const wxRect& cell);
// A label right of a box, inset 2 pixels, vertically centred, cut with an
// ellipsis when too long.
void DrawLabelBeside(wxDC& dc, const wxRect& cell, const wxRect& box, const wxString& label);
// A push button with its text centred.
void DrawPushButton(wxWindow* window, wxDC& dc, const wxRect& rect, const wxString& text, bool pressed = false);
