#include "app/explorer/CEntryItemMassDisCurve.h"

#include "app/explorer/ActivateViewMode.h"
#include "app/view/ViewModes.h"

#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "app/document/CCADDocEx.h"
#include "app/explorer/ExplorerTexts.h"
#include "app/explorer/ProjectLookup.h"

CEntryItemMassDisCurve::CEntryItemMassDisCurve(const SSelectionIdent& ident)
    : CProjectExplorerEntrySelectedObject(ident)
{
    Follow<CMDCurveChangedEvent>([this](CMDCurveChangedEvent* ev) { OnCurveChanged(ev); });
    UpdateText();
    UpdateImage();
}

const CMasListItem* CEntryItemMassDisCurve::FindCurve() const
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
        InvalidateTree();
        return;
    case 40:
        UpdateText();
        return;
    default:
        return;
    }
}

void CEntryItemMassDisCurve::Activate()
{
    ActivateViewMode(GetIdent().documentId, VIEWMODE_DIAGRAM, false);
}
