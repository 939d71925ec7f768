// Opening and saving the project file.
#include "app/document/CKestrovaDoc.h"

#include <ctime>
#include <exception>
#include <filesystem>

#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CCPUpdateThread.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "app/document/DocumentTexts.h"
#include "app/document/ProjectFile.h"
#include "app/document/SRoundedProfile.h"

namespace {

void ReportOpenFailure(const std::string& path, const std::string& reason)
{
    WriteOutput(OUTPUT_PROJECT, FormatText("Could not open project %s: %s", path, reason));
}

// What the user is told went wrong: where a file operation failed, the
// system's reason (a missing folder, no permission, a full disk) says more
// than the archive's general sentence.
std::string ArchiveFailureReason(const CArchive2Exception& e)
{
    if (e.GetKind() == CArchive2Exception::kIOError && !e.GetMessageText().empty())
        return e.GetMessageText() + ".";
    return e.GetMessage();
}

// Why a path that is no regular file cannot be opened as a project.
std::string NotAFileReason(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return "It is a folder, not a project file.";
    if (std::filesystem::exists(path, ec))
        return "It is not a regular file.";
    return "No such file or directory.";
}

// Keeps the worker from starting a pass while it lives: an open hands the
// plan over as the file holds it, and the part is read again meanwhile.
class CWorkerHold {
public:
    explicit CWorkerHold(CCPUpdateThread* worker) : m_worker(worker)
    {
        if (m_worker)
            m_worker->Suspend();
    }
    ~CWorkerHold()
    {
        if (m_worker)
            m_worker->Resume();
    }
    CWorkerHold(const CWorkerHold&) = delete;
    CWorkerHold& operator=(const CWorkerHold&) = delete;

private:
    CCPUpdateThread* m_worker;
};

} // namespace

bool CKestrovaDoc::OnSaveDocument(const std::string& path)
{
    // A curve still being sketched is finished as the right button would:
    // the file never holds it half made beside the target it replaces.
    FinishViewInteractions();
    CArchiveNode root;
    bool saved = false;
    {
        CCPOwnerGuard lock(this);
        try {
            WriteProjectTree(root, path, static_cast<int64_t>(std::time(nullptr)), GetPlan(),
                             GetMassDistribution(), GetTemplateSheet().GetLayout());
            if (const SRoundedProfile* sketch = GetSketcher())
                sketch->WriteText(root);
            WriteGeometry(root, path);
            // The archive writes beside the target and renames only a complete file.
            CArchive2(path).Save(root, GetSaveAsText() ? CArchive2::modeText : CArchive2::modeBinary);
            saved = true;
        } catch (const CArchive2Exception& e) {
            WriteOutput(OUTPUT_APPLICATION, FormatText(DocumentText(doc_text::kStoreError), e.GetMessage()) +
                                                " (" + path + ")");
            SetFileError(ArchiveFailureReason(e));
        } catch (const std::exception& e) {
            WriteOutput(OUTPUT_APPLICATION,
                        FormatText(DocumentText(doc_text::kStoreError), e.what()) + " (" + path + ")");
            SetFileError(e.what());
        }
    }
    // A failed save changed nothing: the document keeps its path and stays
    // modified, so the caller must not take the path as saved.
    if (!saved)
        return false;
    SetFileError({});
    GetUndoHistory().MarkSaved(path);
    PostChange(kProjectSaved);
    return true;
}

bool CKestrovaDoc::OnOpenDocument(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        WriteOutput(OUTPUT_PROJECT, FormatText(DocumentText(doc_text::kFileNotFound), path));
        WriteOutput(OUTPUT_PROJECT, "Could not open/create document");
        SetFileError(NotAFileReason(path));
        return false;
    }
    Initialize();
    // No pass starts before the plan and the part are in: the part's import
    // runs without the plan lock and keeps the window alive meanwhile.
    CWorkerHold hold(GetWorker());
    SStoredGeometry geometry;
    {
        // The worker waits while the plan and the curves are read.
        CCPOwnerGuard lock(this);
        try {
            CArchiveNode root;
            CArchive2(path).Load(root);
            ReadProjectTree(root, *GetPlan(), *GetMassDistribution(), GetTemplateSheet().GetLayout());
            if (SRoundedProfile* sketch = GetSketcher())
                sketch->ReadText(root);
            // A file without a plan node leaves the plan as constructed.
            GetPlan()->EnsureLimitTable();
            GetPlan()->listener = this;
            geometry = ReadProjectGeometry(root);
        } catch (const CArchive2Exception& e) {
            ReportOpenFailure(path, e.GetMessage());
            SetFileError(ArchiveFailureReason(e));
            return false;
        } catch (const std::exception& e) {
            ReportOpenFailure(path, e.what());
            SetFileError(e.what());
            return false;
        }
        SetTitle(GetFileNameFromPath(path));
    }
    WriteOutput(OUTPUT_PROJECT, FormatText(DocumentText(doc_text::kProjectLoaded), GetTitle()));
    // The part is read from its files again, outside the lock.
    RestoreGeometry(geometry, path);
    PostChange(kProjectOpened);
    return true;
}
