/*
 * Fallbacks for hosts without image writers or a clipboard: failure shows in the return value and,
 * if the caller passed a string, in its text.
 */
#include "app/view/IViewHost.h"

#include "platform/gfx2d/CImage2D.h"

#include <algorithm>
#include <cctype>

bool IViewHost::SaveImage(const CImage2D& image, const std::filesystem::path& path, std::string* error)
{
    std::string extension = path.extension().string();
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char;
    // "Plan.PNG" gives ".png" and is saved.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png")
        return image.SavePng(path, error);
    if (error)
        *error = "Unsupported image format: " + path.filename().string();
    return false;
}

bool IViewHost::CopyImageToClipboard(const CImage2D&, std::string* error)
{
    if (error)
        *error = "No clipboard.";
    return false;
}
