#pragma once
// A toolbar button whose drop-down arrow opens a popup dialog under it; a
// click on the button itself runs its command as usual. The popup opens only
// while `canOpen` allows (an active document with an id).

#include <wx/aui/auibar.h>

#include <functional>

class CPopupDialog;

class CToolBarDropDownDialog {
public:
    using Factory = std::function<CPopupDialog*(wxWindow* parent)>;

    // Marks the tool as a drop-down and handles its arrow.
    CToolBarDropDownDialog(wxAuiToolBar& bar, int toolId, Factory factory, std::function<bool()> canOpen);
    ~CToolBarDropDownDialog();

    // Opens the popup under the tool; nullptr when it may not open.
    CPopupDialog* Open();

private:
    void OnDropDown(wxAuiToolBarEvent& event);

    wxAuiToolBar& m_bar;
    int m_toolId;
    Factory m_factory;
    std::function<bool()> m_canOpen;
};
