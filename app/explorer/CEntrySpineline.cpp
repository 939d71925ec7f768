/*
 * Gives the spine line its explorer row: the identity is completed before the base class receives
 * it, and activation asks for the document's CAD view mode.
 */
#include "app/explorer/CEntrySpineline.h"

#include "app/explorer/ActivateViewMode.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/view/ViewModes.h"

namespace {

SSelectionIdent SpinelineIdent(std::uint32_t documentId)
{
    SSelectionIdent ident = MakeEntryIdent(ENTRY_SPINELINE, documentId, 0, 31065, 985);
    // Set before the identity reaches the base class constructor.
    ident.wildcard = 1;
    return ident;
}

} // namespace

CEntrySpineline::CEntrySpineline(std::uint32_t documentId) : CProjectExplorerEntrySelectedObject(SpinelineIdent(documentId)) {}

void CEntrySpineline::Activate()
{
    // A view already on the 3D page is only redrawn.
    ActivateViewMode(GetIdent().documentId, VIEWMODE_CAD, false);
}
