/*
 * Carries out the file commands on top of the core document manager and tells the user when one
 * fails. Opening goes from the prompt to OpenFile, which turns CAD files away before a document is
 * made. Save falls back to SaveAs when the document has no path, and SaveAs prompts for one. Close
 * and CloseAll first pass through SaveModified, whose false result means that the document must
 * stay open.
 */
#include "app/shell/CDocManagerEx.h"

#include "app/document/CCADDocEx.h"

#include "app/document/CDocTemplate.h"
#include "app/document/CDocumentBase.h"

#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/host/SProductIdentity.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Basic/util/FormatText.h"

namespace {

constexpr const char* kSaveChangesText = "Save changes to %s?";
constexpr const char* kOpenFailedText = "The file %s could not be opened.";
constexpr const char* kSaveFailedText = "The file %s could not be saved.";
constexpr const char* kCadFileText = "%s is a CAD file, not a project. To bring it into a project, open or create the "
                                     "project and choose Import CAD Geometry (Ctrl+I).";

// The file's name first, then, on a line of its own, what went wrong.
std::string WithReason(const std::string& text, const std::string& reason)
{
    // Without a reason the text stays as it is, with no trailing line break.
    return reason.empty() ? text : text + "\n" + reason;
}

} // namespace

bool CDocManagerEx::DoPromptFileName(std::string& fileName, const std::string& title, bool open,
                                     CDocTemplate* docTemplate, bool* ascii)
{
    SFilePromptRequest request;
    request.open = open;
    request.title = title;
    request.fileName = fileName;
    request.filter = GetFileFilter(docTemplate);
    // The check box belongs to save prompts of product kind 4; otherwise neither *ascii nor
    // m_lastAscii is written.
    request.offerAscii = !open && GetProductIdentity().productKind == 4;
    request.asciiChecked = true;

    SFilePromptResult result;
    // A confirmed prompt without a path counts as cancelled, since front() needs a non-empty list.
    if (!PromptFileName(request, result) || result.paths.empty())
        return false;
    fileName = result.paths.front();
    if (request.offerAscii) {
        m_lastAscii = result.ascii;
        if (ascii)
            *ascii = result.ascii;
    }
    return true;
}

CDocumentBase* CDocManagerEx::OnFileNew()
{
    CDocumentBase* doc = NewDocument();
    if (!doc)
        WriteLog(LOG_WARNING, "A new document could not be created.");
    return doc;
}

CDocumentBase* CDocManagerEx::OnFileOpen()
{
    std::string path;
    if (!DoPromptFileName(path, {}, true, nullptr))
        return nullptr;
    return OpenFile(path);
}

CDocumentBase* CDocManagerEx::OpenFile(const std::string& path)
{
    // A CAD file is no project: it goes into one through the import command.
    if (FileTypeFromExtension(GetFileExtension(path)) != 0) {
        ShowMessageBox(FormatText(kCadFileText, path), MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    CDocumentBase* doc = OpenDocument(path);
    if (!doc)
        ShowMessageBox(WithReason(FormatText(kOpenFailedText, path), GetLastFileError()), MB_OK | MB_ICONERROR);
    return doc;
}

bool CDocManagerEx::Save(CDocumentBase& doc)
{
    // SaveAs reports its own failure, so the message below is only for a save to the known path.
    if (doc.GetPathName().empty())
        return SaveAs(doc);
    if (SaveDocument(doc, doc.GetPathName()))
        return true;
    ShowMessageBox(WithReason(FormatText(kSaveFailedText, doc.GetPathName()), GetLastFileError()),
                   MB_OK | MB_ICONERROR);
    return false;
}

bool CDocManagerEx::SaveAs(CDocumentBase& doc)
{
    std::string path = doc.GetPathName().empty() ? doc.GetTitle() : doc.GetPathName();
    // Stays true when the prompt offers no check box; a CCADDocEx is then saved as text.
    bool ascii = true;
    if (!DoPromptFileName(path, {}, false, doc.GetDocTemplate(), &ascii))
        return false;
    // The form chosen in the prompt is the form of this save.
    if (auto* project = dynamic_cast<CCADDocEx*>(&doc))
        project->SetSaveAsText(ascii);
    if (SaveDocument(doc, path))
        return true;
    ShowMessageBox(WithReason(FormatText(kSaveFailedText, path), GetLastFileError()), MB_OK | MB_ICONERROR);
    return false;
}

bool CDocManagerEx::SaveModified(CDocumentBase& doc)
{
    if (!doc.IsModified())
        return true;
    switch (ShowMessageBox(FormatText(kSaveChangesText, doc.GetTitle()), MB_YESNOCANCEL | MB_ICONQUESTION | MB_SAVECHANGES)) {
    case IDYES:
        // A failed save or a cancelled SaveAs prompt returns false here, just like Cancel.
        return Save(doc);
    case IDNO:
        return true;
    // Cancel and any answer other than Yes or No keep the document.
    default:
        return false;
    }
}

bool CDocManagerEx::Close(CDocumentBase& doc)
{
    if (!SaveModified(doc))
        return false;
    CloseDocument(doc);
    return true;
}

bool CDocManagerEx::CloseAll()
{
    // Everyone is asked before the first document is closed: a Cancel at the third of three leaves
    // all three open, though the first two may have been saved by then.
    for (CDocumentBase* doc : GetDocuments())
        if (!SaveModified(*doc))
            return false;
    CloseAllDocuments();
    return true;
}
