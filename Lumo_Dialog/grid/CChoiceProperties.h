#pragma once
// Choice rows: texts with data words (and picture indices) chosen from a
// drop-down list, and the list of pictures whose value is the index.

#include "Lumo_Dialog/api/RowDesc.h"

#include <wx/propgrid/props.h>

#include <vector>

class CComboBoxExProp : public wxEnumProperty {
public:
    CComboBoxExProp(const wxString& caption, const wxString& name, const std::vector<SRowChoice>& choices,
                    const wxString& shown);

    const std::vector<SRowChoice>& Options() const { return m_options; }
    // The shown text; a text that is no option shows as it is.
    wxString Text() const;
    void SetText(const wxString& text);

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;

private:
    std::vector<SRowChoice> m_options;
    wxString m_free; // a text set by the page that no option has
};

class CIconListProp : public wxEnumProperty {
public:
    CIconListProp(const wxString& caption, const wxString& name, const std::vector<SRowChoice>& captions, int selected);
    const std::vector<SRowChoice>& Options() const { return m_options; }
    // The caption of the chosen picture (the list's entries are its index).
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;

private:
    std::vector<SRowChoice> m_options;
};
