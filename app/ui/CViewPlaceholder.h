#pragma once
// What a project window shows in its centre until the CAD view takes the
// place: where the project lies and what it holds, read again after each of
// the project's change events.

#include "Lumo_Basic/events/CEventManager.h"

#include <wx/panel.h>

class CDocumentBase;
class wxListBox;
class wxStaticText;

class CViewPlaceholder : public wxPanel {
public:
    CViewPlaceholder(wxWindow* parent, CDocumentBase& doc);

    // Reads the project again; a document that closed shows nothing.
    void ShowDocument();
    void ForgetDocument() { m_doc = nullptr; }
    wxString GetHeading() const;
    wxArrayString GetLines() const;

private:
    CDocumentBase* m_doc;
    wxStaticText* m_heading = nullptr;
    wxListBox* m_lines = nullptr;
    SEventRegistration m_changeHandler;
};
