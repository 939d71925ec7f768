#pragma once
// The view's page as a picture: copied to the clipboard or saved as BMP, PNG,
// JPEG or GIF, the format named by the file's extension, at the image size
// of the settings.

#include <filesystem>
#include <optional>
#include <string>

class CCADViewEx;
class CImage2D;
class wxImage;

// The image's pixels (alpha dropped: rendered pages are opaque).
wxImage ToWxImage(const CImage2D& image);

// Writes the image in the format of the path's extension (.bmp, .png, .jpg,
// .jpeg, .gif; any case). False with a message for another extension or
// when the file cannot be written completely; a file of that name is then
// left as it was and no partial file remains.
bool SaveImageByExtension(const CImage2D& image, const std::filesystem::path& path, std::string* error = nullptr);

// The path an export writes for the name chosen in the save prompt and the
// file type chosen there (1 all supported, 2 BMP, 3 PNG, 4 JPG, 5 GIF): a
// name without extension takes the type's (".bmp" for all supported). When
// that completed name exists already, the user is asked before it is
// replaced (the prompt asked about the name as typed); none when declined.
std::optional<std::filesystem::path> CompleteExportPath(const std::string& chosen, int filterIndex);

// The Export Image command: asks for a path (offered in the project's
// folder, completed as above), renders the page at the
// configured size and saves it; says "Error" with the reason when that
// fails. Nothing on cancel.
void ExportViewImage(CCADViewEx& view);
// Renders the page at the configured size onto the clipboard, or says why not.
void CopyViewImage(CCADViewEx& view);
