/*
 * Converts a rendered cairo image to a toolkit image and saves it in the format its file extension
 * names. PNG goes to the image's own writer; BMP, JPEG and GIF are converted by ToWxImage, written
 * to a temporary file and then committed over the target. Failures return false, with a message if
 * the caller passed a string for it.
 */
#include "app/ui/ImageExport.h"


#include "Lumo_Basic/host/MessageBox.h"
#include "platform/gfx2d/CImage2D.h"
#include "platform/gfx2d/TempFileBeside.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/quantize.h>

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

std::optional<wxBitmapType> TypeOfExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which bytes of a UTF-8 name can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".bmp")
        return wxBITMAP_TYPE_BMP;
    if (ext == ".png")
        return wxBITMAP_TYPE_PNG;
    if (ext == ".jpg" || ext == ".jpeg")
        return wxBITMAP_TYPE_JPEG;
    if (ext == ".gif")
        return wxBITMAP_TYPE_GIF;
    return std::nullopt;
}

void EnsureHandler(wxBitmapType type)
{
    // Handlers are added on first use and owned by wxImage, so a type already registered is left
    // alone.
    if (wxImage::FindHandler(type))
        return;
    switch (type) {
    case wxBITMAP_TYPE_BMP: wxImage::AddHandler(new wxBMPHandler); break;
    case wxBITMAP_TYPE_JPEG: wxImage::AddHandler(new wxJPEGHandler); break;
    case wxBITMAP_TYPE_GIF: wxImage::AddHandler(new wxGIFHandler); break;
    default: wxImage::AddHandler(new wxPNGHandler); break;
    }
}

} // namespace

wxImage ToWxImage(const CImage2D& image)
{
    wxImage out;
    if (!image.IsValid())
        return out;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // The pixels are left uncleared because the loop below writes each of them.
    out.Create(w, h, false);
    // Cairo requires a flush before its pixel memory is read directly, or pending drawing could be
    // missing.
    cairo_surface_flush(image.Surface());
    const unsigned char* data = cairo_image_surface_get_data(image.Surface());
    const int stride = cairo_image_surface_get_stride(image.Surface());
    unsigned char* rgb = out.GetData();
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes and may exceed four times the width, so each row's start is
        // computed from it.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            // Pixels are 32-bit words with alpha in the top byte. With alpha 128, a stored 64
            // becomes (64 * 255 + 64) / 128 = 128; a stored 129 would give 257 and is capped at
            // 255. Alpha 0 is passed through, which avoids dividing by zero.
            const unsigned a = p >> 24;
            // Cairo keeps colours premultiplied; undo it for partly clear pixels.
            auto channel = [a](uint32_t c) { return a == 0 || a == 255 ? c : std::min(255u, (c * 255 + a / 2) / a); };
            *rgb++ = static_cast<unsigned char>(channel((p >> 16) & 0xFF));
            *rgb++ = static_cast<unsigned char>(channel((p >> 8) & 0xFF));
            *rgb++ = static_cast<unsigned char>(channel(p & 0xFF));
        }
    }
    return out;
}

bool SaveImageByExtension(const CImage2D& image, const std::filesystem::path& path, std::string* error)
{
    // The extension and the image are checked before a file is created.
    const std::optional<wxBitmapType> type = TypeOfExtension(path);
    if (!type) {
        SetError(error, "\"" + path.filename().string() + "\" names no image format (bmp, png, jpg, gif).");
        return false;
    }
    if (!image.IsValid()) {
        SetError(error, "There is no image to save.");
        return false;
    }
    if (*type == wxBITMAP_TYPE_PNG)
        return image.SavePng(path, error);

    // Written beside the target and renamed over it when complete.
    CTempFileBeside temp(path);
    if (!temp.IsOpen()) {
        SetError(error, "\"" + path.string() + "\" cannot be written.");
        return false;
    }
    // The toolkit writes by path, so the stream opened with the temporary file is closed first.
    temp.CloseStream();
    wxImage picture = ToWxImage(image);
    if (*type == wxBITMAP_TYPE_GIF) {
        // GIF holds at most 256 colours.
        wxImage reduced;
        if (!wxQuantize::Quantize(picture, reduced, 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE)) {
            SetError(error, "The image could not be reduced to 256 colours.");
            return false;
        }
        // The reduced picture replaces the full-colour one for the save below.
        picture = reduced;
    }
    EnsureHandler(*type);
    bool saved;
    {
        // Logging is silenced for the save alone; the scope ends before Commit.
        wxLogNull quiet; // the caller reports the failure
        saved = picture.SaveFile(wxString::FromUTF8(temp.Path().string()), *type);
    }
    if (!saved) {
        SetError(error, "\"" + path.string() + "\" could not be written.");
        return false;
    }
    std::string why;
    // Only this step replaces the target; the returns above leave before it.
    if (!temp.Commit(&why)) {
        SetError(error, "\"" + path.string() + "\" could not be written: " + why);
        return false;
    }
    return true;
}
