#pragma once
// The project windows' tabs, each in its own colour: the active tab fades
// from white into it, the others are filled with it. The colour of a page
// comes from the notebook, which keeps it for the page's life.

#include <wx/aui/tabart.h>

#include <functional>

class CDocTabArt : public wxAuiGenericTabArt {
public:
    using ColourOf = std::function<wxColour(const wxWindow* page)>;
    explicit CDocTabArt(ColourOf colourOf);

    wxAuiTabArt* Clone() override;
    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect, int closeButtonState,
                 wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override;

private:
    ColourOf m_colourOf;
};
