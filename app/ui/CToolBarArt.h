#pragma once
// The look of the program's toolbars: the toolkit's own, except that the
// tool under the pointer is only outlined. The toolkit fills a hovered tool
// like a pressed one, so a check tool just switched off (the pointer still
// on it) looked as if it were still on.

#include <wx/aui/auibar.h>

class CToolBarArt : public wxAuiDefaultToolBarArt {
public:
    wxAuiToolBarArt* Clone() override;
    void DrawButton(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item, const wxRect& rect) override;
    void DrawDropDownButton(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item, const wxRect& rect) override;

private:
    // The tool without its hover look, for the toolkit to draw; whether it
    // was hovered.
    static bool WithoutHover(const wxAuiToolBarItem& item, wxAuiToolBarItem& plain);
    void DrawHoverOutline(wxDC& dc, const wxRect& rect) const;
};
