/*
 * Keeps the tree of explorer entries and turns user actions into selections. A plain click sends a
 * selection event, which comes back through the handler installed in the constructor; the identity
 * is then applied to the model, its entry looked up, activated and shown, and the caret moved.
 * Selections sent from elsewhere take the same path. The caret and the entry being renamed are
 * bare pointers into the owned tree, so an entry must be announced as removed before it is
 * destroyed. Rows that are rebuilt are remembered by identity, since their pointers do not
 * survive.
 */
#include "app/explorer/CExplorerPaneCore.h"

#include "app/explorer/CEntryDocument.h"
#include "app/explorer/CEntryItemCADGeo.h"
#include "app/explorer/CEntryGlobalSettings.h"
#include "app/explorer/CEntryKestrovaProfiles.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/ExplorerPictures.h"
#include "app/explorer/ExplorerTexts.h"
#include "app/explorer/ProjectLookup.h"

#include "app/document/CCADDocEx.h"
#include "geometry/core/CGroupArray.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/lookup/PlanLookup.h"
#include "geometry/core/CGeo.h"

#include <algorithm>

namespace {

// What selecting a geometry identity does to the model: the entity is
// selected (a click in the view selected it already; a click on its row
// selects it). Nothing below the application installed it.
bool SelectGeo(unsigned long long uid)
{
    CGeo* entity = CGeo::FindByUIDGlobal(uid);
    if (!entity)
        return false;
    // Read before the entity is selected, since afterwards the old state is lost. The result is
    // true only when this call changed the selection, false for an unknown UID or an entity
    // selected already.
    const bool was = entity->IsSelected();
    entity->SetSelected(true); // a group's members too
    return !was;
}

} // namespace

CExplorerPaneCore::CExplorerPaneCore(IExplorerTree* tree, IExplorerPageHost* pages, IGeoClipboard* clipboard)
    : m_tree(tree), m_pages(pages), m_clipboard(clipboard ? clipboard : &m_localClipboard)
{
    RegisterExplorerTexts();
    RegisterExplorerPictures();
    SetGeoSelectionSetter(&SelectGeo);
    // The handler captures this pane, so it must not outlive it; the destructor resets it before
    // anything else.
    m_selectionHandler = CEventManager::GetInstance().AddScopedHandler<CSelectionEvent>(
        [this](CSelectionEvent* ev) { OnSelectionEvent(ev); });
}

CExplorerPaneCore::~CExplorerPaneCore()
{
    // First of all, so that no selection event reaches a pane whose entries are going.
    m_selectionHandler.Reset();
    m_caret = nullptr;
    m_renaming = nullptr;
    // The entries no longer tell a window that may be half gone.
    m_tree = nullptr;
    // Cleared by hand while the other members still exist, because entries may call back into the
    // pane as they are destroyed.
    m_topLevel.clear();
}

void CExplorerPaneCore::AddDefaultEntries()
{
    if (m_defaultsAdded)
        return;
    m_defaultsAdded = true;
    AddTopLevelEntry(std::make_unique<CEntryGlobalSettings>());
    AddTopLevelEntry(std::make_unique<CEntryKestrovaProfiles>());
}

void CExplorerPaneCore::AddDocument(std::int32_t documentId)
{
    SSelectionIdent ident;
    ident.kind = ENTRY_DOCUMENT;
    ident.documentId = static_cast<std::uint32_t>(documentId);
    // A second call for the same document keeps the folder it has, with its open state.
    if (FindEntry(ident))
        return;
    CProjectExplorerEntry* entry = AddTopLevelEntry(std::make_unique<CEntryDocument>(ident.documentId));
    // Open unless another project is the one in front.
    if (entry)
        entry->SetExpanded(m_activeProject == 0 || m_activeProject == ident.documentId);
}

void CExplorerPaneCore::RenameDocument(std::int32_t documentId, const std::string& title)
{
    SSelectionIdent ident;
    ident.kind = ENTRY_DOCUMENT;
    ident.documentId = static_cast<std::uint32_t>(documentId);
    if (CProjectExplorerEntry* entry = FindEntry(ident))
        entry->SetText(title);
}

