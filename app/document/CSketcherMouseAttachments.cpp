/*
 * Turns a press on a sketch marker into a selection in the sketcher of the handler's document,
 * which is looked up by id at each press, so a press after the document is gone does nothing.
 */
#include "app/document/CSketcherMouseAttachments.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "app/document/CCADDocEx.h"
#include "app/document/SRoundedProfile.h"

namespace {

// The sketcher of the document with that id, null when either is gone.
SRoundedProfile* FindSketcher(std::int32_t documentId)
{
    auto* doc = dynamic_cast<CCADDocEx*>(FindDocumentById(documentId));
    return doc ? doc->GetSketcher() : nullptr;
}

} // namespace

void CSketcherPointMoveMouseAttachment::OnButtonDown(unsigned flags, int x, int y)
{
    // An item id of 0 ends the press here: nothing is selected and no drag begins.
    if (GetItemId() == 0)
        return;
    SRoundedProfile* profile = FindSketcher(GetDocumentId());
    if (!profile)
        return;
    profile->Select(GetItemId());
    // Any other code, such as kMarkerRadius, still selects and passes the press on, but with
    // kToolNone.
    const bool drags = GetCode() == kMarkerCorner || GetCode() == kMarkerSegment;
    profile->HandleMouse(flags, x, y, drags ? SRoundedProfile::kToolMarkerPressed : SRoundedProfile::kToolNone);
}

void CSketcherDimChangedMouseAttachment::OnButtonDown(unsigned, int, int)
{
    if (SRoundedProfile* profile = FindSketcher(GetDocumentId()))
        profile->Select(GetItemId());
}

int SketchToolForMarkerCode(char code)
{
    switch (code) {
    case kMarkerLength:
    case kMarkerHeight:
    case kMarkerRadius:
        return SRoundedProfile::kToolEditDimension;
    case kMarkerCorner:
        return SRoundedProfile::kToolDragCorner;
    case kMarkerSegment:
        return SRoundedProfile::kToolDragSegment;
    // A code outside the enum also ends here and yields 0.
    default:
        return SRoundedProfile::kToolNone;
    }
}
