#pragma once
// The view's page as a picture: copied to the clipboard or saved as BMP, PNG,
// JPEG or GIF, the format named by the file's extension, at the image size
// of the settings.

#include <filesystem>
#include <string>

class CImage2D;
class wxImage;

// The image's pixels (alpha dropped: rendered pages are opaque).
wxImage ToWxImage(const CImage2D& image);

// Writes the image in the format of the path's extension (.bmp, .png, .jpg,
// .jpeg, .gif; any case). False with a message for another extension or
// when the file cannot be written completely; a file of that name is then
// left as it was and no partial file remains.
bool SaveImageByExtension(const CImage2D& image, const std::filesystem::path& path, std::string* error = nullptr);