void CExplorerPaneCore::RemoveDocument(std::int32_t documentId)
{
    SSelectionIdent ident;
    ident.kind = ENTRY_DOCUMENT;
    ident.documentId = static_cast<std::uint32_t>(documentId);
    // The page of one of the project's objects goes with the project: its
    // rows would edit nothing and name what is no longer there.
    if (m_pages)
        if (const SSelectionIdent* shown = m_pages->GetShownIdent(); shown && shown->documentId == ident.documentId)
            m_pages->ClearPage();
    for (auto& entry : m_topLevel)
        if (entry->GetIdent().kind == ENTRY_DOCUMENT && entry->GetIdent().documentId == ident.documentId) {
            RemoveTopLevel(entry.get());
            // The removal has changed the vector being walked, so the loop must not go on.
            break;
        }
    // What was remembered for a rebuild goes too, or a later folder with the same document id
    // would take over its open rows and caret. This comes after the removal so that rows
    // remembered in its course are dropped as well.
    std::erase_if(m_openRowsGone, [&](const SSelectionIdent& gone) { return gone.documentId == ident.documentId; });
    if (m_caretGone && m_caretGone->documentId == ident.documentId)
        m_caretGone.reset();
}

CProjectExplorerEntry* CExplorerPaneCore::AddTopLevelEntry(std::unique_ptr<CProjectExplorerEntry> entry)
{
    if (!entry || entry->IsShown())
        return nullptr;
    CProjectExplorerEntry* added = entry.get();
    m_topLevel.push_back(std::move(entry));
    // The tree hears of the entry only once it is owned and attached, so it can already ask the
    // pane for its rows.
    added->AttachTo(this);
    if (m_tree)
        m_tree->EntryInserted(*added);
    return added;
}

void CExplorerPaneCore::RemoveTopLevelAt(int index)
{
    if (index < 0 || index >= GetTopLevelCount())
        return;
    auto it = m_topLevel.begin() + index;
    // Announced while the entry is still in the list and whole: the caret and a running rename let
    // go of the subtree, and the tree can still read it.
    EntryRemoving(**it);
    // Taken out of the list before it is destroyed, so that a lookup made during its destruction
    // no longer finds it.
    std::unique_ptr<CProjectExplorerEntry> gone = std::move(*it);
    m_topLevel.erase(it);
    gone.reset();
}

void CExplorerPaneCore::RemoveTopLevel(const CProjectExplorerEntry* entry)
{
    for (size_t i = 0; i < m_topLevel.size(); ++i)
        if (m_topLevel[i].get() == entry) {
            RemoveTopLevelAt(static_cast<int>(i));
            return;
        }
}

CProjectExplorerEntry* CExplorerPaneCore::GetTopLevel(int index) const
{
    if (index < 0 || index >= GetTopLevelCount())
        return nullptr;
    return m_topLevel[static_cast<size_t>(index)].get();
}

// Asks the top-level entries in their order and returns the first match, so where several entries
// answer an identity the earlier one wins.
CProjectExplorerEntry* CExplorerPaneCore::FindEntry(const SSelectionIdent& ident) const
{
    for (const auto& entry : m_topLevel)
        if (CProjectExplorerEntry* found = entry->FindEntry(ident))
            return found;
    return nullptr;
}

namespace {

// Parents come before their children whether a folder is open or not. A shift range cut from this
// list therefore includes rows hidden in closed folders.
void Collect(CProjectExplorerEntry& entry, std::vector<CProjectExplorerEntry*>& out)
{
    out.push_back(&entry);
    for (const auto& child : entry.GetChildren())
        Collect(*child, out);
}

// Depth is 0 for a top-level entry and grows by one per level. A closed entry is listed itself,
// but its whole subtree is left out, even where folders inside it are open.
void CollectVisible(CProjectExplorerEntry& entry, int depth, std::vector<SExplorerRow>& out)
{
    out.push_back({&entry, depth});
    if (entry.IsExpanded())
        for (const auto& child : entry.GetChildren())
            CollectVisible(*child, depth + 1, out);
}

// Climbs from the entry to the top, so the root counts as containing itself and a null entry is
// contained in nothing.
bool Contains(const CProjectExplorerEntry& root, const CProjectExplorerEntry* entry)
{
    for (const CProjectExplorerEntry* e = entry; e; e = e->GetParent())
        if (e == &root)
            return true;
    return false;
}

} // namespace

