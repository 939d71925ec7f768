#pragma once
// A check box with its label; a click toggles 0 and 1 and reports the row once.

#include "Lumo_Dialog/grid/CMouseEventProperty.h"

class CCheckboxProperty : public CMouseEventProperty {
public:
    CCheckboxProperty(const wxString& caption, const wxString& name, const wxString& label, int checked);

    int Checked() const;
    const wxString& Label() const { return m_label; }

    const wxPGEditor* DoGetEditorClass() const override { return NoEditor(); }
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const override;
    void OnMouseDown(const wxPoint& point) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

private:
    wxString m_label;
};
