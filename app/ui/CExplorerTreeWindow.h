#pragma once
// The explorer's tree as a window: rows drawn by CExplorerRowPainter on the
// paint context through the 2D layer, scrolled by rows. Clicks, double
// clicks, the context menu and its commands go to the pane core; the window
// keeps no entry between events and reads the rows from the core whenever it
// paints or hit-tests.

#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/CExplorerRowPainter.h"

#include <wx/scrolwin.h>
#include <wx/timer.h>

class wxTextCtrl;

class CExplorerTreeWindow : public wxScrolledCanvas, public IExplorerTree {
public:
    CExplorerTreeWindow(wxWindow* parent, IExplorerPageHost* pages, IGeoClipboard* clipboard = nullptr);
    ~CExplorerTreeWindow() override;

    CExplorerPaneCore& GetCore() { return *m_core; }
    const CExplorerRowPainter& GetPainter() const { return m_painter; }
    // The entry of the row at y (client coordinates); null below the last row.
    CProjectExplorerEntry* EntryAt(int y, int* depth = nullptr) const;
    // Moves the view so that the row of the entry shows.
    void ShowEntry(const CProjectExplorerEntry* entry);

    // Opens an edit over the entry's text for its new name (F2, or a second,
    // slow click on the caret's text); false when its name cannot change.
    // Enter or leaving the edit commits, Escape cancels; a refused name keeps
    // the edit open.
    bool BeginLabelEdit(CProjectExplorerEntry* entry);
    wxTextCtrl* GetLabelEditor() const { return m_editor; }

    // IExplorerTree
    void EntryInserted(CProjectExplorerEntry& entry) override;
    void EntryRemoving(CProjectExplorerEntry& entry) override;
    void EntryChanged(CProjectExplorerEntry& entry) override;
    void Invalidate() override;
    void SetRedraw(bool on) override;
    void CaretChanged(CProjectExplorerEntry* entry) override;
    void FoldersChanged(CProjectExplorerEntry* inSight) override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnSize(wxSizeEvent& event);
    // Up and down move the caret (selecting nothing); left and right close and open.
    void OnKeyDown(wxKeyEvent& event);
    // The virtual size follows the number of rows; then a repaint.
    void RowsChanged();
    int FirstRowTop() const;
    void EndLabelEdit(bool commit);
    void CloseLabelEditor();
    void OnEditorKeyDown(wxKeyEvent& event);

    CExplorerRowPainter m_painter;
    bool m_redraw = true;
    wxTextCtrl* m_editor = nullptr;
    // A click on the text of the entry that already had the caret: the edit
    // opens unless a double click follows.
    wxTimer m_editTimer;
    std::unique_ptr<CExplorerPaneCore> m_core;
};
