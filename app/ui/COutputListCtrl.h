#pragma once
// One tab of the output pane: a list without header that shows the lines of
// its tab in the output model (virtual: it reads them when it draws, so a
// long output costs no items). Its context menu copies, clears or hides.

#include "app/shell/COutputModel.h"

#include <wx/listctrl.h>

class COutputListCtrl : public wxListCtrl {
public:
    COutputListCtrl(wxWindow* parent, int id, COutputModel& model, COutputModel::ETab tab);

    // The model gained or lost lines: show them, the last one in view.
    void SyncWithModel();
    // The tab's text on the clipboard; false when the clipboard was not
    // available.
    bool CopyToClipboard();
    void ClearLines();

    // Called by Hide in the context menu.
    std::function<void()> onHide;

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnSize(wxSizeEvent& event);
    // The column as wide as the widest line (at least the client's width), so
    // that a long line scrolls sideways instead of being cut short.
    void FitColumn();


    COutputModel& m_model;
    COutputModel::ETab m_tab;
    size_t m_measuredLines = 0; // lines whose width m_widestLine holds
    int m_widestLine = 0;
};
