#pragma once
// A small dialog that opens under a toolbar button and closes itself as soon
// as it is deactivated (a click elsewhere, another popup); it is deleted with
// its window.

#include <wx/dialog.h>

class CPopupDialog : public wxDialog {
public:
    CPopupDialog(wxWindow* parent, wxWindowID id, const wxString& title);

    // Closes the popup once: OnClosePopup, then the window goes.
    void ClosePopup();
    bool IsClosing() const { return m_closing; }

protected:
    // What a popup does as it closes (nothing by default).
    virtual void OnClosePopup() {}

private:
    void OnActivate(wxActivateEvent& event);

    bool m_closing = false;
    bool m_closed = false;
};
