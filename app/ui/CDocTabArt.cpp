#include "app/ui/CDocTabArt.h"

#include <wx/aui/auibook.h>

CDocTabArt::CDocTabArt(ColourOf colourOf) : m_colourOf(std::move(colourOf)) {}

wxAuiTabArt* CDocTabArt::Clone()
{
    return new CDocTabArt(*this);
}

void CDocTabArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect,
                         int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect, int* xExtent)
{
    const wxColour colour = m_colourOf ? m_colourOf(page.window) : wxColour();
    if (!colour.IsOk()) {
        wxAuiGenericTabArt::DrawTab(dc, wnd, page, inRect, closeButtonState, outTabRect, outButtonRect, xExtent);
        return;
    }
    // The generic look draws a tab from these colours; each tab gets its own
    // for the time it is drawn, the tab area keeps the common ones.
    const wxColour base = m_baseColour, active = m_activeColour;
    const wxPen basePen = m_baseColourPen, border = m_borderPen;
    const wxBrush baseBrush = m_baseColourBrush;
    if (page.active) {
        m_activeColour = colour;
    } else {
        m_baseColour = colour;
        m_baseColourPen = wxPen(colour);
        m_baseColourBrush = wxBrush(colour);
    }
    wxAuiGenericTabArt::DrawTab(dc, wnd, page, inRect, closeButtonState, outTabRect, outButtonRect, xExtent);
    m_baseColour = base;
    m_activeColour = active;
    m_baseColourPen = basePen;
    m_borderPen = border;
    m_baseColourBrush = baseBrush;
}