std::vector<CProjectExplorerEntry*> CExplorerPaneCore::ListEntries() const
{
    std::vector<CProjectExplorerEntry*> out;
    for (const auto& entry : m_topLevel)
        Collect(*entry, out);
    return out;
}

std::vector<CProjectExplorerEntry*> CExplorerPaneCore::ListEntriesShownInProperties() const
{
    std::vector<CProjectExplorerEntry*> out;
    for (CProjectExplorerEntry* entry : ListEntries())
        if (entry->IsShownInProperties())
            out.push_back(entry);
    return out;
}

std::vector<SExplorerRow> CExplorerPaneCore::GetVisibleRows() const
{
    std::vector<SExplorerRow> out;
    for (const auto& entry : m_topLevel)
        CollectVisible(*entry, 0, out);
    return out;
}

void CExplorerPaneCore::Click(CProjectExplorerEntry* entry, bool shift)
{
    if (!entry)
        return;
    if (shift) {
        CProjectExplorerEntry* anchor = m_caret;
        if (!anchor)
            return;
        const std::vector<CProjectExplorerEntry*> all = ListEntries();
        const auto a = std::find(all.begin(), all.end(), anchor);
        const auto b = std::find(all.begin(), all.end(), entry);
        if (a == all.end() || b == all.end())
            return;
        // The range may run either way: with the caret at position 5 and a click at 2, lo is 2 and
        // hi is 5, and hi + 1 takes in both ends, four entries. They are passed in tree order, not
        // in the order of clicking.
        const auto [lo, hi] = std::minmax(a, b);
        if (anchor->OnMultiSelect(std::vector<CProjectExplorerEntry*>(lo, hi + 1)))
            return;
    }
    // A range the anchor did not take selects the clicked entry alone.
    entry->OnPlainClick();
    // Set only around the event, so that SelectIdent can tell a click on this row from a pick in
    // the view and leave the caret on the row itself.
    m_clicked = entry;
    CEventManager::GetInstance().SendEvent<CSelectionEvent>(entry->GetIdent());
    m_clicked = nullptr;
}

void CExplorerPaneCore::DoubleClick(CProjectExplorerEntry* entry)
{
    if (!entry)
        return;
    entry->Activate();
    entry->OnDoubleClick();
}

void CExplorerPaneCore::RightClick(CProjectExplorerEntry* entry)
{
    if (!entry)
        return;
    // The caret moves first because the menu's commands are sent to the caret's entry.
    SetCaret(entry);
    if (!entry->IsShownInProperties())
        entry->OnSelect(0);
}

bool CExplorerPaneCore::LoadContextMenu(CProjectExplorerEntry* entry, SExplorerMenu& menu) const
{
    return entry && entry->LoadContextMenu(menu);
}

void CExplorerPaneCore::OnCommand(std::uint32_t id)
{
    if (m_caret)
        m_caret->OnCommand(id);
}

void CExplorerPaneCore::OnUpdateCommandUI(SExplorerCommandUI& ui)
{
    if (m_caret && ui.id != 1)
        m_caret->OnUpdateCommandUI(ui);
}

void CExplorerPaneCore::SetCaret(CProjectExplorerEntry* entry)
{
    // Only a real entry drops the remembered caret. EntryRemoving passes null while a subtree is
    // going, and the identity must survive that for RestoreRow to find.
    if (entry)
        m_caretGone.reset(); // a caret set since a rebuild stays where it is
    if (m_caret == entry)
        return;
    m_caret = entry;
    // The caret's row must be reachable: its folders open.
    for (CProjectExplorerEntry* p = entry ? entry->GetParent() : nullptr; p; p = p->GetParent())
        p->SetExpanded(true);
    if (m_tree)
        m_tree->CaretChanged(entry);
}

