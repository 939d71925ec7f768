/*
 * Turns one image of a cached strip into a bitmap and draws it. A request passes the strip lookup
 * and the bounds checks, and is cut out, scaled and greyed only if its key is not in the map yet.
 * That map is a function static used without a lock, and finished bitmaps stay in it for the rest
 * of the run.
 */
#include "Lumo_Dialog/grid/RowPictureBitmaps.h"

#include "Lumo_Dialog/api/RowPictures.h"
#include "platform/gfx2d/PictureCache.h"

#include <wx/image.h>

#include <map>
#include <tuple>

namespace {

const CImage2D* Strip(uint32_t stripId)
{
    // Registering comes before each lookup, so callers need no set-up call of their own; id 0
    // gives null.
    RegisterRowPictures();
    return stripId ? GetCachedPngBitmap(stripId) : nullptr;
}

wxImage Cut(const CImage2D& strip, int left, int width)
{
    const int height = strip.GetHeight();
    wxImage image(width, height);
    image.InitAlpha();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const ARGB p = strip.GetPixel(left + x, y);
            image.SetRGB(x, y, RedOf(p), GreenOf(p), BlueOf(p));
            image.SetAlpha(x, y, AlphaOf(p));
        }
    return image;
}

// A disabled row's picture: half way to white, then grey by the eye's
// weights of the three colours.
void Grey(wxImage& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            // Pure red becomes (255, 127, 127) and then grey 165; alpha is left as it was, so
            // transparent edges stay transparent.
            const auto half = [](unsigned char c) { return (c + 255) / 2; };
            const int r = half(image.GetRed(x, y)), g = half(image.GetGreen(x, y)), b = half(image.GetBlue(x, y));
            const auto grey = static_cast<unsigned char>(0.299 * r + 0.587 * g + 0.114 * b);
            image.SetRGB(x, y, grey, grey, grey);
        }
}

} // namespace

wxSize RowPictureStripSize(uint32_t stripId)
{
    const CImage2D* strip = Strip(stripId);
    return strip ? wxSize(strip->GetWidth(), strip->GetHeight()) : wxSize(0, 0);
}

int RowPictureImageWidth(uint32_t stripId, int count)
{
    if (const int width = RowPictureImageWidth(stripId); width > 0)
        return width;
    // Integer division: a strip 100 wide with 6 images gives 16 each, and the last 4 columns
    // belong to none.
    return count > 0 ? RowPictureStripSize(stripId).x / count : 0;
}

wxSize RowPictureSize(uint32_t stripId, int imageWidth)
{
    const CImage2D* strip = Strip(stripId);
    if (!strip || imageWidth <= 0 || imageWidth > strip->GetWidth())
        return {0, 0};
    return {imageWidth, strip->GetHeight()};
}

wxBitmap RowPictureBitmap(const SRowPicture& picture, int height, bool disabled)
{
    const CImage2D* strip = Strip(picture.stripId);
    if (!strip || picture.index < 0 || picture.imageWidth <= 0 ||
        (picture.index + 1) * picture.imageWidth > strip->GetWidth())
        return {};
    // Settled before the key is built, so 0 and too large heights share the entry of the strip's
    // own height.
    if (height <= 0 || height > strip->GetHeight())
        height = strip->GetHeight();
    using Key = std::tuple<uint32_t, int, int, int, bool>;
    // Never destroyed: the bitmaps must not outlive the toolkit's shutdown.
    static auto* made = new std::map<Key, wxBitmap>;
    const Key key{picture.stripId, picture.imageWidth, picture.index, height, disabled};
    if (auto it = made->find(key); it != made->end())
        return it->second;
    wxImage image = Cut(*strip, picture.index * picture.imageWidth, picture.imageWidth);
    if (height != image.GetHeight()) {
        // An image 24 wide and 16 high fitted to height 10 becomes 15 wide; the lower bound of 1
        // keeps a narrow image from vanishing.
        const int width = std::max(1, picture.imageWidth * height / image.GetHeight());
        image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
    }
    if (disabled)
        Grey(image);
    wxBitmap bitmap(image);
    made->emplace(key, bitmap);
    return bitmap;
}

int DrawRowPicture(wxDC& dc, const SRowPicture& picture, const wxRect& rect, bool disabled)
{
    const wxBitmap bitmap = RowPictureBitmap(picture, rect.height, disabled);
    if (!bitmap.IsOk())
        return 0;
    dc.DrawBitmap(bitmap, rect.x, rect.y + (rect.height - bitmap.GetHeight()) / 2, true);
    return bitmap.GetWidth();
}
