/*
 * Draws toolbar buttons with the toolkit's art but gives hovered ones an outline. Both draw
 * methods ask WithoutHover for a copy of the item without its hover look, let the base class draw
 * that, then add the outline on top, where the base drawing cannot cover it.
 */
#include "app/ui/CToolBarArt.h"

#include <wx/aui/framemanager.h>
#include <wx/dc.h>

wxAuiToolBarArt* CToolBarArt::Clone()
{
    return new CToolBarArt(*this);
}

// On false `plain` is left unset and the caller draws the original item.
bool CToolBarArt::WithoutHover(const wxAuiToolBarItem& item, wxAuiToolBarItem& plain)
{
    const int state = item.GetState();
    // A pressed or disabled tool keeps the toolkit's look; a menu's button
    // held down while its menu shows (sticky) looks hovered.
    if ((state & (wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_DISABLED)) ||
        !((state & wxAUI_BUTTON_STATE_HOVER) || item.IsSticky()))
        return false;
    plain = item;
    // Only the hover bit is cleared, so a checked tool still draws as checked.
    plain.SetState(state & ~wxAUI_BUTTON_STATE_HOVER);
    plain.SetSticky(false);
    return true;
}

void CToolBarArt::DrawHoverOutline(wxDC& dc, const wxRect& rect) const
{
    dc.SetPen(wxPen(m_highlightColour));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

void CToolBarArt::DrawButton(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item, const wxRect& rect)
{
    wxAuiToolBarItem plain;
    if (!WithoutHover(item, plain))
        return wxAuiDefaultToolBarArt::DrawButton(dc, wnd, item, rect);
    wxAuiDefaultToolBarArt::DrawButton(dc, wnd, plain, rect);
    DrawHoverOutline(dc, rect);
}

void CToolBarArt::DrawDropDownButton(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item, const wxRect& rect)
{
    wxAuiToolBarItem plain;
    if (!WithoutHover(item, plain))
        return wxAuiDefaultToolBarArt::DrawDropDownButton(dc, wnd, item, rect);
    wxAuiDefaultToolBarArt::DrawDropDownButton(dc, wnd, plain, rect);
    DrawHoverOutline(dc, rect);
}
