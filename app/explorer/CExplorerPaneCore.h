#pragma once
// The project explorer without its window: the top-level entries ("Global
// settings", "Profiles", one folder per open project), the caret, and what
// clicks, double clicks, context menus and their commands do. The window
// (or a test's fake) implements IExplorerTree and reads the rows to draw
// from GetVisibleRows.

#include "Lumo_Basic/events/CEventManager.h"
#include "app/explorer/CProjectExplorerEntry.h"
#include "app/explorer/IExplorerPageHost.h"
#include "app/explorer/IExplorerTree.h"
#include "app/explorer/CLocalGeoClipboard.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SExplorerRow {
    CProjectExplorerEntry* entry = nullptr;
    int depth = 0;
};

class CExplorerPaneCore {
public:
    // The tree, page host and clipboard are not owned and may be null (no
    // window, no properties pane: the in-process clipboard then).
    CExplorerPaneCore(IExplorerTree* tree, IExplorerPageHost* pages, IGeoClipboard* clipboard = nullptr);
    // Destroys the entries (each removes its event handlers).
    ~CExplorerPaneCore();
    CExplorerPaneCore(const CExplorerPaneCore&) = delete;
    CExplorerPaneCore& operator=(const CExplorerPaneCore&) = delete;

    IExplorerTree* GetTree() const { return m_tree; }
    IExplorerPageHost* GetPageHost() const { return m_pages; }
    IGeoClipboard& GetClipboard() const { return *m_clipboard; }

    // "Global settings" and "Profiles", once.
    void AddDefaultEntries();
    // The project folders, added, retitled and removed by the document's
    // host as projects open, save and close.
    void AddDocument(std::int32_t documentId);
    void RenameDocument(std::int32_t documentId, const std::string& title);
    void RemoveDocument(std::int32_t documentId);

    // Nothing when the entry is shown already.
    CProjectExplorerEntry* AddTopLevelEntry(std::unique_ptr<CProjectExplorerEntry> entry);
    void RemoveTopLevelAt(int index);
    // Removes a top-level entry (destroyed); nothing when it is none.
    void RemoveTopLevel(const CProjectExplorerEntry* entry);
    int GetTopLevelCount() const { return static_cast<int>(m_topLevel.size()); }
    CProjectExplorerEntry* GetTopLevel(int index) const;

    CProjectExplorerEntry* FindEntry(const SSelectionIdent& ident) const;
    // Every entry, each top-level entry followed by its subtree, depth-first.
    std::vector<CProjectExplorerEntry*> ListEntries() const;
    std::vector<CProjectExplorerEntry*> ListEntriesShownInProperties() const;
    // The rows the window draws: top-level entries and the children of
    // expanded entries, in tree order.
    std::vector<SExplorerRow> GetVisibleRows() const;

    // ---- the user's actions (the entry under the mouse; null does nothing) ----
    // Plain click: sends the entry's selection event. With shift: the range
    // from the caret to the entry goes to the caret entry first.
    void Click(CProjectExplorerEntry* entry, bool shift);
    void DoubleClick(CProjectExplorerEntry* entry);
    // Moves the caret; shows the entry's page unless it is shown already.
    void RightClick(CProjectExplorerEntry* entry);
    // The menu of the entry; false when it has none.
    bool LoadContextMenu(CProjectExplorerEntry* entry, SExplorerMenu& menu) const;
    // Commands of the context menu go to the caret entry.
    void OnCommand(std::uint32_t id);
    void OnUpdateCommandUI(SExplorerCommandUI& ui);
    // Moves the caret without selecting (keyboard).
    void SetCaret(CProjectExplorerEntry* entry);
    CProjectExplorerEntry* GetCaret() const { return m_caret; }

