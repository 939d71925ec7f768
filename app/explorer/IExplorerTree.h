#pragma once
// What the explorer's logic tells the window that draws its rows. The
// window reads the rows from the pane core (CExplorerPaneCore::GetVisibleRows)
// when it paints; these calls only say when that is due.

class CProjectExplorerEntry;

class IExplorerTree {
public:
    virtual ~IExplorerTree() = default;
    // The entry (with its subtree) now has a row.
    virtual void EntryInserted(CProjectExplorerEntry& entry) = 0;
    // The entry's row (with its subtree) is about to go; the entry is still alive.
    virtual void EntryRemoving(CProjectExplorerEntry& entry) = 0;
    // The entry's text or picture changed.
    virtual void EntryChanged(CProjectExplorerEntry& entry) = 0;
    // Something drawn in the rows changed (colours, markers, state pictures).
    virtual void Invalidate() = 0;
    // Off while many rows go at once; on repaints everything.
    virtual void SetRedraw(bool on) = 0;
    // The caret row moved (null: no caret).
    virtual void CaretChanged(CProjectExplorerEntry* entry) = 0;
    // Folders opened or closed; the entry's row (null: none) is to be in sight.
    virtual void FoldersChanged(CProjectExplorerEntry* inSight) = 0;
};
