/*
 * Shows the pane core's visible rows as a scrolled tree and turns mouse, keyboard and menu input
 * into calls on that core. Painting and hit-testing both read the rows afresh and count from
 * FirstRowTop() in steps of the painter's row height, so they agree on where a row lies. The core
 * reports back through the IExplorerTree methods, whose recounts and repaints are held off while
 * redraw is off. A rename has two halves, the core's own state and the text control in m_editor,
 * and CloseLabelEditor ends both.
 */
#include "app/ui/CExplorerTreeWindow.h"

#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CPen2D.h"

#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

namespace {

// Each command's state is asked from the core while the menu is built, so it is as fresh as the
// menu. An item with a submenu is only a heading: its own id is not asked about, and its children
// are added by recursion.
void AppendItems(wxMenu& menu, const std::vector<SExplorerMenuItem>& items, CExplorerPaneCore& core)
{
    for (const SExplorerMenuItem& item : items) {
        if (!item.submenu.empty()) {
            auto* sub = new wxMenu;
            AppendItems(*sub, item.submenu, core);
            menu.AppendSubMenu(sub, wxString::FromUTF8(item.text));
            continue;
        }
        SExplorerCommandUI ui;
        ui.id = item.id;
        core.OnUpdateCommandUI(ui);
        // The kind of item has to be settled before Append, since a normal item cannot be checked
        // later. An item counts as checkable only if the core set its check state, be it on or
        // off.
        const bool checkable = ui.check != SExplorerCommandUI::CheckUntouched;
        wxMenuItem* added = menu.Append(static_cast<int>(item.id), wxString::FromUTF8(item.text), wxString(),
                                        checkable ? wxITEM_CHECK : wxITEM_NORMAL);
        added->Enable(ui.enabled);
        // The toolkit's menus have no third state: a mix shows unchecked.
        if (checkable)
            added->Check(ui.check == SExplorerCommandUI::CheckOn);
    }
}

// Pictures drawn for the screen's density, so they stay sharp on fine screens.
SExplorerRowStyle StyleFor(const wxWindow* parent)
{
    SExplorerRowStyle style;
    // Whole scales only, and at least 1: a factor of 1.25 gives 1, and 1.5 gives 2.
    style.pictureScale = std::max(1, static_cast<int>(std::lround(parent->GetContentScaleFactor())));
    return style;
}

} // namespace

CExplorerTreeWindow::CExplorerTreeWindow(wxWindow* parent, IExplorerPageHost* pages, IGeoClipboard* clipboard)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL | wxWANTS_CHARS),
      m_painter(StyleFor(parent)), m_core(std::make_unique<CExplorerPaneCore>(this, pages, clipboard))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // One scroll unit is one row, so the view start reads directly as the index of the first row
    // shown. The zero turns horizontal scrolling off.
    SetScrollRate(0, m_painter.GetRowHeight());
    Bind(wxEVT_PAINT, &CExplorerTreeWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CExplorerTreeWindow::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CExplorerTreeWindow::OnLeftDoubleClick, this);
    Bind(wxEVT_RIGHT_DOWN, &CExplorerTreeWindow::OnRightDown, this);
    Bind(wxEVT_CONTEXT_MENU, &CExplorerTreeWindow::OnContextMenu, this);
    Bind(wxEVT_SIZE, &CExplorerTreeWindow::OnSize, this);
    Bind(wxEVT_KEY_DOWN, &CExplorerTreeWindow::OnKeyDown, this);
    m_editTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // The caret is read when the timer fires, not when the click came, so no entry is held by
        // pointer during the pause.
        if (CProjectExplorerEntry* caret = m_core ? m_core->GetCaret() : nullptr)
            BeginLabelEdit(caret);
    });
}

CExplorerTreeWindow::~CExplorerTreeWindow()
{
    // The order matters: the timer must not fire into a window half gone, and m_editor is cleared
    // so that a removal reported by the core does not try to close the edit. reset() empties
    // m_core before it deletes the core, which is why several methods test it for null.
    m_editTimer.Stop();
    m_editor = nullptr; // destroyed with the window
    // The entries go while the window can still hear about it.
    m_core.reset();
}

// The client y of row 0: zero at the top of the list, negative once scrolled. Scrolled down by 3
// rows of 20 pixels it is -60.
int CExplorerTreeWindow::FirstRowTop() const
{
    int x = 0, y = 0;
    CalcScrolledPosition(0, 0, &x, &y);
    return y;
}

