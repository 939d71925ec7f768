/*
 * Shows one tab of an output model that it refers to but does not own. SyncWithModel compares the
 * model's line count with the list's and, when they differ, resizes the virtual list and scrolls
 * to the end; the list then asks OnGetItemText for the rows it draws. The context menu's commands
 * come back to the handlers bound in the constructor.
 */
#include "app/ui/COutputListCtrl.h"

#include "app/shell/AppCommands.h"

#include <algorithm>

#include <wx/clipbrd.h>
#include <wx/menu.h>

namespace {

constexpr int kCopy = CommandId(57634);
constexpr int kClear = CommandId(57632);
constexpr int kHide = 2210;

} // namespace

COutputListCtrl::COutputListCtrl(wxWindow* parent, int id, COutputModel& model, COutputModel::ETab tab)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_NONE),
      m_model(model), m_tab(tab)
{
    AppendColumn(wxString(), wxLIST_FORMAT_LEFT);
    Bind(wxEVT_CONTEXT_MENU, &COutputListCtrl::OnContextMenu, this);
    Bind(wxEVT_SIZE, &COutputListCtrl::OnSize, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyToClipboard(); }, kCopy);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ClearLines(); }, kClear);
    // Handled without Skip, so the command ends here and does not climb to the parent windows,
    // even while onHide is empty.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (onHide)
            onHide();
    }, kHide);
    SyncWithModel();
}

void COutputListCtrl::SyncWithModel()
{
    const long count = static_cast<long>(m_model.GetLineCount(m_tab));
    if (count == GetItemCount())
        return;
    SetItemCount(count);
    FitColumn();
    if (count > 0)
        EnsureVisible(count - 1);
    Refresh();
}

void COutputListCtrl::FitColumn()
{
    const size_t count = m_model.GetLineCount(m_tab);
    if (count < m_measuredLines) {
        // Cleared: only the lines there now count.
        m_measuredLines = 0;
        m_widestLine = 0;
    }
    for (; m_measuredLines < count; ++m_measuredLines)
        m_widestLine = std::max(
            m_widestLine, GetTextExtent(wxString::FromUTF8(m_model.GetLine(m_tab, m_measuredLines))).x);
    // A little room for the cell's own padding on either side.
    constexpr int kCellPadding = 16;
    SetColumnWidth(0, std::max({GetClientSize().x, 100, m_widestLine + kCellPadding}));
}

wxString COutputListCtrl::OnGetItemText(long item, long) const
{
    return wxString::FromUTF8(m_model.GetLine(m_tab, static_cast<size_t>(item)));
}

bool COutputListCtrl::CopyToClipboard()
{
    // The locker closes the clipboard on every return; SetData takes ownership of the data object.
    wxClipboardLocker locker;
    if (!locker)
        return false;
    // The whole text as it stands, of any length and in any script.
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(m_model.GetCopyText(m_tab))));
}

void COutputListCtrl::ClearLines()
{
    m_model.Clear(m_tab);
    SyncWithModel();
}

void COutputListCtrl::OnContextMenu(wxContextMenuEvent&)
{
    wxMenu menu;
    menu.Append(kCopy, "Copy");
    menu.Append(kClear, "Clear");
    menu.AppendSeparator();
    menu.Append(kHide, "Hide");
    PopupMenu(&menu);
    SetFocus();
}

void COutputListCtrl::OnSize(wxSizeEvent& event)
{
    FitColumn();
    // Skip lets the list control handle the new size too.
    event.Skip();
}
