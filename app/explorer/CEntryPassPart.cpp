/*
 * Builds the folder of one pass: the caption comes from the pass number in index1, and each
 * station of the product becomes a child entry. The folder follows no events itself; the plan
 * folder above it recreates it when the passes change.
 */
#include "app/explorer/CEntryPassPart.h"

#include "app/explorer/ActivateViewMode.h"
#include "app/view/ViewModes.h"

#include "Lumo_Basic/lookup/PlanLookup.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "app/explorer/CEntryItemFinishedPart.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/ExplorerTexts.h"
#include "app/explorer/PlanAccess.h"

#include <fmt/printf.h>

CEntryPassPart::CEntryPassPart(const SSelectionIdent& ident) : CProjectExplorerEntry(ident)
{
    SetText(fmt::sprintf(ExplorerText(31082), ident.index1));
    BuildChildren();
}

void CEntryPassPart::BuildChildren()
{
    RemoveAllChildren();
    // Only the count is taken inside WithPlan. The children are created after it returns, since
    // each of them enters WithPlan on its own. Without a product the count stays 0 and the folder
    // is empty.
    int count = 0;
    WithPlan(GetIdent().documentId, [&](CKaliberplan&) {
        if (const CWalzprodukt* product = GetSelectedPlanItem(GetIdent()))
            count = product->GetCount();
    });
    for (int i = 0; i < count; ++i) {
        SSelectionIdent ident = MakeEntryIdent(ENTRY_STATION, GetIdent().documentId);
        ident.index1 = GetIdent().index1;
        // Station indices start at 0; the child adds one for its caption.
        ident.index2 = i;
        AddChild(std::make_unique<CEntryItemFinishedPart>(ident));
    }
}

void CEntryPassPart::Activate()
{
    ActivateViewMode(GetIdent().documentId, VIEWMODE_PLAN, true);
}