CProjectExplorerEntry* CExplorerTreeWindow::EntryAt(int y, int* depth) const
{
    if (!m_core)
        return nullptr;
    // With the first row at -40 and rows 20 high, y = 30 gives (30 + 40) / 20 = row 3. Integer
    // division rounds towards zero, so a y just above the first row would also give row 0; the
    // test against FirstRowTop() below rules that out.
    const int row = (y - FirstRowTop()) / m_painter.GetRowHeight();
    const std::vector<SExplorerRow> rows = m_core->GetVisibleRows();
    if (y < FirstRowTop() || row >= static_cast<int>(rows.size()))
        return nullptr;
    if (depth)
        *depth = rows[static_cast<size_t>(row)].depth;
    return rows[static_cast<size_t>(row)].entry;
}

// Scrolls no further than needed, and not at all if the row is in view. An entry inside a closed
// folder has no row, so nothing happens.
void CExplorerTreeWindow::ShowEntry(const CProjectExplorerEntry* entry)
{
    const std::vector<SExplorerRow> rows = m_core->GetVisibleRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].entry == entry) {
            int firstX = 0, firstY = 0;
            GetViewStart(&firstX, &firstY);
            // Counts whole rows only. With 5 of them, row 12 below the view scrolls to 12 - 5 + 1
            // = 8, which makes it the last one shown.
            const int visible = std::max(1, GetClientSize().y / m_painter.GetRowHeight());
            const int row = static_cast<int>(i);
            if (row < firstY)
                Scroll(-1, row);
            else if (row >= firstY + visible)
                Scroll(-1, row - visible + 1);
            return;
        }
}

void CExplorerTreeWindow::RowsChanged()
{
    if (!m_redraw || !m_core)
        return;
    const int rows = static_cast<int>(m_core->GetVisibleRows().size());
    // The virtual width equals the client width, as rows are cut at the window's edge. Refresh
    // needs no erase because OnPaint fills the whole background.
    SetVirtualSize(GetClientSize().x, rows * m_painter.GetRowHeight());
    Refresh(false);
}

void CExplorerTreeWindow::EntryInserted(CProjectExplorerEntry&)
{
    RowsChanged();
}

// An open edit with no rename left in the core means that the core has let the rename go. While
// GetRenaming() still names an entry, the edit stays open.
void CExplorerTreeWindow::EntryRemoving(CProjectExplorerEntry&)
{
    // The entry being renamed went: its edit closes, taking nothing.
    if (m_editor && m_core && !m_core->GetRenaming())
        CloseLabelEditor();
    // The row count is read after the entry is gone, at the next paint.
    if (m_redraw)
        CallAfter([this] { RowsChanged(); });
}

void CExplorerTreeWindow::EntryChanged(CProjectExplorerEntry&)
{
    if (m_redraw)
        Refresh(false);
}

void CExplorerTreeWindow::Invalidate()
{
    if (m_redraw)
        Refresh(false);
}

void CExplorerTreeWindow::SetRedraw(bool on)
{
    m_redraw = on;
    // Changes reported while redraw was off were dropped, so one recount catches up with all of
    // them.
    if (on)
        CallAfter([this] { RowsChanged(); });
}

void CExplorerTreeWindow::CaretChanged(CProjectExplorerEntry* entry)
{
    // The virtual size comes first, because the view cannot scroll past it and a new row may lie
    // beyond the old end.
    RowsChanged();
    if (entry)
        ShowEntry(entry);
    // The selection's page and caret show at once, before the views redraw.
    if (m_redraw)
        Update();
}

void CExplorerTreeWindow::FoldersChanged(CProjectExplorerEntry* inSight)
{
    RowsChanged();
    if (inSight && m_redraw)
        ShowEntry(inSight);
}

void CExplorerTreeWindow::OnPaint(wxPaintEvent&)
{
    // Made before the early return below, since a paint handler has to create its paint DC even if
    // it draws nothing.
    wxAutoBufferedPaintDC dc(this);
    wxGCDC gcdc(dc);
    wxGraphicsContext* context = gcdc.GetGraphicsContext();
    // CGraphics2D draws on a cairo_t, so this relies on the toolkit's graphics context being a
    // cairo one.
    auto* cr = context ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
    const wxSize size = GetClientSize();
    if (!cr || !m_core)
        return;
    CGraphics2D g(cr, CGraphics2D::ETarget::Window);
    g.FillRectangle(CSolidBrush{m_painter.GetStyle().windowColor}, SRectF{0, 0, float(size.x), float(size.y)});
    const int h = m_painter.GetRowHeight();
    int top = FirstRowTop();
    for (const SExplorerRow& row : m_core->GetVisibleRows()) {
        // Rows outside the window are not painted, but they still advance top, so later rows keep
        // their places.
        if (top + h > 0 && top < size.y) {
            m_painter.PaintRow(g, *row.entry, row.depth, top, size.x);
            if (row.entry == m_core->GetCaret()) {
                CPen2D focus;
                focus.color = 0xFF808080;
                focus.dash = EDashStyle::Dot;
                const float left = float(m_painter.TextLeft(row.depth)) - 2.0f;
                // The half pixels put thin lines on pixel centres. The right edge comes to size.x
                // - 0.5, just inside the window.
                g.DrawRectangle(focus, SRectF{left + 0.5f, float(top) + 0.5f, float(size.x) - left - 1.0f, float(h) - 1.0f});
            }
        }
        top += h;
    }
}

