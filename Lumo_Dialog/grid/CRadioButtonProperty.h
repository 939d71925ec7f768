#pragma once
// Radio buttons of one group share one member list; a click ticks one, clears
// the others and names it in the group row. Ticking by the page reports
// nothing.

#include "Lumo_Dialog/grid/CMouseEventProperty.h"

#include <memory>
#include <vector>

class CRadioButtonProperty : public CMouseEventProperty {
public:
    // `previous`: a radio button of the group to join, nullptr for a new group.
    CRadioButtonProperty(const wxString& label, const wxString& caption, const wxString& name,
                         CRadioButtonProperty* previous);
    ~CRadioButtonProperty() override;

    bool Ticked() const;
    const wxString& Label() const { return m_label; }
    const std::vector<CRadioButtonProperty*>& Group() const { return *m_group; }
    // Sets the tick without reporting; a group row takes the label.
    void SetTicked(bool ticked);

    const wxPGEditor* DoGetEditorClass() const override { return NoEditor(); }
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const override;
    void OnMouseDown(const wxPoint& point) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

private:
    wxString m_label;
    std::shared_ptr<std::vector<CRadioButtonProperty*>> m_group;
};

// The row holding a group of radio buttons: its text is the ticked label.
class CRadioButtonExProp : public wxPGProperty {
public:
    CRadioButtonExProp(const wxString& caption, const wxString& name);
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant&, const wxString&, int = 0) const override { return false; }
};
