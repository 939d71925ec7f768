/*
 * Builds the plan folder's children in a fixed order and rebuilds them all when the product list
 * of its project changes. If the change event names a station, the handler first takes down a plan
 * page that may now refer to another product, then rebuilds the children, and last posts a
 * selection for that station. Plan items are addressed by index, which is why this order matters.
 */
#include "app/explorer/CEntryKestrovaCalibrationPlan.h"

#include "app/explorer/CEntryFinishedPart.h"
#include "app/explorer/CEntryPassPart.h"
#include "app/explorer/CEntryRawMaterial.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/CProjectExplorerEntrySelectedObject.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/ExplorerTexts.h"
#include "app/explorer/IExplorerPageHost.h"
#include "app/explorer/PlanAccess.h"

#include <fmt/printf.h>

CEntryKestrovaCalibrationPlan::CEntryKestrovaCalibrationPlan(const SSelectionIdent& ident)
    : CProjectExplorerEntry(ident)
{
    Follow<CPassPartChangedEvent>([this](CPassPartChangedEvent* ev) { OnPassPartChanged(ev); });
    BuildChildren();
}

void CEntryKestrovaCalibrationPlan::BuildChildren()
{
    RemoveAllChildren();
    const std::uint32_t doc = GetIdent().documentId;
    AddChild(std::make_unique<CEntryRawMaterial>(doc));
    AddChild(std::make_unique<CProjectExplorerEntrySelectedObject>(
        MakeEntryIdent(ENTRY_PROCESS_CONTROL, doc, 0, 31010, 977)));
    // The finished product's index is the exclusive end of the passes: f = 4 gives passes 1, 2 and
    // 3, and f = 1 gives none.
    const int f = FinishedProductIndex(doc, 1);
    for (int pass = 1; pass < f; ++pass) {
        SSelectionIdent ident = MakeEntryIdent(ENTRY_PASS, doc, 0, 0, 941);
        // The caption id is 0 because CEntryPassPart makes its own text from index1, which must
        // therefore be set before the entry is constructed.
        ident.index1 = pass;
        AddChild(std::make_unique<CEntryPassPart>(ident));
    }
    AddChild(std::make_unique<CEntryFinishedPart>(doc));
}

void CEntryKestrovaCalibrationPlan::OnPassPartChanged(CPassPartChangedEvent* event)
{
    if (static_cast<std::uint32_t>(event->GetDocumentId()) != GetIdent().documentId)
        return;
    const int kind = event->GetObjectKind();
    // Other kinds leave the children untouched, so entries are not destroyed and recreated for
    // changes that do not alter the list of passes.
    if (kind != 57 && kind != 58 && kind != 59)
        return;
    // The plan's pages know their product by its index, and the product list
    // just changed under them: the page shown could now caption and edit
    // another product than the one the user chose. It goes, and the selection
    // posted below builds the page of what is selected now.
    if (event->m_positionIndex >= 0)
        TakeDownPlanPage();
    BuildChildren();
    // A negative position means that no station is to be selected: the tree is still rebuilt, but
    // the page stays and no selection is posted. A product index of 2 with position 0 selects the
    // first station of product 2.
    if (event->m_positionIndex >= 0) {
        SSelectionIdent station = MakeEntryIdent(ENTRY_STATION, GetIdent().documentId);
        station.index1 = event->m_productIndex;
        station.index2 = event->m_positionIndex;
        CEventManager::GetInstance().PostEvent(new CSelectionEvent(station));
    }
}

// Clears the page only if it belongs to this project and shows a finished product, a pass or a
// station. Other pages, such as process control, do not depend on the product index and stay.
// Without a pane, a host or a shown page nothing happens.
void CEntryKestrovaCalibrationPlan::TakeDownPlanPage() const
{
    IExplorerPageHost* host = GetPane() ? GetPane()->GetPageHost() : nullptr;
    const SSelectionIdent* shown = host ? host->GetShownIdent() : nullptr;
    if (!shown || shown->documentId != GetIdent().documentId)
        return;
    if (shown->kind == ENTRY_FINISHED_PRODUCT || shown->kind == ENTRY_PASS || shown->kind == ENTRY_STATION)
        host->ClearPage();
}
