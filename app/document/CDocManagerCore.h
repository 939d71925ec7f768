#pragma once
// The open documents and their templates: new, open, save and close go
// through here, so that every open document is listed in one place. Once its
// hooks are installed the manager is the document registry of the lower
// layers (FindDocumentById, GetAllDocuments, UpdateAllDocViews) and the
// shell's source of the recent-files list, which it keeps as plain data.
//
// Runs on the UI thread; only the registry lookups may come from elsewhere.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Lumo_Basic/lookup/DocumentLookup.h"

class CDocTemplate;
class CDocumentBase;

class CDocManagerCore : public CLookupHost {
public:
    static constexpr size_t kMaxRecentFiles = 8;

    CDocManagerCore();
    // Closes every open document and removes the hooks it installed.
    ~CDocManagerCore() override;
    CDocManagerCore(const CDocManagerCore&) = delete;
    CDocManagerCore& operator=(const CDocManagerCore&) = delete;

    CDocTemplate& AddTemplate(std::unique_ptr<CDocTemplate> docTemplate);
    // The first template, null while none was added.
    CDocTemplate* GetFirstTemplate() const;
    size_t GetTemplateCount() const { return m_templates.size(); }
    CDocTemplate* GetTemplate(size_t index) const;
    // The filter of a file prompt: the template's entry (the first template's
    // when none is given), then all files: "<name>|*.kpf|All Files (*.*)|*.*||".
    std::string GetFileFilter(const CDocTemplate* docTemplate = nullptr) const;

    // A new document of the template (the first when none is given), listed
    // and titled; null when it could not be created.
    CDocumentBase* NewDocument(CDocTemplate* docTemplate = nullptr);
    // The document of the file: the open one when the file is open already,
    // else a new document that read it (the template by extension, the first
    // otherwise). Null when it could not be read; the failed document is
    // closed and the file leaves the recent list.
    CDocumentBase* OpenDocument(const std::string& path);
    // Writes the document to the path. On success the document takes the
    // path and title, is no longer modified and the file heads the recent
    // list; on failure it keeps its old path, title and modified flag.
    bool SaveDocument(CDocumentBase& doc, const std::string& path);
    // Takes the document apart (OnCloseDocument), unlists and deletes it.
    void CloseDocument(CDocumentBase& doc);
    void CloseAllDocuments();

    // The open documents in the order they were opened.
    std::vector<CDocumentBase*> GetDocuments() const;
    bool IsOpen(const CDocumentBase* doc) const;
    // Tells every view of every document; hint 0 updates nothing.
    void UpdateAllDocViews(int hint);

    // Most recent first, absolute paths, at most kMaxRecentFiles.
    const std::vector<std::string>& GetRecentFiles() const { return m_recent; }
    // Why the last OpenDocument or SaveDocument failed (the document's own
    // words; a failed open's document is gone by then); empty when it did not.
    const std::string& GetLastFileError() const { return m_lastFileError; }
    void SetRecentFiles(const std::vector<std::string>& files);
    void AddRecentFile(const std::string& path);
    void RemoveRecentFile(const std::string& path);

    // Makes this manager the lower layers' document registry and the target
    // of UpdateAllDocViews and the source of its plans' thermal values (the
    // cold display of their curves). One manager at a time; the destructor
    // removes it.
    void InstallHooks();
    void RemoveHooks();
    // The shell's active CAD view, answered to the registry's lookups.
    void SetActiveViewSource(std::function<CLookupView*()> source);

    // CLookupHost
    std::vector<CLookupDocument*> GetAllDocuments() override;
    CLookupView* GetActiveCADView() override;

private:
    CDocTemplate* TemplateForPath(const std::string& path) const;
    CDocumentBase* FindOpenDocument(const std::string& path) const;
    CDocumentBase* Adopt(std::unique_ptr<CDocumentBase> doc);
    void Discard(CDocumentBase& doc);

    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    mutable std::mutex m_docsMutex;  // the list only, for lookups off the UI thread
    std::vector<std::unique_ptr<CDocumentBase>> m_docs;
    std::vector<std::string> m_recent;
    std::string m_lastFileError;
    std::function<CLookupView*()> m_activeView;
    bool m_hooksInstalled = false;
};
