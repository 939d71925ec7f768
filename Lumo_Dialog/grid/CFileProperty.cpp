/*
 * Edits a file name in a text control, and turns a press of the button beside it into a file
 * prompt whose answer is handed to the grid as the new value.
 */
#include "Lumo_Dialog/grid/CFileProperty.h"

#include "Lumo_Dialog/api/RowFactories.h"

#include <wx/propgrid/propgrid.h>

CFileProperty::CFileProperty(const wxString& caption, const wxString& name, const wxString& fileName,
                             std::string filter, std::string extension)
    : wxStringProperty(caption, name, fileName), m_filter(std::move(filter)), m_extension(std::move(extension))
{
}

const wxPGEditor* CFileProperty::DoGetEditorClass() const
{
    return wxPGEditor_TextCtrlAndButton;
}

bool CFileProperty::OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event)
{
    // Typing and other editor events stay with the base class.
    if (event.GetEventType() != wxEVT_BUTTON)
        return wxStringProperty::OnEvent(grid, primary, event);
    const std::string current = GetValueAsString().utf8_string();
    const std::optional<std::string> chosen = PromptRowFile(current, m_filter, m_extension);
    // No choice, or the name already shown, counts as no change, so nothing is committed.
    if (!chosen || *chosen == current)
        return false;
    // Committed by the grid like a typed name: one changed event.
    SetValueInEvent(wxString::FromUTF8(*chosen));
    return true;
}
