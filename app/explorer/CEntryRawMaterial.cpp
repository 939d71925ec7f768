/*
 * Supplies the explorer row of a plan's raw material. The identity is built once, at construction;
 * the state picture is read from the plan on each call, so the entry keeps no copy that could go
 * stale.
 */
#include "app/explorer/CEntryRawMaterial.h"

#include "app/explorer/ActivateViewMode.h"
#include "app/view/ViewModes.h"

#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/PlanAccess.h"

namespace {

SSelectionIdent RawMaterialIdent(std::uint32_t documentId)
{
    // The index is set here because the identity goes straight into the base class constructor.
    SSelectionIdent ident = MakeEntryIdent(ENTRY_RAW_MATERIAL, documentId, 0, 30109, 983);
    ident.index1 = 0;
    return ident;
}

} // namespace

CEntryRawMaterial::CEntryRawMaterial(std::uint32_t documentId)
    : CProjectExplorerEntrySelectedObject(RawMaterialIdent(documentId))
{
}

std::vector<std::int32_t> CEntryRawMaterial::GetStateImages() const
{
    std::vector<std::int32_t> pictures;
    WithPlan(GetIdent().documentId, [&](CKaliberplan& plan) {
        // A plan without raw material counts as type 0 and so gets the default picture 950, as
        // does an unlisted type such as 3.
        const int type = plan.rawMaterial ? plan.rawMaterial->values.type : 0;
        switch (type) {
        case 1: pictures.push_back(951); break;
        case 2: pictures.push_back(954); break;
        case 4: pictures.push_back(955); break;
        case 5: pictures.push_back(956); break;
        default: pictures.push_back(950); break;
        }
    });
    return pictures;
}

void CEntryRawMaterial::Activate()
{
    ActivateViewMode(GetIdent().documentId, VIEWMODE_PLAN, false);
}
