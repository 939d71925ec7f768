/*
 * Shows one mass-distribution curve in the tree and lets the user rename it. Only the ident is
 * kept; FindCurve turns its document and object id into the curve whenever a value is needed.
 * Changes come back through OnCurveChanged, which redraws, renames or removes the entry. A rename
 * changes the curve under the plan lock, then releases the lock, records an undo step and
 * announces the change.
 */
#include "app/explorer/CEntryItemMassDisCurve.h"

#include "app/explorer/ActivateViewMode.h"
#include "app/view/ViewModes.h"

#include "Lumo_Basic/host/DocViewUpdate.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "app/document/CCADDocEx.h"
#include "app/explorer/ExplorerTexts.h"
#include "app/explorer/ProjectLookup.h"

#include <fmt/printf.h>

namespace {

// The curve's name changed (what its page announces as well).
constexpr int kCurveRenamed = 40;

} // namespace

CEntryItemMassDisCurve::CEntryItemMassDisCurve(const SSelectionIdent& ident)
    : CProjectExplorerEntrySelectedObject(ident)
{
    Follow<CMDCurveChangedEvent>([this](CMDCurveChangedEvent* ev) { OnCurveChanged(ev); });
    UpdateText();
    UpdateImage();
}

// The result points into the project's curve list, so it is fetched anew for each use and not
// stored. It is null when the project, its mass distribution or the curve id is not found.
CMasListItem* CEntryItemMassDisCurve::FindCurve() const
{
    CCADDocEx* doc = FindProject(GetIdent().documentId);
    CMassenverteilung* massDis = doc ? doc->GetMassDistribution() : nullptr;
    if (!massDis)
        return nullptr;
    const int index = massDis->GetCurves().IndexOfId(GetIdent().objectId);
    if (index < 0 || index >= massDis->GetCurves().GetSize())
        return nullptr;
    return &massDis->GetCurves()[index];
}

std::int32_t CEntryItemMassDisCurve::PictureOfCurveType(std::int32_t type)
{
    // Types 2, 17, 18 and 19 share one picture. The numbers do not follow the type order (4 gives
    // 971, 5 gives 962), so a new type needs its own case or it falls to 974.
    switch (type) {
    case 2:
    case 17:
    case 18:
    case 19: return 960;
    case 4: return 971;
    case 5: return 962;
    case 6: return 964;
    case 7: return 965;
    case 8: return 966;
    case 9: return 967;
    case 10: return 968;
    case 13: return 963;
    case 14: return 970;
    case 15: return 969;
    case 16: return 961;
    case 20: return 972;
    default: return 974;
    }
}

std::vector<std::int32_t> CEntryItemMassDisCurve::GetStateImages() const
{
    const CMasListItem* curve = FindCurve();
    // Picture 655 marks a curve whose showcurve is 0; a shown curve and a missing one both give no
    // state picture.
    if (curve && curve->GetHeader().showcurve == 0)
        return {655};
    return {};
}

std::uint32_t CEntryItemMassDisCurve::GetItemColor() const
{
    const CMasListItem* curve = FindCurve();
    return curve ? curve->GetHeader().color : kNoColor;
}

void CEntryItemMassDisCurve::UpdateText()
{
    const CMasListItem* curve = FindCurve();
    SetText(curve ? curve->GetName() : ExplorerText(GetIdent().captionId));
}

void CEntryItemMassDisCurve::UpdateImage()
{
    // When the curve is gone the picture set earlier stays, whereas the text falls back to the
    // caption.
    if (const CMasListItem* curve = FindCurve())
        SetImage(PictureOfCurveType(curve->GetType()));
}

void CEntryItemMassDisCurve::OnCurveChanged(CMDCurveChangedEvent* event)
{
    if (event->m_curveId != GetIdent().objectId)
        return;
    switch (event->GetObjectKind()) {
    case CCADDocEx::kCurveRemoved:
        RemoveFromParent(); // destroys this entry: nothing may follow
        return;
    case CCADDocEx::kCurveDataChanged:
    case CCADDocEx::kCurveShown:
        // Colour and state pictures are read from the curve on request, so a redraw is enough;
        // nothing stored in the entry has to be updated.
        InvalidateTree();
        return;
    case kCurveRenamed:
        UpdateText();
        return;
    default:
        return;
    }
}

bool CEntryItemMassDisCurve::ApplyName(const std::string& name)
{
    CCADDocEx* doc = FindProject(GetIdent().documentId);
    if (!doc)
        return false;
    {
        // The worker rewrites the curves under the plan lock; it is not held
        // while the change is announced.
        CCPOwnerGuard lock(doc);
        CMasListItem* curve = FindCurve();
        if (!curve)
            return false;
        // A copy of the header is edited and handed back whole, so the other header fields keep
        // their values and SetHeader can compare old with new. An unchanged name counts as success
        // but leaves no undo step and sends no event.
        CMasListItemInfo header = curve->GetHeader();
        header.name = name;
        if (curve->SetHeader(header)) // true: nothing differed
            return true;
    }
    const std::string format = ExplorerText(30919);
    doc->GetUndoHistory().RecordStep(fmt::sprintf(format, name, ExplorerText(31325)), doc->GetDocumentId());
    CMDCurveChangedEvent event(kCurveRenamed, static_cast<int>(GetIdent().documentId), GetIdent().objectId);
    // The entry does not set its own text here: it follows this event type, and OnCurveChanged
    // calls UpdateText for the renamed kind.
    CEventManager::GetInstance().SendEvent(event);
    doc->NoteUserEdit();
    // The diagram's legend shows the name.
    UpdateAllDocViews(4);
    return true;
}

void CEntryItemMassDisCurve::Activate()
{
    ActivateViewMode(GetIdent().documentId, VIEWMODE_DIAGRAM, false);
}