bool CExplorerPaneCore::SelectIdent(const SSelectionIdent& ident)
{
    // Applied before the lookup, so the model follows the selection even when no entry matches and
    // the result is false.
    ident.Apply();
    CProjectExplorerEntry* entry = FindEntry(ident);
    if (!entry)
        return false;
    // The view first: a view that changes its page takes down the page of
    // what it showed before, which must not be the page installed here.
    entry->Activate();
    entry->OnSelect(0);
    // A geometry picked in the view may be one face of a part of hundreds:
    // its folders stay as they are, the caret goes to the row in sight
    // that holds it. A row clicked here is the caret's.
    SetCaret(ident.kind == ENTRY_GEOMETRY && entry != m_clicked ? RowInSight(entry) : entry);
    Invalidate();
    return true;
}

// The chain is gathered from the parent upwards and read backwards, so the outermost closed folder
// wins. With A and B both closed and the entry in B inside A, the result is A, as B's row is
// hidden too. If all folders above are open, the entry itself is returned.
CProjectExplorerEntry* CExplorerPaneCore::RowInSight(CProjectExplorerEntry* entry)
{
    std::vector<CProjectExplorerEntry*> chain;
    for (CProjectExplorerEntry* e = entry ? entry->GetParent() : nullptr; e; e = e->GetParent())
        chain.push_back(e);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!(*it)->IsExpanded())
            return *it;
    return entry;
}

void CExplorerPaneCore::GeometryCommand(std::uint32_t documentId, std::uint64_t geometryUid, std::uint32_t command)
{
    const CCADDocEx* doc = FindProject(documentId);
    const CGeo* root = doc ? doc->GetGeometry() : nullptr;
    if (!root)
        return;
    const bool onWhole = command == CEntryItemCADGeo::kCopy || command == CEntryItemCADGeo::kCut ||
                         command == CEntryItemCADGeo::kPaste || command == CEntryItemCADGeo::kDelete;
    const std::uint64_t uid = onWhole ? root->GetUID() : geometryUid;
    // The UID stands in 32 bits in an identity.
    CProjectExplorerEntry* entry =
        FindEntry(MakeEntryIdent(ENTRY_GEOMETRY, documentId, static_cast<std::int32_t>(static_cast<std::uint32_t>(uid))));
    // The lookup used only the low 32 bits, so UIDs 5 and 0x100000005 lead to the same identity.
    // Comparing the full UID keeps the command from running on another geometry.
    if (auto* item = dynamic_cast<CEntryItemCADGeo*>(entry); item && item->GetEntityUid() == uid)
        item->OnCommand(command);
}

void CExplorerPaneCore::OnSelectionEvent(CSelectionEvent* event)
{
    SelectIdent(event->m_ident);
}

// Blanks are cut at the ends only: two spaces, "Part 1" and a tab give "Part 1". A tab between two
// letters stays in and, being below 0x20, makes the result empty.
std::string CExplorerPaneCore::CleanName(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    auto begin = text.begin();
    auto end = text.end();
    while (begin != end && blank(*begin))
        ++begin;
    while (end != begin && blank(*(end - 1)))
        --end;
    const std::string name(begin, end);
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return {};
    return name;
}

bool CExplorerPaneCore::BeginRename(CProjectExplorerEntry* entry)
{
    // Ends an edit already running, even when the new one is then turned down.
    m_renaming = nullptr;
    if (!entry || entry->GetPane() != this || !entry->CanRename())
        return false;
    m_renaming = entry;
    return true;
}

