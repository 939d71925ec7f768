/*
 * Carries the grid handling shared by the property pages. FillGrid remembers the grid and lets the
 * derived page fill it; edits then pass through OnPropertyChanged and OnRowChanged to the page's
 * ApplyRow. Until a grid has been set, row lookups give null and edits return 0.
 */
#include "app/pages/CSelectedObject.h"

#include "app/pages/PageTexts.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/util/IdCounter.h"

CSelectedObject::CSelectedObject(const SSelectionIdent& ident) : IPropertyPage(ident)
{
    RegisterPageTexts();
}

CSelectedObject::~CSelectedObject() = default;

bool CSelectedObject::GetCaption(std::string& caption)
{
    const std::string text = PageText(GetIdent().captionId);
    if (text.empty())
        return false;
    caption = text;
    return true;
}

void CSelectedObject::FillPropertyGrid(IPaneGrid& pane)
{
    if (IPropertyGrid* grid = pane.GetPropertyGrid())
        FillGrid(*grid);
}

void CSelectedObject::FillGrid(IPropertyGrid& grid)
{
    // Set before Fill, because pages already look up their new rows through Row while filling.
    m_grid = &grid;
    Fill(grid);
}

int CSelectedObject::OnPropertyChanged(const SPaneRowChange& change)
{
    IGridRow* row = change.row ? change.row : Row(change.dataId);
    return row ? OnRowChanged(*row) : 0;
}

int CSelectedObject::OnRowChanged(IGridRow& row)
{
    if (!m_grid)
        return 0;
    return ApplyRow(row);
}

IGridRow* CSelectedObject::Row(std::uint64_t dataId) const
{
    return m_grid ? m_grid->FindByData(dataId) : nullptr;
}

SSelectionIdent CSelectedObject::MakeIdent(std::uint32_t kind, std::int32_t documentId, std::int32_t objectId,
                                           std::int32_t index1, std::int32_t index2)
{
    SSelectionIdent ident;
    ident.kind = kind;
    ident.serial = DrawGlobalId();
    ident.documentId = static_cast<std::uint32_t>(documentId);
    ident.objectId = objectId;
    ident.index1 = index1;
    ident.index2 = index2;
    return ident;
}

void CSelectedObject::RemoveSelfLater()
{
    IPageOwner* owner = GetOwner();
    if (!owner)
        return;
    // The serial is copied and the task does not capture the page, which may be gone when it runs.
    // The owner is a raw pointer, so its lifetime token is checked first.
    const std::int32_t serial = GetIdent().serial;
    std::weak_ptr<void> alive = owner->Lifetime();
    RunOnUIThread([owner, serial, alive] {
        if (!alive.expired())
            owner->RemovePage(serial);
    });
}
