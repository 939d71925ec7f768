/*
 * Computes where a value cell's box goes and draws text beside it or on a button, cutting the text
 * to the room left. No state is kept between calls.
 */
#include "Lumo_Dialog/grid/PaintHelpers.h"

#include <wx/control.h>
#include <wx/renderer.h>

wxRect LeadingSquare(const wxRect& cell)
{
    const int side = std::max(cell.height - 2, 4);
    return {cell.x + 1, cell.y + (cell.height - side) / 2, side, side};
}

void DrawLabelBeside(wxDC& dc, const wxRect& cell, const wxRect& box, const wxString& label)
{
    // GetRight is the last pixel inside, so two pixels stay free after the box and two before the
    // cell's end.
    wxRect text(box.GetRight() + 3, cell.y, cell.GetRight() - box.GetRight() - 4, cell.height);
    if (text.width <= 0 || label.empty())
        return;
    const wxString shown = wxControl::Ellipsize(label, dc, wxELLIPSIZE_END, text.width);
    dc.DrawLabel(shown, text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

void DrawPushButton(wxWindow* window, wxDC& dc, const wxRect& rect, const wxString& text, bool pressed)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    wxRendererNative::Get().DrawPushButton(window, dc, rect, pressed ? int(wxCONTROL_PRESSED) : 0);
    wxRect inner = rect;
    inner.Deflate(2);
    // Ellipsize still gets a positive width when deflating leaves none.
    const wxString shown = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, std::max(inner.width, 1));
    dc.DrawLabel(shown, inner, wxALIGN_CENTER);
}
