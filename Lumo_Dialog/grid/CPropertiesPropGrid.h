#pragma once
// The properties grid: commits of rows that change without an editor (spin,
// toggle, button, slider) arrive as the grid's own changed event, the mouse
// reaches our rows through hit tests, and a refused value is marked in its
// cell, never in a message box.

#include <wx/propgrid/propgrid.h>

class CMouseEventProperty;

class CPropertiesPropGrid : public wxPropertyGrid {
public:
    CPropertiesPropGrid(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxPG_DEFAULT_STYLE);
    ~CPropertiesPropGrid() override;

    // Reports the row changed: one changed event, as a typed edit sends.
    void NotifyRowChanged(wxPGProperty* row);

    // Redraws a row and its open editor's text, keeping the editor's controls.
    void RedrawRow(wxPGProperty* row);

    // The value cell of a row in client coordinates (empty when hidden).
    wxRect ValueRect(const wxPGProperty* row) const;

    CMouseEventProperty* HoveredRow() const { return m_hovered; }
    // A row going away is no longer the hovered one.
    void ForgetRow(const CMouseEventProperty* row);

protected:
    void DoShowPropertyError(wxPGProperty* property, const wxString& msg) override;

private:
    CMouseEventProperty* RowAt(const wxPoint& pt, wxPoint* inCell) const;
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void SetHovered(CMouseEventProperty* row);

    CMouseEventProperty* m_hovered = nullptr;
    // The cell the tooltip was last decided for (compared, never followed).
    const wxPGProperty* m_tipProperty = nullptr;
    int m_tipColumn = -1;
};
