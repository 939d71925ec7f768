/*
 * Keeps a project's curve folder in step with its curve list. A changed or reordered list rebuilds
 * all items, while a single added curve is inserted at its place, which leaves the other entries
 * alive. Removal is left to the item, which follows the same event. Adding or removing a curve can
 * also change the quantity mode and with it a drop-down in the pane.
 */
#include "app/explorer/CEntryMassDisCurve.h"

#include "app/explorer/ActivateViewMode.h"
#include "app/view/ViewModes.h"

#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "app/document/CCADDocEx.h"
#include "app/explorer/CEntryItemMassDisCurve.h"
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/explorer/ProjectLookup.h"

#include <algorithm>

namespace {

constexpr int kQuantityDropDown = 20626;

CMassenverteilung* MassDistributionOf(std::uint32_t documentId)
{
    CCADDocEx* doc = FindProject(documentId);
    return doc ? doc->GetMassDistribution() : nullptr;
}

} // namespace

CEntryMassDisCurve::CEntryMassDisCurve(std::uint32_t documentId)
    : CProjectExplorerEntry(MakeEntryIdent(ENTRY_CURVES, documentId, 0, 30860, 973))
{
    Follow<CMDCurveChangedEvent>([this](CMDCurveChangedEvent* ev) { OnCurveChanged(ev); });
    BuildChildren();
}

void CEntryMassDisCurve::BuildChildren()
{
    RemoveAllChildren();
    const CMassenverteilung* massDis = MassDistributionOf(GetIdent().documentId);
    // A project that is not found or has no mass distribution gives an empty folder.
    if (!massDis)
        return;
    for (const CMasListItem& curve : massDis->GetCurves())
        AddChild(std::make_unique<CEntryItemMassDisCurve>(
            MakeEntryIdent(ENTRY_CURVE, GetIdent().documentId, curve.GetId())));
}

void CEntryMassDisCurve::OnCurveChanged(CMDCurveChangedEvent* event)
{
    const std::uint32_t documentId = GetIdent().documentId;
    if (static_cast<std::uint32_t>(event->GetDocumentId()) != documentId)
        return;
    CMassenverteilung* massDis = MassDistributionOf(documentId);
    if (!massDis)
        return;
    const int selectedId = massDis->GetCurves().GetSelectedId();
    // Set only when a curve was added or removed. UpdateQuantityMode is then called, and the
    // drop-down is refreshed only if it returns true and the folder has a pane.
    bool checkQuantity = false;
    switch (event->GetObjectKind()) {
    case CCADDocEx::kCurvesChanged:
    case CCADDocEx::kCurveMoved:
        BuildChildren();
        // The rebuild replaced every item, so the curve selected in the list is announced again to
        // select its new entry. An id of 0, or one the list no longer holds, is skipped.
        if (selectedId != 0 && massDis->GetCurves().IndexOfId(selectedId) >= 0) {
            SSelectionIdent ident;
            ident.kind = ENTRY_CURVE;
            ident.documentId = documentId;
            ident.objectId = selectedId;
            CEventManager::GetInstance().SendEvent<CSelectionEvent>(ident);
        }
        return;
    case CCADDocEx::kCurveAdded: {
        const int index = massDis->GetCurves().IndexOfId(event->m_curveId);
        // The event is posted: a rebuild that ran before it arrived lists the curve already.
        const bool listed = std::any_of(GetChildren().begin(), GetChildren().end(), [event](const auto& child) {
            return child->GetIdent().objectId == event->m_curveId;
        });
        // The index is limited to the number of children because the list can be ahead of the
        // folder: a curve at index 5 in a folder of three items goes in at 3, the end. A curve
        // already removed again has a negative index and gets no item.
        if (index >= 0 && !listed)
            InsertChildAt(std::min(index, GetChildCount()),
                          std::make_unique<CEntryItemMassDisCurve>(
                              MakeEntryIdent(ENTRY_CURVE, documentId, event->m_curveId)));
        checkQuantity = true;
        break;
    }
    // No child is removed here: CEntryItemMassDisCurve takes itself out of the folder on this
    // event, so a removal here as well would handle the entry twice.
    case CCADDocEx::kCurveRemoved:
        checkQuantity = true;
        break;
    default:
        break;
    }
    // The diagram's quantity drop-down offers what the curve kinds present allow.
    if (checkQuantity && massDis->UpdateQuantityMode() && GetPane())
        GetPane()->RefreshDropDown(kQuantityDropDown);
}

void CEntryMassDisCurve::Activate()
{
    ActivateViewMode(GetIdent().documentId, VIEWMODE_DIAGRAM, true);
}
