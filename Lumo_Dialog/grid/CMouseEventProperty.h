#pragma once
// A row that hears the mouse: the grid hands it enter, leave, moves and the
// left button over its value, and asks it to paint its value cell. An open
// editor takes the mouse from the grid, so rows that react to clicks open
// no editor.

#include <wx/propgrid/property.h>

class CPropertiesPropGrid;

class CMouseEventProperty : public wxPGProperty {
public:
    CMouseEventProperty(const wxString& label, const wxString& name);
    ~CMouseEventProperty() override;

    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    // Points are relative to the value cell's top-left corner.
    virtual void OnMouseMove(const wxPoint&) {}
    virtual void OnMouseDown(const wxPoint&) {}
    virtual void OnMouseUp(const wxPoint&) {}

    // Paints the value cell; false leaves it to the grid's own drawing.
    virtual bool PaintValue(wxDC&, const wxRect&, wxWindow*) const { return false; }

    wxPGCellRenderer* GetCellRenderer(int column) const override;
    // The value as plain text (rows without sub-rows must say it themselves).
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;

    // The grid this row is on when it is one of ours.
    CPropertiesPropGrid* Grid() const;

protected:
    bool m_hover = false;
};

// An editor that opens no control: rows edited by clicks only.
const wxPGEditor* NoEditor();
