/*
 * Builds the output pane: a notebook with two lists that read the same model, which the pane owns.
 * When the model reports a changed tab, the listener set in the constructor syncs that tab's list.
 * The titles come from the string table, with English text where a string is empty.
 */
#include "app/ui/COutputWnd.h"

#include "app/ui/COutputListCtrl.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <wx/aui/auibook.h>
#include <wx/sizer.h>

namespace {

constexpr unsigned kTextApplication = 31085;
constexpr unsigned kTextProject = 31087;

wxString OutputText(unsigned id, const char* fallback)
{
    const std::string text = LoadResourceString(id);
    return wxString::FromUTF8(text.empty() ? fallback : text);
}

} // namespace

COutputWnd::COutputWnd(wxWindow* parent) : wxPanel(parent, 2210)
{
    m_tabs = new wxAuiNotebook(this, 1, wxDefaultPosition, wxDefaultSize, wxAUI_NB_BOTTOM | wxAUI_NB_TAB_MOVE);
    m_lists[COutputModel::kApplicationTab] = new COutputListCtrl(m_tabs, 12, m_model, COutputModel::kApplicationTab);
    m_lists[COutputModel::kProjectTab] = new COutputListCtrl(m_tabs, 13, m_model, COutputModel::kProjectTab);
    m_tabs->AddPage(m_lists[0], OutputText(kTextApplication, "Application"), true);
    m_tabs->AddPage(m_lists[1], OutputText(kTextProject, "Project"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabs, 1, wxEXPAND);
    SetSizer(sizer);

    // Appends run on the UI thread (the events are dispatched there).
    m_model.SetListener([this](COutputModel::ETab tab) { m_lists[tab]->SyncWithModel(); });
    // Attached last, so that the first event already finds the lists and the listener in place.
    m_model.AttachToEvents();
}

COutputWnd::~COutputWnd()
{
    // The reverse of the constructor: events stop first, then the listener that captures this pane
    // is dropped.
    m_model.Detach();
    m_model.SetListener(nullptr);
}

wxString COutputWnd::GetText(COutputModel::ETab tab) const
{
    wxString text;
    for (size_t i = 0; i < m_model.GetLineCount(tab); ++i)
        text << wxString::FromUTF8(m_model.GetLine(tab, i)) << "\n";
    return text;
}

void COutputWnd::SetHideHandler(std::function<void()> hide)
{
    // Each list keeps its own copy of the handler; an empty one makes Hide do nothing.
    for (COutputListCtrl* list : m_lists)
        list->onHide = hide;
}
