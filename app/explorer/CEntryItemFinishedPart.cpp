/*
 * Presents one rolling station as a tree entry. The entry keeps only its ident: existence check,
 * colour, text and picture each go through WithSection, which finds the section anew from index1
 * and index2 and hands it to a small reader. Text and picture are set in the constructor and stay
 * until their update methods run again, while the colour is read each time it is asked for.
 */
#include "app/explorer/CEntryItemFinishedPart.h"

#include "app/explorer/ActivateViewMode.h"
#include "app/view/ViewModes.h"

#include "Lumo_Basic/lookup/PlanLookup.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "app/explorer/ExplorerTexts.h"
#include "app/explorer/PlanAccess.h"

#include <fmt/printf.h>

CEntryItemFinishedPart::CEntryItemFinishedPart(const SSelectionIdent& ident)
    : CProjectExplorerEntrySelectedObject(ident)
{
    UpdateText();
    UpdateImage();
}

// The reader runs at most once, inside the WithPlan callback, so it should copy out what it needs
// and not keep the section reference.
bool CEntryItemFinishedPart::WithSection(const std::function<void(const CQuerschnitt&)>& reader) const
{
    bool found = false;
    WithPlan(GetIdent().documentId, [&](CKaliberplan&) {
        const CWalzprodukt* product = GetSelectedPlanItem(GetIdent());
        const CWalzposition* station = product ? product->GetAt(GetIdent().index2) : nullptr;
        const CQuerschnitt* section = station ? station->GetSection() : nullptr;
        if (section) {
            reader(*section);
            found = true;
        }
    });
    return found;
}

bool CEntryItemFinishedPart::ObjectExists() const
{
    return WithSection([](const CQuerschnitt&) {});
}

std::int32_t CEntryItemFinishedPart::PictureOfSectionType(std::uint32_t type)
{
    // Only the low four bits choose the picture: a type of 0x13 is masked to 3 and gives 953.
    // Values without a case, 0 included, get 950.
    switch (type & 0xF) {
    case 1: return 951;
    case 8: return 952;
    case 3: return 953;
    case 2: return 954;
    case 4: return 955;
    case 5: return 956;
    case 6: return 957;
    default: return 950;
    }
}

std::uint32_t CEntryItemFinishedPart::GetItemColor() const
{
    std::uint32_t color = kNoColor;
    WithSection([&](const CQuerschnitt& section) { color = section.GetDisplayColor(); });
    return color;
}

void CEntryItemFinishedPart::UpdateText()
{
    // A station no longer in its product keeps its text until the folder is rebuilt.
    WithSection([&](const CQuerschnitt& section) {
        // index2 counts from zero and the text from one, so index2 = 0 is shown as 1.
        SetText(fmt::sprintf(ExplorerText(8543), GetIdent().index2 + 1, GetCrossSectionTypeName(section.data.type)));
    });
}

void CEntryItemFinishedPart::UpdateImage()
{
    // Unlike the text, the picture falls back to 950 when no section is found.
    std::int32_t picture = 950;
    WithSection([&](const CQuerschnitt& section) { picture = PictureOfSectionType(section.data.type); });
    SetImage(picture);
    InvalidateTree();
}

void CEntryItemFinishedPart::Activate()
{
    ActivateViewMode(GetIdent().documentId, VIEWMODE_PLAN, false);
}
