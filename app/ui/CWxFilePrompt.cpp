/*
 * Answers the program's file and folder requests with modal toolkit dialogs parented to the top
 * window. A request is turned into dialog settings before the dialog runs, and the result is
 * filled in only after the user confirms. Cancelling returns false and leaves the caller's data as
 * it was.
 */
#include "app/ui/CWxFilePrompt.h"

#include "app/ui/CFileDialogExt.h"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace {

// Where a prompt starts that names no folder of its own: the user's
// documents (the desktop's folder for them), else the home folder; never
// the folder the program happened to start in.
wxString DocumentsFolder()
{
    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    return wxDirExists(documents) ? documents : wxFileName::GetHomeDir();
}

} // namespace

bool CWxFilePrompt::PromptFileName(const SFilePromptRequest& request, SFilePromptResult& result)
{
    CFileDialogExt dialog(wxTheApp->GetTopWindow(), request.open, request.multiple, request.filter, request.title);
    if (!request.open && request.offerAscii)
        dialog.AddAsciiCheckBox(request.asciiChecked);
    else if (request.open && !request.checkBoxText.empty())
        dialog.AddCheckBox(request.checkBoxText, request.checkBoxChecked);
    if (!request.fileName.empty())
        dialog.SetFileName(request.fileName);
    // An existing folder in the request wins. Otherwise a bare name such as "a.txt", or no name,
    // starts in the documents folder, while a name containing a slash gets no directory set here.
    if (!request.folder.empty() && wxDirExists(wxString::FromUTF8(request.folder)))
        dialog.GetDialog().SetDirectory(wxString::FromUTF8(request.folder));
    else if (request.fileName.find('/') == std::string::npos)
        dialog.GetDialog().SetDirectory(DocumentsFolder());
    // The request counts filters from 1, and 0 leaves the dialog's own choice: 3 selects index 2.
    if (request.filterIndex > 0)
        dialog.GetDialog().SetFilterIndex(request.filterIndex - 1);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    result.paths = dialog.GetPaths();
    result.filterIndex = dialog.GetFilterIndex();
    result.ascii = dialog.GetAscii();
    // The extra check box is read through GetAscii as well; when none was offered the result is
    // true.
    result.checkBox = request.open && !request.checkBoxText.empty() ? dialog.GetAscii() : true;
    return !result.paths.empty();
}

bool CWxFilePrompt::PromptFolder(const std::string& title, std::string& folder)
{
    wxDirDialog dialog(wxTheApp->GetTopWindow(), wxString::FromUTF8(title), wxString::FromUTF8(folder),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The argument is both the starting folder and the result, and is overwritten only on OK.
    folder = dialog.GetPath().utf8_string();
    return true;
}
