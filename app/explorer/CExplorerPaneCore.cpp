#include "app/explorer/CExplorerPaneCore.h"

#include "app/explorer/CEntryDocument.h"
#include "app/explorer/CEntryGlobalSettings.h"
#include "app/explorer/CEntryKestrovaProfiles.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/ExplorerPictures.h"
#include "app/explorer/ExplorerTexts.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/lookup/PlanLookup.h"
#include "geometry/core/CGeo.h"

#include <algorithm>

namespace {

// What selecting a geometry identity does to the model: the entity's
// selected flag flips. Nothing below the application installed it.
bool ToggleGeoSelection(unsigned long long uid)
{
    CGeo* entity = CGeo::FindByUIDGlobal(uid);
    if (!entity)
        return false;
    entity->ToggleSelected();
    return true;
}

} // namespace

CExplorerPaneCore::CExplorerPaneCore(IExplorerTree* tree, IExplorerPageHost* pages, IGeoClipboard* clipboard)
    : m_tree(tree), m_pages(pages), m_clipboard(clipboard ? clipboard : &m_localClipboard)
{
    RegisterExplorerTexts();
    RegisterExplorerPictures();
    SetGeoSelectionToggle(&ToggleGeoSelection);
    m_selectionHandler = CEventManager::GetInstance().AddScopedHandler<CSelectionEvent>(
        [this](CSelectionEvent* ev) { OnSelectionEvent(ev); });
}

CExplorerPaneCore::~CExplorerPaneCore()
{
    m_selectionHandler.Reset();
    m_caret = nullptr;
    m_renaming = nullptr;
    // The entries no longer tell a window that may be half gone.
    m_tree = nullptr;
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
    if (FindEntry(ident))
        return;
    CProjectExplorerEntry* entry = AddTopLevelEntry(std::make_unique<CEntryDocument>(ident.documentId));
    if (entry)
        entry->SetExpanded(true);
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
            return;
        }
}

CProjectExplorerEntry* CExplorerPaneCore::AddTopLevelEntry(std::unique_ptr<CProjectExplorerEntry> entry)
{
    if (!entry || entry->IsShown())
        return nullptr;
    CProjectExplorerEntry* added = entry.get();
    m_topLevel.push_back(std::move(entry));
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
    EntryRemoving(**it);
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

CProjectExplorerEntry* CExplorerPaneCore::FindEntry(const SSelectionIdent& ident) const
{
    for (const auto& entry : m_topLevel)
        if (CProjectExplorerEntry* found = entry->FindEntry(ident))
            return found;
    return nullptr;
}

namespace {

void Collect(CProjectExplorerEntry& entry, std::vector<CProjectExplorerEntry*>& out)
{
    out.push_back(&entry);
    for (const auto& child : entry.GetChildren())
        Collect(*child, out);
}

void CollectVisible(CProjectExplorerEntry& entry, int depth, std::vector<SExplorerRow>& out)
{
    out.push_back({&entry, depth});
    if (entry.IsExpanded())
        for (const auto& child : entry.GetChildren())
            CollectVisible(*child, depth + 1, out);
}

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
        const auto [lo, hi] = std::minmax(a, b);
        if (anchor->OnMultiSelect(std::vector<CProjectExplorerEntry*>(lo, hi + 1)))
            return;
    }
    CEventManager::GetInstance().SendEvent<CSelectionEvent>(entry->GetIdent());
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
    ident.Apply();
    CProjectExplorerEntry* entry = FindEntry(ident);
    if (!entry)
        return false;
    // The view first: a view that changes its page takes down the page of
    // what it showed before, which must not be the page installed here.
    entry->Activate();
    entry->OnSelect(0);
    SetCaret(entry);
    Invalidate();
    return true;
}

void CExplorerPaneCore::OnSelectionEvent(CSelectionEvent* event)
{
    SelectIdent(event->m_ident);
}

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
        MessageBeep();
        return ERename::Refused;
    }
    if (name == entry->GetText()) {
        m_renaming = nullptr;
        return ERename::Unchanged;
    }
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
