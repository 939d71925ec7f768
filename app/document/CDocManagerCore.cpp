/*
 * Owns the open documents in one list and takes them through creation, loading, saving and
 * closing. NewDocument and OpenDocument let a template create the document, list it through Adopt
 * and only then fill it; a failed fill and a close both end in Discard. m_docsMutex guards the
 * list alone and is free again before a document's open, close or view code runs. Once
 * InstallHooks has run, the free functions below answer the lower layers, reaching the manager
 * through g_hookedManager.
 */
#include "app/document/CDocManagerCore.h"

#include <algorithm>
#include <filesystem>

#include "Lumo_Basic/host/DocViewUpdate.h"
#include "Lumo_Techno/massdis/PlanScaleFactor.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "app/document/CCADDocEx.h"
#include "app/document/CDocTemplate.h"
#include "app/document/CDocumentBase.h"

namespace {

// The manager whose hooks are installed; UpdateAllDocViews takes a plain
// function, so the manager is reached through this.
CDocManagerCore* g_hookedManager = nullptr;

void UpdateHookedManagerViews(int hint)
{
    if (g_hookedManager)
        g_hookedManager->UpdateAllDocViews(hint);
}

// The thermal values of an open project's plan: without them the curves of
// the plan, built from the products' warm bodies, would be shown as warm
// under the diagram's "cold". The plan lock is recursive, so the worker,
// which holds it while it updates the curves, may ask too.
bool ReadOpenPlanThermal(int32_t documentId, SPlanThermal& out)
{
    auto* doc = dynamic_cast<CCADDocEx*>(FindDocumentById(documentId));
    // A null lookup and a document of another kind both end here; out is written only when the
    // result is true.
    if (!doc)
        return false;
    // Held until the return, so that the three values belong to the same state of the plan.
    CPlanLockGuard lock(*doc);
    const CKaliberplan* plan = doc->GetPlan();
    if (!plan || !plan->rawMaterial)
        return false;
    out.expansion = plan->rawMaterial->values.expansion;
    out.cooling = plan->rawMaterial->values.cooling;
    out.lastProduct = plan->lastProduct;
    return true;
}

std::string NormalPath(const std::string& path)
{
    // With the error code a failure does not throw; the path is then used as given. Normalising
    // works on the text alone: "C:\a\..\b.kpf" becomes "C:\b.kpf", while links are not resolved
    // and case is kept.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

const char kAllFilesFilter[] = "All Files (*.*)|*.*||";

}  // namespace

CDocManagerCore::CDocManagerCore() = default;

CDocManagerCore::~CDocManagerCore()
{
    // Closing comes before unhooking, so close handlers can still find documents through the
    // registry.
    CloseAllDocuments();
    RemoveHooks();
}

CDocTemplate& CDocManagerCore::AddTemplate(std::unique_ptr<CDocTemplate> docTemplate)
{
    m_templates.push_back(std::move(docTemplate));
    return *m_templates.back();
}

CDocTemplate* CDocManagerCore::GetFirstTemplate() const
{
    return m_templates.empty() ? nullptr : m_templates.front().get();
}

CDocTemplate* CDocManagerCore::GetTemplate(size_t index) const
{
    return index < m_templates.size() ? m_templates[index].get() : nullptr;
}

std::string CDocManagerCore::GetFileFilter(const CDocTemplate* docTemplate) const
{
    if (!docTemplate)
        docTemplate = GetFirstTemplate();
    // A template text "X|*.kpf" ends up as "X|*.kpf|All Files (*.*)|*.*||"; with no template only
    // the all-files entry remains.
    std::string filter = docTemplate ? docTemplate->GetFilterText() : std::string();
    // A filter name that ends in '|' must not leave an empty entry behind.
    while (!filter.empty() && filter.back() == '|')
        filter.pop_back();
    if (!filter.empty())
        filter += '|';
    return filter + kAllFilesFilter;
}

CDocumentBase* CDocManagerCore::Adopt(std::unique_ptr<CDocumentBase> doc)
{
    std::lock_guard lock(m_docsMutex);
    m_docs.push_back(std::move(doc));
    // The list may move its unique_ptrs as it grows, but the document itself stays put, so this
    // pointer holds until Discard.
    return m_docs.back().get();
}

void CDocManagerCore::Discard(CDocumentBase& doc)
{
    // Handlers of the close may still look the document up: it leaves the
    // list only after OnCloseDocument.
    doc.OnCloseDocument();
    // Declared outside the locked block so that the document is destroyed after the mutex is
    // released. The mutex is not recursive, and a destructor that looked up documents would
    // otherwise lock it twice.
    std::unique_ptr<CDocumentBase> owned;
    {
        std::lock_guard lock(m_docsMutex);
        auto it = std::find_if(m_docs.begin(), m_docs.end(), [&](const auto& d) { return d.get() == &doc; });
        if (it == m_docs.end())
            return;
        owned = std::move(*it);
        m_docs.erase(it);
    }
}

CDocumentBase* CDocManagerCore::NewDocument(CDocTemplate* docTemplate)
{
    if (!docTemplate)
        docTemplate = GetFirstTemplate();
    if (!docTemplate)
        return nullptr;
    std::unique_ptr<CDocumentBase> created = docTemplate->CreateDocument();
    if (!created)
        return nullptr;
    // Only a document that was really created uses up a number; one whose OnNewDocument fails
    // afterwards has used it too.
    created->SetTitle(docTemplate->NextUntitledTitle());
    CDocumentBase* doc = Adopt(std::move(created));
    if (!doc->OnNewDocument()) {
        Discard(*doc);
        return nullptr;
    }
    return doc;
}

CDocTemplate* CDocManagerCore::TemplateForPath(const std::string& path) const
{
    // Templates are tried in the order they were added, so the first of two with the same
    // extension wins.
    for (const auto& docTemplate : m_templates)
        if (docTemplate->MatchesExtension(path))
            return docTemplate.get();
    return GetFirstTemplate();
}

CDocumentBase* CDocManagerCore::FindOpenDocument(const std::string& path) const
{
    const std::string wanted = NormalPath(path);
    std::lock_guard lock(m_docsMutex);
    for (const auto& doc : m_docs)
        if (!doc->GetPathName().empty() && doc->GetPathName() == wanted)
            return doc.get();
    return nullptr;
}

CDocumentBase* CDocManagerCore::OpenDocument(const std::string& path)
{
    m_lastFileError.clear();
    if (path.empty())
        return nullptr;
    // An open file is returned as it stands: it is not read again, and its place in the recent
    // list does not change.
    if (CDocumentBase* open = FindOpenDocument(path))
        return open;
    CDocTemplate* docTemplate = TemplateForPath(path);
    if (!docTemplate)
        return nullptr;
    std::unique_ptr<CDocumentBase> created = docTemplate->CreateDocument();
    if (!created)
        return nullptr;
    CDocumentBase* doc = Adopt(std::move(created));
    if (!doc->OnOpenDocument(path)) {
        // The error text must be copied before Discard, which destroys the document that holds it.
        m_lastFileError = doc->GetFileError();
        Discard(*doc);
        RemoveRecentFile(path);
        return nullptr;
    }
    doc->SetPathName(path);
    // Cleared after the load, so that changes flagged while reading do not leave a fresh document
    // modified.
    doc->SetModifiedFlag(false);
    AddRecentFile(path);
    return doc;
}

bool CDocManagerCore::SaveDocument(CDocumentBase& doc, const std::string& path)
{
    m_lastFileError.clear();
    if (path.empty())
        return false;
    if (!doc.OnSaveDocument(path)) {
        m_lastFileError = doc.GetFileError();
        return false;
    }
    doc.SetPathName(path);
    doc.SetModifiedFlag(false);
    AddRecentFile(path);
    return true;
}

void CDocManagerCore::CloseDocument(CDocumentBase& doc)
{
    if (IsOpen(&doc))
        Discard(doc);
}

void CDocManagerCore::CloseAllDocuments()
{
    // Newest first, as windows close from the top.
    for (;;) {
        // The last entry is fetched anew each round, because a close handler may change the list.
        // The lock ends before Discard, which takes it itself.
        CDocumentBase* last = nullptr;
        {
            std::lock_guard lock(m_docsMutex);
            if (m_docs.empty())
                return;
            last = m_docs.back().get();
        }
        Discard(*last);
    }
}

std::vector<CDocumentBase*> CDocManagerCore::GetDocuments() const
{
    std::lock_guard lock(m_docsMutex);
    // A snapshot of non-owning pointers: callers can walk it without the lock, but an entry is
    // valid only while its document stays open.
    std::vector<CDocumentBase*> docs;
    docs.reserve(m_docs.size());
    for (const auto& doc : m_docs)
        docs.push_back(doc.get());
    return docs;
}

bool CDocManagerCore::IsOpen(const CDocumentBase* doc) const
{
    std::lock_guard lock(m_docsMutex);
    return std::any_of(m_docs.begin(), m_docs.end(), [&](const auto& d) { return d.get() == doc; });
}

void CDocManagerCore::UpdateAllDocViews(int hint)
{
    if (hint == 0)
        return;
    // Walks the snapshot, so the mutex is free when a view looks up documents during its update.
    for (CDocumentBase* doc : GetDocuments())
        doc->UpdateAllViews(nullptr, hint);
}

void CDocManagerCore::SetRecentFiles(const std::vector<std::string>& files)
{
    // For A, B, C the calls add C, B, A and the list reads A, B, C again. Of more than
    // kMaxRecentFiles entries the first ones stay.
    m_recent.clear();
    // Oldest last: adding from the back keeps the given order.
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        if (!it->empty())
            AddRecentFile(*it);
}

void CDocManagerCore::AddRecentFile(const std::string& path)
{
    const std::string normal = NormalPath(path);
    // Erasing first moves a known file instead of doubling it: adding C to A, B, C gives C, A, B.
    // The normalised copy is made beforehand, so the argument may itself be an entry of the list.
    std::erase(m_recent, normal);
    m_recent.insert(m_recent.begin(), normal);
    if (m_recent.size() > kMaxRecentFiles)
        m_recent.resize(kMaxRecentFiles);
}

void CDocManagerCore::RemoveRecentFile(const std::string& path)
{
    std::erase(m_recent, NormalPath(path));
}

void CDocManagerCore::InstallHooks()
{
    SetLookupHost(this);
    g_hookedManager = this;
    SetUpdateAllDocViewsCallback(&UpdateHookedManagerViews);
    SetPlanThermalReader(&ReadOpenPlanThermal);
    m_hooksInstalled = true;
}

void CDocManagerCore::RemoveHooks()
{
    if (!m_hooksInstalled)
        return;
    // Each hook is taken back only if it is still this manager's. If another manager has installed
    // its hooks since, they stay in place.
    if (GetLookupHost() == this)
        SetLookupHost(nullptr);
    if (g_hookedManager == this) {
        SetUpdateAllDocViewsCallback(nullptr);
        SetPlanThermalReader(nullptr);
        g_hookedManager = nullptr;
    }
    m_hooksInstalled = false;
}

void CDocManagerCore::SetActiveViewSource(std::function<CLookupView*()> source)
{
    m_activeView = std::move(source);
}

std::vector<CLookupDocument*> CDocManagerCore::GetAllDocuments()
{
    std::lock_guard lock(m_docsMutex);
    std::vector<CLookupDocument*> docs;
    // Documents that are not lookup documents are left out.
    for (const auto& doc : m_docs)
        if (auto* lookup = dynamic_cast<CLookupDocument*>(doc.get()))
            docs.push_back(lookup);
    return docs;
}

CLookupView* CDocManagerCore::GetActiveCADView()
{
    // Calling an empty std::function would throw, so without a source the answer is null.
    return m_activeView ? m_activeView() : nullptr;
}