bool CExplorerTreeWindow::BeginLabelEdit(CProjectExplorerEntry* entry)
{
    m_editTimer.Stop();
    if (m_editor)
        EndLabelEdit(true);
    // From here on the core has a rename open, so each way out without an edit must cancel it.
    if (!m_core || !m_core->BeginRename(entry))
        return false;
    ShowEntry(entry);
    const std::vector<SExplorerRow> rows = m_core->GetVisibleRows();
    int index = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].entry == entry)
            index = static_cast<int>(i);
    if (index < 0) {
        m_core->CancelRename(); // in a closed folder
        return false;
    }
    const int h = m_painter.GetRowHeight();
    // The same two pixels left of the text as the focus frame and the click test in OnLeftDown.
    const int left = m_painter.TextLeft(rows[static_cast<size_t>(index)].depth) - 2;
    const int width = std::max(60, GetClientSize().x - left - 2);
    m_editor = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(entry->GetText()),
                              wxPoint(left, FirstRowTop() + index * h), wxSize(width, h), wxTE_PROCESS_ENTER);
    m_editor->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { EndLabelEdit(true); });
    m_editor->Bind(wxEVT_KEY_DOWN, &CExplorerTreeWindow::OnEditorKeyDown, this);
    // The work is put off because closing the edit inside its own focus event would pull it away
    // from under the toolkit.
    m_editor->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        // Leaving the edit keeps the name typed so far, as clicking elsewhere does in any tree.
        CallAfter([this] {
            // By now Enter or Escape may have closed the edit, or a refused name may have taken
            // the focus back; in both cases there is nothing to do.
            if (!m_editor || m_editor->HasFocus())
                return;
            // Unlike Enter, leaving with a refused name gives the rename up: holding the edit open
            // would fight for the focus the user has just moved.
            if (m_core->CommitRename(m_editor->GetValue().utf8_string()) == CExplorerPaneCore::ERename::Refused)
                m_core->CancelRename();
            CloseLabelEditor();
        });
    });
    m_editor->SelectAll();
    m_editor->SetFocus();
    return true;
}

void CExplorerTreeWindow::OnEditorKeyDown(wxKeyEvent& event)
{
    // Escape is not skipped, so it ends here; other keys must be skipped or nothing could be
    // typed.
    if (event.GetKeyCode() == WXK_ESCAPE) {
        EndLabelEdit(false);
        return;
    }
    event.Skip();
}

void CExplorerTreeWindow::EndLabelEdit(bool commit)
{
    if (!m_editor)
        return;
    if (!commit) {
        m_core->CancelRename();
    } else if (m_core->CommitRename(m_editor->GetValue().utf8_string()) == CExplorerPaneCore::ERename::Refused) {
        // The refused text stays, selected, for another try; the core's rename stays open with it.
        m_editor->SetFocus();
        m_editor->SelectAll();
        return;
    }
    CloseLabelEditor();
}

void CExplorerTreeWindow::CloseLabelEditor()
{
    wxTextCtrl* editor = m_editor;
    if (!editor)
        return;
    // Cleared before Hide(), which can take the focus away: the focus handler's delayed part then
    // finds no edit and does not commit a second time.
    m_editor = nullptr;
    // Also reached when the core has no rename left, as from EntryRemoving.
    m_core->CancelRename();
    editor->Hide();
    // The edit may be inside its own event handler: it goes afterwards.
    CallAfter([editor] { editor->Destroy(); });
    SetFocus();
    Refresh(false);
}

