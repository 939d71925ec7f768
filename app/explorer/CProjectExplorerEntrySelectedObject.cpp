/*
 * Turns a selected entry into a page request, choosing by the entry's kind which identity the page
 * gets, and returns what the page host answers. Unknown kinds, and entries without pane, host or
 * object, end in false before the host is asked.
 */
#include "app/explorer/CProjectExplorerEntrySelectedObject.h"

#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
bool CProjectExplorerEntrySelectedObject::OnSelect(int)
{
    if (!IsShown() || !GetPane()->GetPageHost() || !ObjectExists())
        return false;
    SExplorerPageRequest request;
    const SSelectionIdent& ident = GetIdent();
    switch (ident.kind) {
    case 3:
    case 4:
    case 5:
    case 6: {
        // The settings pages carry an identity of their own.
        static constexpr std::int32_t kPictures[] = {642, 652, 653, 943};
        request.ident = SSelectionIdent{};
        request.ident.kind = ident.kind;
        // MakeEntryIdent is called only for its new serial, so each selection of a settings entry
        // asks with a different one.
        request.ident.serial = MakeEntryIdent(ident.kind).serial;
        request.ident.captionId = ident.captionId;
        // Kinds 3 to 6 index the table from 0: kind 5 takes entry 2, picture 653.
        request.ident.imageId = kPictures[ident.kind - 3];
        break;
    }
    case 7:
    case 17:
    case 19:
    case 27:
    case 37:
    case 38:
        request.ident = ident;
        break;
    case 25:
        request.ident = ident;
        request.geometryUid = PageGeometryUid();
        break;
    case 39:
        request.ident = ident;
        // A wildcard identity passed as `fresh` to IsSameSelectedObject matches by serial alone.
        request.ident.wildcard = 1;
        request.ident.captionId = 31065;
        request.ident.imageId = 985;
        break;
    case 11:
    case 15:
    case 30:
    case 35:
        if (!CreateSelectedObject())
            return false;
        request.ident = ident;
        break;
    default:
        return false;
    }
    return GetPane()->GetPageHost()->ShowPage(request);
}
