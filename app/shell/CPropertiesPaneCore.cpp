/*
 * Runs the properties pane: it holds the page of the selected object, lets it fill the host's
 * grid, and passes edits, commands and keys on to it. SetSelectedObject swaps pages, and Refill
 * redraws the one shown. A page's handler may itself cause a swap, so these calls are counted in
 * m_callDepth, and a page replaced during one waits in m_retired until the outermost call has
 * returned. After an edit or a command, AfterEdit stamps the document and updates the views.
 */
#include "app/shell/CPropertiesPaneCore.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/host/DocViewUpdate.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/strings/StringTable.h"

#include <utility>

namespace {

constexpr unsigned kTextProperties = 31042;

// Counts a page call in progress, so that a page replaced meanwhile lives on
// until the call is over.
class CCallScope {
  public:
    explicit CCallScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~CCallScope() { --m_depth; }
    CCallScope(const CCallScope&) = delete;
    CCallScope& operator=(const CCallScope&) = delete;

  private:
    int& m_depth;
};

} // namespace

CPropertiesPaneCore::SServices CPropertiesPaneCore::DefaultServices()
{
    SServices services;
    services.stampDocument = [](std::int32_t documentId) {
        // The cast gives null for a document of another type, and then nothing is stamped.
        if (auto* doc = dynamic_cast<CCADDocEx*>(FindDocumentById(documentId)))
            doc->NoteUserEdit();
    };
    services.updateAllDocViews = [](int hint) { UpdateAllDocViews(hint); };
    return services;
}

CPropertiesPaneCore::CPropertiesPaneCore(IPaneHost& host, SServices services)
    : m_host(host), m_services(std::move(services))
{
}

CPropertiesPaneCore::~CPropertiesPaneCore() = default;

bool CPropertiesPaneCore::IsSamePage(const IPropertyPage& shown, const IPropertyPage& candidate)
{
    const SSelectionIdent& a = shown.GetIdent();
    const SSelectionIdent& b = candidate.GetIdent();
    if (a.serial == b.serial)
        return true;
    // A candidate with the wildcard set matches by serial only, which was tested above.
    if (b.wildcard != 0)
        return false;
    // A zero id or negative index in the shown page matches anything, but not the other way round:
    // shown index1 -1 accepts candidate 3, while shown 3 refuses candidate -1.
    return (a.documentId == 0 || a.documentId == b.documentId) && a.kind == b.kind &&
           (a.objectId == 0 || a.objectId == b.objectId) && (a.index1 < 0 || a.index1 == b.index1) &&
           (a.index2 < 0 || a.index2 == b.index2);
}

bool CPropertiesPaneCore::SetSelectedObject(std::unique_ptr<IPropertyPage>& page)
{
    if (m_page) {
        // The new page is not taken here: it stays with the caller, and the one shown keeps its
        // rows.
        if (page && IsSamePage(*m_page, *page))
            return false;
        // Done while m_page is still the old page, so a change reported from here reaches the page
        // it was made on.
        m_host.CommitEdit();
        m_page->OnDeselect(page.get());
    }
    std::unique_ptr<IPropertyPage> old = std::exchange(m_page, std::move(page));
    Retire(std::move(old));

    m_host.Freeze();
    m_host.ClearRows();
    std::string caption = LoadResourceString(kTextProperties);
    if (caption.empty())
        caption = "Properties";
    if (m_page) {
        m_page->SetOwner(this);
        m_page->GetCaption(caption);
        m_page->FillPropertyGrid(m_host);
    }
    m_host.SetCaption(caption);
    m_host.Thaw();
    // A page without a toolbar (or none) takes the previous page's toolbar
    // away: its buttons would reach a page that does not know them.
    m_host.SetToolbar(m_page ? m_page->GetToolbarId() : 0);
    return m_page != nullptr;
}

void CPropertiesPaneCore::Refill()
{
    if (!m_page)
        return;
    m_host.Freeze();
    m_host.ClearRows();
    m_page->FillPropertyGrid(m_host);
    m_host.Thaw();
}

void CPropertiesPaneCore::RemovePage(std::int32_t serial)
{
    // The serial test keeps a late removal from clearing a page selected since.
    if (!m_page || m_page->GetIdent().serial != serial)
        return;
    std::unique_ptr<IPropertyPage> none;
    SetSelectedObject(none);
}

void CPropertiesPaneCore::Retire(std::unique_ptr<IPropertyPage> page)
{
    if (!page)
        return;
    // One of the page's own methods may be running; destroying the page now would let that method
    // go on in a deleted object.
    if (m_callDepth > 0)
        m_retired.push_back(std::move(page));
    // else it goes here
}

int CPropertiesPaneCore::OnPropertyChanged(const SPaneRowChange& change)
{
    if (!m_page)
        return 0;
    int hint = 0;
    {
        // The scope ends before AfterEdit, which frees retired pages only at depth 0.
        CCallScope scope(m_callDepth);
        hint = m_page->OnPropertyChanged(change);
    }
    AfterEdit(hint);
    return hint;
}

int CPropertiesPaneCore::OnPageCommand(int id)
{
    if (!m_page)
        return 0;
    int hint = 0;
    {
        CCallScope scope(m_callDepth);
        hint = m_page->OnCommand(id);
    }
    AfterEdit(hint);
    return hint;
}

void CPropertiesPaneCore::OnUpdatePageCommand(ICmdUI& ui)
{
    if (m_page)
        m_page->OnUpdateCommandUI(ui);
}

void CPropertiesPaneCore::OnGridSelectionChanged(std::uint32_t newRow, std::uint32_t oldRow)
{
    if (newRow == oldRow || !m_page)
        return;
    bool redraw = false;
    {
        CCallScope scope(m_callDepth);
        redraw = m_page->OnChangeSelection(newRow, oldRow);
    }
    if (m_callDepth == 0)
        m_retired.clear();
    // Only the looks changed: the document is not stamped.
    if (redraw && m_services.updateAllDocViews)
        m_services.updateAllDocViews(4);
}

bool CPropertiesPaneCore::OnKeyDown(int key)
{
    if (!m_page)
        return false;
    bool consumed = false;
    {
        CCallScope scope(m_callDepth);
        consumed = m_page->OnKeyDown(key);
    }
    if (m_callDepth == 0)
        m_retired.clear();
    return consumed;
}

void CPropertiesPaneCore::AfterEdit(int hint)
{
    // After a nested call the depth is still above 0, and the clearing is left to the outer call.
    if (m_callDepth == 0)
        m_retired.clear();
    // The page shown now: the edit may have replaced it, or cleared the pane.
    if (m_page && m_page->GetIdent().documentId != 0 && m_services.stampDocument)
        m_services.stampDocument(static_cast<std::int32_t>(m_page->GetIdent().documentId));
    // The stamp above does not depend on the hint: an edit that answers 0 is stamped but updates
    // no view.
    if (hint != 0 && m_services.updateAllDocViews)
        m_services.updateAllDocViews(hint);
}