    // ---- renaming in place: the row's text edited in the tree ----
    enum class ERename {
        Renamed,   // the object has the new name (or had it already)
        Unchanged, // the text is the name it has
        Refused,   // no name (empty, or with control characters): nothing changed, the edit goes on
        Gone,      // the object or its entry went meanwhile: nothing changed
    };
    // Starts editing the entry's name; false (nothing edited) when it has
    // none that may change here.
    bool BeginRename(CProjectExplorerEntry* entry);
    // The entry being renamed; null when none is (or it went meanwhile).
    CProjectExplorerEntry* GetRenaming() const { return m_renaming; }
    // The typed text, trimmed of blanks, becomes the object's name as its page
    // would set it; a refused text rings the bell and keeps the edit open,
    // every other outcome ends it.
    ERename CommitRename(const std::string& text);
    // Ends the edit leaving the name as it was.
    void CancelRename() { m_renaming = nullptr; }
    // The name a typed text gives: trimmed of blanks; empty when the text is
    // blank or holds control characters (line breaks would break the lists
    // and files the names are written to).
    static std::string CleanName(const std::string& text);

    // A command of the geometry menu that the CAD view offers on a picked
    // geometry of the project, carried out as on the geometry's rows: copy,
    // cut, paste and delete on the selection of the whole geometry (the root
    // row), the Select commands from the picked geometry's row.
    void GeometryCommand(std::uint32_t documentId, std::uint64_t geometryUid, std::uint32_t command);

    // What a selection event does: applies the identity to the model, finds
    // its entry, shows its page, moves the caret there (a geometry's caret
    // stops at the closed folder that holds it) and activates it. False when
    // no entry matches.
    bool SelectIdent(const SSelectionIdent& ident);

    // The main frame's refresh of a view-toolbar drop-down button (by its
    // command id), called when the curve kinds or a profile list the button
    // offers changed. Unset: nothing.
    void SetDropDownRefresh(std::function<void(int commandId)> refresh) { m_dropDownRefresh = std::move(refresh); }
    void RefreshDropDown(int commandId) const
    {
        if (m_dropDownRefresh)
            m_dropDownRefresh(commandId);
    }

    // The colour of a project's window tab (0x00BBGGRR; kNoColor while it has
    // none), which its folder's row shows as well. Unset: no colour.
    void SetDocumentColorSource(std::function<std::uint32_t(std::uint32_t documentId)> source)
    {
        m_documentColor = std::move(source);
    }
    std::uint32_t DocumentColor(std::uint32_t documentId) const
    {
        return m_documentColor ? m_documentColor(documentId) : CProjectExplorerEntry::kNoColor;
    }

    // The projects' folders follow the window in front: the folder of its
    // project open (and in sight), the other projects' closed; a caret in
    // another project's folder moves to this one's. 0: no project in front.
    void FollowActiveProject(std::uint32_t documentId);

    // Called by entries.
    void EntryRemoving(CProjectExplorerEntry& entry);
    // An entry and its subtree go to be built again: which of them were
    // open, and whether the caret was among them.
    void RememberRows(const CProjectExplorerEntry& entry);
    // A new entry takes the open state and the caret of the one it replaces.
    void RestoreRow(CProjectExplorerEntry& entry);
    void Invalidate() const;

private:
    void OnSelectionEvent(CSelectionEvent* event);
    // The entry's row, or the closed folder above it whose row is shown.
    static CProjectExplorerEntry* RowInSight(CProjectExplorerEntry* entry);

    IExplorerTree* m_tree;
    IExplorerPageHost* m_pages;
    CLocalGeoClipboard m_localClipboard;
    IGeoClipboard* m_clipboard;
    std::vector<std::unique_ptr<CProjectExplorerEntry>> m_topLevel;
    CProjectExplorerEntry* m_caret = nullptr;
    CProjectExplorerEntry* m_clicked = nullptr; // the row whose click is being selected
    CProjectExplorerEntry* m_renaming = nullptr;
    bool m_defaultsAdded = false;
    SEventRegistration m_selectionHandler;
    // Rows removed in a rebuild, by what they showed (kind, project, object,
    // indices): the open ones and the caret's.
    std::vector<SSelectionIdent> m_openRowsGone;
    std::optional<SSelectionIdent> m_caretGone;
    std::uint32_t m_activeProject = 0;
    std::function<void(int)> m_dropDownRefresh;
    std::function<std::uint32_t(std::uint32_t)> m_documentColor;
};