void CExplorerTreeWindow::OnLeftDown(wxMouseEvent& event)
{
    // The event is not skipped, so the focus has to be taken by hand; this also makes an open edit
    // commit.
    SetFocus();
    int depth = 0;
    CProjectExplorerEntry* entry = EntryAt(event.GetY(), &depth);
    if (!entry)
        return;
    // A second click on the text of the entry whose page shows renames it,
    // unless it becomes a double click. The first click only selects, even
    // on the caret's row (the keyboard or a right click moved it there).
    const bool renameOnPause = entry == m_core->GetCaret() && entry->IsShownInProperties() && !event.ShiftDown() &&
                               event.GetX() >= m_painter.TextLeft(depth) - 2 && entry->CanRename();
    switch (m_painter.HitTest(*entry, depth, event.GetX())) {
    case CExplorerRowPainter::EHit::Expander:
        // The expander only folds; it moves neither the caret nor the selection by itself.
        entry->SetExpanded(!entry->IsExpanded());
        RowsChanged();
        return;
    case CExplorerRowPainter::EHit::Item:
        // Click can move the caret and show the entry's page, so renameOnPause had to be worked
        // out before it; afterwards a first click would look like a second one.
        m_core->Click(entry, event.ShiftDown());
        if (renameOnPause)
            m_editTimer.StartOnce(600);
        return;
    case CExplorerRowPainter::EHit::Nothing:
        return;
    }
}

void CExplorerTreeWindow::OnLeftDoubleClick(wxMouseEvent& event)
{
    // The first click of the pair may have started the rename pause.
    m_editTimer.Stop();
    int depth = 0;
    CProjectExplorerEntry* entry = EntryAt(event.GetY(), &depth);
    if (!entry || m_painter.HitTest(*entry, depth, event.GetX()) != CExplorerRowPainter::EHit::Item)
        return;
    // A folder opens or closes as in any tree; the entry hears of it too.
    if (entry->GetChildCount() > 0) {
        entry->SetExpanded(!entry->IsExpanded());
        RowsChanged();
    }
    m_core->DoubleClick(entry);
}

void CExplorerTreeWindow::OnRightDown(wxMouseEvent& event)
{
    int depth = 0;
    CProjectExplorerEntry* entry = EntryAt(event.GetY(), &depth);
    if (entry && m_painter.HitTest(*entry, depth, event.GetX()) == CExplorerRowPainter::EHit::Item)
        m_core->RightClick(entry);
    event.Skip(); // the context menu follows
}

void CExplorerTreeWindow::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint at = event.GetPosition();
    // The event carries screen coordinates, while the hit test and the popup need client ones.
    at = at == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(at);
    int depth = 0;
    CProjectExplorerEntry* entry = EntryAt(at.y, &depth);
    if (!entry || m_painter.HitTest(*entry, depth, at.x) != CExplorerRowPainter::EHit::Item)
        return;
    SExplorerMenu model;
    if (!m_core->LoadContextMenu(entry, model) || model.items.empty())
        return;
    wxMenu menu;
    AppendItems(menu, model.items, *m_core);
    // Waits for the choice and returns its id instead of sending a menu event, so the ids need no
    // handlers here. A dismissed menu gives wxID_NONE.
    const int chosen = GetPopupMenuSelectionFromUser(menu, at);
    // The entry may be gone by now: the command goes to whatever has the caret.
    if (chosen != wxID_NONE)
        m_core->OnCommand(static_cast<std::uint32_t>(chosen));
}

void CExplorerTreeWindow::OnSize(wxSizeEvent& event)
{
    // Rows are painted to the full client width, so all of them change with it. Skip() lets the
    // scrolling base class adjust its scrollbars.
    Refresh(false);
    event.Skip();
}

void CExplorerTreeWindow::OnKeyDown(wxKeyEvent& event)
{
    const std::vector<SExplorerRow> rows = m_core->GetVisibleRows();
    // With no rows, the clamping below would still index row 0.
    if (rows.empty()) {
        event.Skip();
        return;
    }
    // Stays -1 without a caret or with one hidden in a closed folder. Up then gives max(0, -2) and
    // Down gives -1 + 1, so both start at the first row.
    int index = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].entry == m_core->GetCaret())
            index = static_cast<int>(i);
    CProjectExplorerEntry* caret = index >= 0 ? rows[static_cast<size_t>(index)].entry : nullptr;
    switch (event.GetKeyCode()) {
    case WXK_UP:
        m_core->SetCaret(rows[static_cast<size_t>(std::max(0, index - 1))].entry);
        return;
    case WXK_DOWN:
        m_core->SetCaret(rows[static_cast<size_t>(std::min(static_cast<int>(rows.size()) - 1, index + 1))].entry);
        return;
    case WXK_F2:
        if (caret)
            BeginLabelEdit(caret);
        return;
    case WXK_LEFT:
    case WXK_RIGHT:
        if (caret && caret->GetChildCount() > 0) {
            // Sets the state rather than toggling it: Right on an open folder leaves it open.
            caret->SetExpanded(event.GetKeyCode() == WXK_RIGHT);
            RowsChanged();
        }
        return;
    default:
        event.Skip();
        return;
    }
}
