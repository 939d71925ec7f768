/*
 * Supplies toolbar pictures as bitmap bundles that produce a bitmap for the size the toolkit asks
 * for. A bundle holds a maker function, which fetches the picture from the cache or draws it,
 * converts it to a toolkit image and returns the bitmap; the bundle then keeps it by side length.
 */
#include "app/ui/CToolPictureBundle.h"

#include "app/shell/ToolbarPictures.h"

#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr int kDefaultSide = 16;
// The picture cache numbers sizes up to this; larger requests are drawn
// directly (toolbars never ask for them in practice).
constexpr int kLargestCachedSide = 255;

class CToolPictureBundle : public wxBitmapBundleImpl {
public:
    using Maker = std::function<wxBitmap(int side)>;
    explicit CToolPictureBundle(Maker make) : m_make(std::move(make)) {}

    wxSize GetDefaultSize() const override { return {kDefaultSide, kDefaultSide}; }

    wxSize GetPreferredBitmapSizeAtScale(double scale) const override
    {
        // Rounded to whole pixels: scale 1.25 gives 20, 1.5 gives 24. The lower bound of 1 avoids
        // an empty size.
        const int side = std::max(1, static_cast<int>(std::lround(kDefaultSide * scale)));
        return {side, side};
    }

    wxBitmap GetBitmap(const wxSize& size) override
    {
        // Pictures are square, so the shorter side decides: a request for 24 by 20 yields a 20
        // pixel bitmap.
        const int side = std::max(1, std::min(size.x, size.y));
        auto it = m_made.find(side);
        // Each side is made once per bundle; an empty bitmap is remembered too and not tried
        // again.
        if (it == m_made.end())
            it = m_made.emplace(side, m_make(side)).first;
        return it->second;
    }

private:
    Maker m_make;
    std::map<int, wxBitmap> m_made;
};

wxImage ToImage(const CImage2D& picture)
{
    wxImage image(picture.GetWidth(), picture.GetHeight());
    // The alpha channel must exist before SetAlpha can write to it.
    image.InitAlpha();
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const ARGB p = picture.GetPixel(x, y);
            image.SetRGB(x, y, RedOf(p), GreenOf(p), BlueOf(p));
            image.SetAlpha(x, y, AlphaOf(p));
        }
    return image;
}

} // namespace

wxBitmap ToolPictureBitmap(int command, int side)
{
    if (side <= kLargestCachedSide) {
        const CImage2D* picture = GetToolPicture(command, side);
        return picture ? wxBitmap(ToImage(*picture)) : wxBitmap();
    }
    const CImage2D picture = DrawToolPicture(command, side);
    return picture.IsValid() ? wxBitmap(ToImage(picture)) : wxBitmap();
}

wxBitmapBundle ToolPictureBundle(int command)
{
    if (!HasToolPicture(command))
        return {};
    // The bundle takes over the new object and releases it with its last copy.
    return wxBitmapBundle::FromImpl(new CToolPictureBundle([command](int side) { return ToolPictureBitmap(command, side); }));
}

wxBitmapBundle MassDisModeBundle(int mode)
{
    return wxBitmapBundle::FromImpl(new CToolPictureBundle([mode](int side) {
        if (side <= kLargestCachedSide) {
            const CImage2D* picture = GetMassDisModePicture(mode, side);
            return picture ? wxBitmap(ToImage(*picture)) : wxBitmap();
        }
        return wxBitmap(ToImage(DrawMassDisModePicture(mode, side)));
    }));
}
