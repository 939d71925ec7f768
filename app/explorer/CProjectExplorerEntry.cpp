/*
 * Holds one node's child list and tells the pane and its tree control about changes to it. A
 * subtree built while detached stays silent, since m_pane is null; once a parent with a pane takes
 * it in, AttachTo spreads the pane through it and the tree hears of one insertion. Removal runs
 * the other way: the pane is told while the child is still in the list, then the child leaves the
 * list, and last it is destroyed. Text and picture changes reach the tree only when the value
 * differs.
 */
#include "app/explorer/CProjectExplorerEntry.h"

#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerTexts.h"

CProjectExplorerEntry::CProjectExplorerEntry(const SSelectionIdent& ident)
    : m_text(ExplorerText(ident.captionId)), m_image(ident.imageId), m_ident(ident)
{
}

CProjectExplorerEntry::~CProjectExplorerEntry()
{
    // Handlers first: a child's destruction must not reach a half-gone parent.
    m_registrations.clear();
    m_children.clear();
}

bool CProjectExplorerEntry::OnSelect(int)
{
    return false;
}

bool CProjectExplorerEntry::OnMultiSelect(const std::vector<CProjectExplorerEntry*>&)
{
    return false;
}

bool CProjectExplorerEntry::LoadContextMenu(SExplorerMenu&)
{
    return false;
}

void CProjectExplorerEntry::OnCommand(std::uint32_t) {}

void CProjectExplorerEntry::OnUpdateCommandUI(SExplorerCommandUI& ui)
{
    ui.enabled = false;
}

CProjectExplorerEntry* CProjectExplorerEntry::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

int CProjectExplorerEntry::IndexOf(const CProjectExplorerEntry* child) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child)
            return static_cast<int>(i);
    return -1;
}

void CProjectExplorerEntry::SetText(const std::string& text)
{
    if (text == m_text)
        return;
    // Stored before the tree is told, so a row redrawn from inside EntryChanged already reads the
    // new text.
    m_text = text;
    if (m_pane && m_pane->GetTree())
        m_pane->GetTree()->EntryChanged(*this);
}

void CProjectExplorerEntry::SetImage(std::int32_t id)
{
    if (id == m_image)
        return;
    m_image = id;
    if (m_pane && m_pane->GetTree())
        m_pane->GetTree()->EntryChanged(*this);
}

int CProjectExplorerEntry::AddChild(std::unique_ptr<CProjectExplorerEntry> entry)
{
    return InsertChildAt(GetChildCount(), std::move(entry));
}

int CProjectExplorerEntry::InsertChildAt(int index, std::unique_ptr<CProjectExplorerEntry> entry)
{
    // An index equal to the count appends: with 3 children, 3 is accepted and 4 gives -1. A
    // refused entry is destroyed on return, as the parameter owns it.
    if (!entry || index < 0 || index > GetChildCount())
        return -1;
    // The raw pointer is taken first because entry is null after the move into the list.
    CProjectExplorerEntry* child = entry.get();
    child->m_parent = this;
    m_children.insert(m_children.begin() + index, std::move(entry));
    if (m_pane) {
        // The child is linked to its parent and in the list by now, and its subtree gets the pane
        // before the tree hears of the new row.
        child->AttachTo(m_pane);
        if (m_pane->GetTree())
            m_pane->GetTree()->EntryInserted(*child);
    }
    return index;
}

// The index must be valid; the caller checks it. The returned child keeps its m_parent and m_pane.
std::unique_ptr<CProjectExplorerEntry> CProjectExplorerEntry::TakeChildAt(int index)
{
    auto it = m_children.begin() + index;
    std::unique_ptr<CProjectExplorerEntry> child = std::move(*it);
    m_children.erase(it);
    return child;
}

void CProjectExplorerEntry::RemoveChildAt(int index)
{
    if (index < 0 || index >= GetChildCount())
        return;
    if (m_pane)
        m_pane->EntryRemoving(*GetChild(index));
    // Destroyed after it left the list, so that its destructor's handlers
    // find a consistent tree.
    std::unique_ptr<CProjectExplorerEntry> child = TakeChildAt(index);
    child.reset();
}

void CProjectExplorerEntry::RemoveAllChildren()
{
    if (m_children.empty())
        return;
    IExplorerTree* tree = m_pane ? m_pane->GetTree() : nullptr;
    if (tree)
        tree->SetRedraw(false);
    if (m_pane)
        for (auto& child : m_children) {
            // Children are removed to be built again: the new ones open
            // where the old ones were open, the caret comes back.
            m_pane->RememberRows(*child);
            m_pane->EntryRemoving(*child);
        }
    // The swap empties m_children in one step, so code that runs while the old entries are
    // destroyed sees an entry without children.
    std::vector<std::unique_ptr<CProjectExplorerEntry>> gone;
    gone.swap(m_children);
    if (tree)
        tree->SetRedraw(true);
    gone.clear();
}

void CProjectExplorerEntry::RemoveFromParent()
{
    if (!m_pane)
        return;
    if (m_parent)
        m_parent->RemoveChildAt(m_parent->IndexOf(this));
    else
        m_pane->RemoveTopLevel(this);
}

CProjectExplorerEntry* CProjectExplorerEntry::FindEntry(const SSelectionIdent& ident)
{
    // The entry tests itself before its children, so a parent wins over a matching descendant.
    if (m_ident.Matches(ident))
        return this;
    for (auto& child : m_children)
        if (CProjectExplorerEntry* found = child->FindEntry(ident))
            return found;
    return nullptr;
}

bool CProjectExplorerEntry::IsShownInProperties() const
{
    if (m_ident.kind == 0 || !m_pane || !m_pane->GetPageHost())
        return false;
    // Only the serial is compared, so another identity of the same object with its own serial does
    // not count.
    const SSelectionIdent* shown = m_pane->GetPageHost()->GetShownIdent();
    return shown && shown->serial == m_ident.serial;
}

void CProjectExplorerEntry::AttachTo(CExplorerPaneCore* pane)
{
    // Set before RestoreRow, and parents come before their children, so a row is restored only
    // after those above it.
    m_pane = pane;
    if (pane)
        pane->RestoreRow(*this);
    for (auto& child : m_children)
        child->AttachTo(pane);
}

void CProjectExplorerEntry::InvalidateTree() const
{
    if (m_pane)
        m_pane->Invalidate();
}
