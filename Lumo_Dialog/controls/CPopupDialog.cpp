#include "Lumo_Dialog/controls/CPopupDialog.h"

#include <wx/frame.h>

CPopupDialog::CPopupDialog(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxFRAME_FLOAT_ON_PARENT)
{
    Bind(wxEVT_ACTIVATE, &CPopupDialog::OnActivate, this);
}

void CPopupDialog::ClosePopup()
{
    m_closing = true;
    if (m_closed)
        return;
    m_closed = true;
    OnClosePopup();
    Destroy();
}

void CPopupDialog::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    if (!event.GetActive() && !m_closing) {
        m_closing = true;
        // Not inside the toolkit's activation handling: the window goes
        // once the event is done.
        CallAfter([this] { ClosePopup(); });
    }
}
