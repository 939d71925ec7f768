#pragma once
// A file name: typed into its text, or chosen through the file prompt its
// button opens. A chosen name commits like a typed one.

#include <wx/propgrid/props.h>

#include <string>

class CFileProperty : public wxStringProperty {
public:
    CFileProperty(const wxString& caption, const wxString& name, const wxString& fileName, std::string filter,
                  std::string extension);

    const wxPGEditor* DoGetEditorClass() const override;
    bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override;

private:
    std::string m_filter;
    std::string m_extension;
};
