/*
 * Mirrors the stations of the plan's last product as child entries and keeps them in step with
 * finished-part events. Kinds 49, 50 and 52 build the children again and post a selection, while
 * 51 only refreshes one child. Children are addressed by position, so child number, station index
 * and index2 of the ident have to agree.
 */
#include "app/explorer/CEntryFinishedPart.h"

#include "app/explorer/ActivateViewMode.h"
#include "app/view/ViewModes.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "app/document/CCADDocEx.h"
#include "app/explorer/CEntryItemFinishedPart.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/PlanAccess.h"
#include "app/explorer/ProjectLookup.h"

namespace {

// The base class needs the complete ident, product index included, before the constructor body
// runs.
SSelectionIdent FolderIdent(std::uint32_t documentId)
{
    SSelectionIdent ident = MakeEntryIdent(ENTRY_FINISHED_PRODUCT, documentId, 0, 30523, 940);
    ident.index1 = FinishedProductIndex(documentId, 0);
    return ident;
}

} // namespace

CEntryFinishedPart::CEntryFinishedPart(std::uint32_t documentId) : CProjectExplorerEntry(FolderIdent(documentId))
{
    Follow<CFinishedPartChangedEvent>([this](CFinishedPartChangedEvent* ev) { OnFinishedPartChanged(ev); });
    BuildChildren();
}

void CEntryFinishedPart::BuildChildren()
{
    // The callback overwrites the -1 if it runs: a plan without products gives 0 and empties the
    // folder, while a -1 left standing means there was no plan to read.
    int count = -1;
    WithPlan(GetIdent().documentId, [&](CKaliberplan& plan) {
        const CWalzprodukt* last = plan.GetProductCount() > 0 ? plan.GetProduct(plan.GetProductCount() - 1) : nullptr;
        count = last ? last->GetCount() : 0;
    });
    if (count < 0)
        return; // no plan: the folder keeps what it shows
    RemoveAllChildren();
    for (int i = 0; i < count; ++i) {
        SSelectionIdent ident = MakeEntryIdent(ENTRY_STATION, GetIdent().documentId);
        ident.index1 = GetIdent().index1;
        ident.index2 = i;
        AddChild(std::make_unique<CEntryItemFinishedPart>(ident));
    }
}

void CEntryFinishedPart::PostStationSelection(int station) const
{
    // Put together with the same fields as in BuildChildren, so that the selection matches the
    // station's entry.
    SSelectionIdent ident = MakeEntryIdent(ENTRY_STATION, GetIdent().documentId);
    ident.index1 = GetIdent().index1;
    ident.index2 = station;
    CEventManager::GetInstance().PostEvent(new CSelectionEvent(ident));
}

void CEntryFinishedPart::OnFinishedPartChanged(CFinishedPartChangedEvent* event)
{
    const std::uint32_t documentId = GetIdent().documentId;
    if (static_cast<std::uint32_t>(event->GetDocumentId()) != documentId)
        return;
    CCADDocEx* doc = FindProject(documentId);
    // The guard lasts to the end of the function and so covers the rebuild and the posted
    // selection.
    CCPOwnerGuard lock(doc);
    const int station = event->m_index;
    switch (event->GetObjectKind()) {
    case 49:
    case 52:
        // The children copy index1 from this ident, so it is brought up to date before they are
        // built.
        MutableIdent().index1 = FinishedProductIndex(documentId, 0);
        BuildChildren();
        if (station >= 0)
            PostStationSelection(station);
        return;
    case 50:
        // Built again rather than one child removed: the stations after the
        // removed one move down an index, and their entries must name the
        // index they now have, or the selection below would find nothing.
        if (station >= 0 && station < GetChildCount())
            BuildChildren();
        if (station >= 0)
            PostStationSelection(station);
        return;
    case 51:
        if (CProjectExplorerEntry* child = GetChild(station)) {
            child->UpdateText();
            child->UpdateImage();
        }
        return;
    default:
        return;
    }
}

void CEntryFinishedPart::Activate()
{
    ActivateViewMode(GetIdent().documentId, VIEWMODE_PLAN, true);
}
