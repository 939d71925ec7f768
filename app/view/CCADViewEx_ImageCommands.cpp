// The page as a picture: Copy Image puts it on the clipboard, Export Image
// writes it to a file of the type the user chose, both at the image size of
// the settings. The host writes and copies; the view asks, renders and says
// what went wrong.

#include "app/view/CCADViewEx.h"

#include "app/document/CCADDocEx.h"
#include "app/view/IViewHost.h"

#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "platform/gfx2d/CImage2D.h"

namespace {

constexpr unsigned kTextError = 30483;
constexpr unsigned kTextExportTitle = 30516;
constexpr unsigned kTextExportFilter = 30517;
constexpr SStringEntry kTexts[] = {
    {kTextError, "Error"},
    {kTextExportTitle, "Export Image"},
    {kTextExportFilter, "All Supported Formats|*.bmp;*.png;*.jpg;*.gif|BMP Files (*.bmp)|*.bmp|PNG Files "
                        "(*.png)|*.png|JPG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif||"},
};

std::string Text(unsigned id)
{
    return LoadResourceStringOr(id, kTexts);
}

void ShowError(const std::string& reason)
{
    ShowMessageBox(Text(kTextError) + "\n" + reason, MB_OK | MB_ICONERROR);
}

} // namespace

std::optional<std::filesystem::path> CCADViewEx::CompleteImagePath(const std::string& chosen, int filterIndex)
{
    std::filesystem::path path = std::filesystem::u8path(chosen);
    if (path.has_extension())
        return path;
    static const char* const kExtensions[] = {".bmp", ".bmp", ".png", ".jpg", ".gif"};
    path += kExtensions[filterIndex >= 1 && filterIndex <= 5 ? filterIndex - 1 : 0];
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        // The prompt asked about the name as typed, not about this one.
        const std::string text = path.filename().string() + " already exists.\nDo you want to replace it?";
        if (ShowMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return std::nullopt;
    }
    return path;
}

bool CCADViewEx::RenderPageImage(CImage2D& image)
{
    const GlobalSettings& settings = GetGlobalSettings();
    std::string error;
    if (RenderToImage(image, settings.imageWidth, settings.imageHeight, &error))
        return true;
    ShowError(error);
    return false;
}

void CCADViewEx::OnExportImage()
{
    SFilePromptRequest request;
    request.open = false;
    request.title = Text(kTextExportTitle);
    request.filter = Text(kTextExportFilter);
    if (m_document) {
        const std::filesystem::path project(m_document->GetPathName());
        if (project.has_parent_path())
            request.fileName = project.parent_path().string() + "/";
    }
    SFilePromptResult answer;
    if (!PromptFileName(request, answer) || answer.paths.empty())
        return;
    const std::optional<std::filesystem::path> path = CompleteImagePath(answer.paths.front(), answer.filterIndex);
    if (!path)
        return;
    CImage2D image(1, 1);
    if (!RenderPageImage(image))
        return;
    std::string error;
    if (!m_host.SaveImage(image, *path, &error))
        ShowError(error);
}

void CCADViewEx::OnCopyImage()
{
    CImage2D image(1, 1);
    if (!RenderPageImage(image))
        return;
    std::string error;
    if (!m_host.CopyImageToClipboard(image, &error))
        ShowMessageBox(error, MB_OK | MB_ICONERROR);
}
