/*
 * Renders the built-in SVG as a bitmap bundle of a requested size, and as an icon bundle with a
 * separate rendering for each of five sizes.
 */
#include "app/ui/ProductPicture.h"

namespace {

const char kIconSvg[] =
#include "app/ui/KestrovaIcon.inc"
    ;

} // namespace

wxBitmapBundle GetProductPicture(int size)
{
    return wxBitmapBundle::FromSVG(kIconSvg, wxSize(size, size));
}

wxIconBundle GetProductIcons()
{
    wxIconBundle icons;
    for (int size : {16, 32, 48, 64, 128}) {
        wxIcon icon;
        icon.CopyFromBitmap(GetProductPicture(size).GetBitmap(wxSize(size, size)));
        icons.AddIcon(icon);
    }
    return icons;
}
