/*
 * Moves geometry ids and images to and from the system clipboard. Ids are packed into a block by
 * SGeoIdClipboardBlock and travel under a private format; images travel as the toolkit's bitmap
 * data. Image copying reports failure by exception, while the other functions return false,
 * nothing or an invalid image.
 */
#include "app/ui/Clipboard.h"

#include "app/shell/GeoIdClipboardBlock.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/imagpng.h>

namespace {

// Bitmaps travel as PNG on this toolkit.
void EnsurePngHandler()
{
    // wxImage takes ownership of an added handler; the lookup keeps repeated calls from adding
    // another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

wxDataFormat GeometryPrivateFormat()
{
    return wxDataFormat(kGeometryPrivateFormat);
}

} // namespace

namespace lumo {

void ImageToClipboard(const wxImage& image)
{
    EnsurePngHandler();
    if (!wxTheClipboard->Open())
        throw CClipboardException(1, __LINE__);
    // Emptying cannot fail on this toolkit: the new data replaces the old.
    wxTheClipboard->Clear();
    // An invalid image is caught before a bitmap is made from it, but the clipboard has been
    // emptied by then. SetData takes ownership of the object. The result is kept so that Close
    // runs before the exception is thrown.
    const bool handed = image.IsOk() && wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
    wxTheClipboard->Close();
    if (!handed)
        throw CClipboardException(3, __LINE__);
}

} // namespace lumo

bool CopyGeoIdsToClipboard(const std::vector<std::uint64_t>& uids, std::uint8_t flag)
{
    // Built before the clipboard is opened, so an empty list leaves its present contents alone.
    const std::vector<std::uint8_t> block = SGeoIdClipboardBlock::Build(uids, flag);
    if (block.empty())
        return false;
    wxClipboardLocker locker;
    if (!locker)
        return false;
    auto* data = new wxCustomDataObject(GeometryPrivateFormat());
    data->SetData(block.size(), block.data());
    // The clipboard owns the data object from here on; the locker closes the clipboard on return.
    return wxTheClipboard->SetData(data);
}

std::optional<std::vector<std::uint64_t>> PasteGeoIdsFromClipboard(std::uint8_t* flag)
{
    wxClipboardLocker locker;
    if (!locker || !wxTheClipboard->IsSupported(GeometryPrivateFormat()))
        return std::nullopt;
    wxCustomDataObject data(GeometryPrivateFormat());
    if (!wxTheClipboard->GetData(data))
        return std::nullopt;
    // The block may come from anywhere: read only as far as its own size.
    std::optional<SGeoIdClipboardBlock> block = SGeoIdClipboardBlock::Parse(data.GetData(), data.GetSize());
    if (!block)
        return std::nullopt;
    // Written only after the block has parsed, so a failed paste leaves the caller's flag
    // unchanged.
    if (flag)
        *flag = block->flag;
    return std::move(block->uids);
}

wxImage ImageFromClipboard()
{
    EnsurePngHandler();
    wxClipboardLocker locker;
    if (!locker || !wxTheClipboard->IsSupported(wxDF_BITMAP))
        return wxImage();
    wxBitmapDataObject data;
    if (!wxTheClipboard->GetData(data) || !data.GetBitmap().IsOk())
        return wxImage();
    return data.GetBitmap().ConvertToImage();
}
