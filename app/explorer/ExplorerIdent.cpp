/*
 * Makes entry identities with a new serial each, compares two of them, and maps quadrant masks to
 * pictures.
 */
#include "app/explorer/ExplorerIdent.h"

#include "Lumo_Basic/util/IdCounter.h"

SSelectionIdent MakeEntryIdent(std::uint32_t kind, std::uint32_t documentId, std::int32_t objectId,
                               std::uint32_t captionId, std::int32_t imageId)
{
    SSelectionIdent ident;
    ident.kind = kind;
    ident.serial = DrawGlobalId();
    ident.documentId = documentId;
    ident.objectId = objectId;
    ident.captionId = captionId;
    ident.imageId = imageId;
    return ident;
}

bool IsSameSelectedObject(const SSelectionIdent& shown, const SSelectionIdent& fresh)
{
    if (shown.serial == fresh.serial)
        return true;
    if (fresh.wildcard)
        return false;
    // The copy's wildcard is cleared, so a page shown with a wildcard does not match more objects
    // than its own ids allow.
    SSelectionIdent pattern = shown;
    pattern.wildcard = 0;
    return pattern.Matches(fresh);
}

// Masks 0, 5, 7, 10, 11, 13 and 14 have no picture and give -1, as does anything above 15.
std::int32_t QuadrantMaskToIconId(int mask)
{
    switch (mask) {
    case 1: return 1008;
    case 2: return 1010;
    case 3: return 1012;
    case 4: return 1009;
    case 6: return 1011;
    case 8: return 1007;
    case 9: return 1006;
    case 12: return 1004;
    case 15: return 1005;
    default: return -1;
    }
}