CExplorerPaneCore::ERename CExplorerPaneCore::CommitRename(const std::string& text)
{
    CProjectExplorerEntry* entry = m_renaming;
    if (!entry)
        return ERename::Gone;
    const std::string name = CleanName(text);
    if (name.empty()) {
        // m_renaming stays set here, which is what keeps the edit open for another try.
        MessageBeep();
        return ERename::Refused;
    }
    if (name == entry->GetText()) {
        m_renaming = nullptr;
        return ERename::Unchanged;
    }
    // m_renaming is left set during this call, because EntryRemoving clears it if the entry goes.
    // The pointer held here may dangle afterwards and must not be used unless the check below
    // finds it alive.
    const bool applied = entry->ApplyName(name);
    // The announcement may have taken the entry away (m_renaming is then cleared).
    const bool alive = m_renaming == entry;
    m_renaming = nullptr;
    if (!applied)
        return ERename::Gone;
    if (alive && entry->IsShownInProperties() && m_pages)
        m_pages->RefreshShownPage();
    Invalidate();
    return ERename::Renamed;
}

namespace {

// These five fields decide whether a new row stands for an old one; the wildcard flag is left out
// of the comparison.
bool SameRow(const SSelectionIdent& a, const SSelectionIdent& b)
{
    return a.kind == b.kind && a.documentId == b.documentId && a.objectId == b.objectId && a.index1 == b.index1 &&
           a.index2 == b.index2;
}

} // namespace

// Must run before the subtree is removed, as it reads the children and the caret, which
// EntryRemoving sets to null. An open entry without children is not recorded.
void CExplorerPaneCore::RememberRows(const CProjectExplorerEntry& entry)
{
    if (entry.IsExpanded() && entry.GetChildCount() > 0)
        m_openRowsGone.push_back(entry.GetIdent());
    if (&entry == m_caret)
        m_caretGone = entry.GetIdent();
    for (const auto& child : entry.GetChildren())
        RememberRows(*child);
}

void CExplorerPaneCore::RestoreRow(CProjectExplorerEntry& entry)
{
    const SSelectionIdent& ident = entry.GetIdent();
    const auto open = std::find_if(m_openRowsGone.begin(), m_openRowsGone.end(),
                                   [&](const SSelectionIdent& gone) { return SameRow(gone, ident); });
    if (open != m_openRowsGone.end()) {
        entry.SetExpanded(true);
        // Each record serves one row: once used it is gone, so a later rebuild starts from what is
        // remembered then.
        m_openRowsGone.erase(open);
    }
    if (m_caretGone && SameRow(*m_caretGone, ident)) {
        m_caretGone.reset();
        // A caret set since the rebuild has precedence; the remembered one is dropped either way.
        if (!m_caret) {
            // Assigned directly rather than through SetCaret, which would open all folders above
            // the row and undo the closed state they had.
            m_caret = &entry;
            if (m_tree)
                m_tree->CaretChanged(&entry);
        }
    }
}

void CExplorerPaneCore::FollowActiveProject(std::uint32_t documentId)
{
    // Repeated calls for the same project change nothing, so folders the user opened or closed by
    // hand stay that way.
    if (documentId == m_activeProject)
        return;
    m_activeProject = documentId;
    CProjectExplorerEntry* active = nullptr;
    for (const auto& entry : m_topLevel)
        if (entry->GetIdent().kind == ENTRY_DOCUMENT) {
            const bool shown = entry->GetIdent().documentId == documentId;
            entry->SetExpanded(shown);
            if (shown)
                active = entry.get();
        }
    // A caret on an entry whose identity names no project (0) stays put. If no folder matches the
    // new project, active stays null: the project folders close and the caret is not moved.
    const std::uint32_t caretProject = m_caret ? m_caret->GetIdent().documentId : 0;
    if (active && caretProject != 0 && caretProject != documentId)
        SetCaret(active);
    if (m_tree)
        m_tree->FoldersChanged(active);
}

// The rename and the caret are checked against the whole subtree, as a child goes with its parent.
// The tree is told last, when neither points into the subtree any more.
void CExplorerPaneCore::EntryRemoving(CProjectExplorerEntry& entry)
{
    if (m_renaming && Contains(entry, m_renaming))
        m_renaming = nullptr;
    if (m_caret && Contains(entry, m_caret))
        SetCaret(nullptr);
    if (m_tree)
        m_tree->EntryRemoving(entry);
}

void CExplorerPaneCore::Invalidate() const
{
    if (m_tree)
        m_tree->Invalidate();
}
