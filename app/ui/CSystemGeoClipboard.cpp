#include "app/ui/CSystemGeoClipboard.h"

#include "app/shell/GeoIdClipboardBlock.h"
#include "app/ui/Clipboard.h"

#include <wx/dataobj.h>

CSystemGeoClipboard::CSystemGeoClipboard()
{
    // Naming a format registers it: "talmo_geometry" is never written, but
    // other programs of the maker look for it.
    wxDataFormat privateFormat(kGeometryPrivateFormat);
    wxDataFormat format(kGeometryFormat);
}

void CSystemGeoClipboard::PutGeoIds(const SGeoClipboardContent& content)
{
    CopyGeoIdsToClipboard(content.uids, content.cut ? kFlagCut : kFlagCopy);
}

std::optional<SGeoClipboardContent> CSystemGeoClipboard::GetGeoIds()
{
    std::uint8_t flag = kFlagCopy;
    std::optional<std::vector<std::uint64_t>> uids = PasteGeoIdsFromClipboard(&flag);
    if (!uids)
        return std::nullopt;
    SGeoClipboardContent content;
    content.cut = flag == kFlagCut;
    content.uids = std::move(*uids);
    return content;
}
