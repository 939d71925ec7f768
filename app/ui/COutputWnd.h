#pragma once
// The output pane: two tabs at the bottom, "Application" and "Project",
// each a list of the lines of its channel. The lines come from the output
// model, which takes the posted output events on the UI thread.

#include "app/shell/COutputModel.h"

#include <wx/panel.h>

class COutputListCtrl;
class wxAuiNotebook;

class COutputWnd : public wxPanel {
public:
    explicit COutputWnd(wxWindow* parent);
    ~COutputWnd() override;

    COutputModel& GetModel() { return m_model; }
    COutputListCtrl* GetList(COutputModel::ETab tab) const { return m_lists[tab]; }
    // The application tab's lines joined by line ends (tests).
    wxString GetText(COutputModel::ETab tab = COutputModel::kApplicationTab) const;
    // Hide in the lists' context menu.
    void SetHideHandler(std::function<void()> hide);

private:
    COutputModel m_model;
    wxAuiNotebook* m_tabs = nullptr;
    COutputListCtrl* m_lists[COutputModel::kTabCount] = {};
};
