#pragma once
// The toolkit-free document: a title, the path it was read from or saved to,
// a modified flag and the views that show it. Derived documents read, write,
// create and take themselves apart in the On... operations, which the document
// manager calls; the base versions do what every document does.

#include <string>
#include <utility>
#include <vector>

class CDocTemplate;
class IDocView;

class CDocumentBase {
public:
    CDocumentBase() = default;
    virtual ~CDocumentBase() = default;
    CDocumentBase(const CDocumentBase&) = delete;
    CDocumentBase& operator=(const CDocumentBase&) = delete;

    const std::string& GetTitle() const { return m_title; }
    virtual void SetTitle(const std::string& title) { m_title = title; }
    // The full path, empty while the document was never read or saved.
    const std::string& GetPathName() const { return m_path; }
    // Stores the absolute path and takes its file name (after the last '/' or
    // '\') as the title.
    void SetPathName(const std::string& path);
    void ClearPathName() { m_path.clear(); }

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // The template that created the document; null for one made directly.
    CDocTemplate* GetDocTemplate() const { return m_template; }
    void SetDocTemplate(CDocTemplate* docTemplate) { m_template = docTemplate; }

    // Views are not owned; a view registers once and unregisters before it goes.
    void AddView(IDocView* view);
    void RemoveView(IDocView* view);
    const std::vector<IDocView*>& GetViews() const { return m_views; }
    // Tells every view but the sender; a view may unregister while told.
    void UpdateAllViews(IDocView* sender, int hint);

    // A fresh, empty document: no path, not modified. False discards it.
    virtual bool OnNewDocument();
    // Reads the file into this fresh document; the base reads nothing and fails.
    virtual bool OnOpenDocument(const std::string& path);
    // Writes the document to the path; true only when the file there is complete.
    // The base writes nothing and fails.
    virtual bool OnSaveDocument(const std::string& path);
    // Takes the document apart before the manager deletes it; the base tells
    // the views, which let go of it.
    virtual void OnCloseDocument();

    // Why the last open or save failed, in words the user can act on; empty
    // when it did not fail or the document gave no reason.
    const std::string& GetFileError() const { return m_fileError; }

protected:
    void SetFileError(std::string reason) { m_fileError = std::move(reason); }

private:
    std::string m_fileError;
    std::string m_title;
    std::string m_path;
    bool m_modified = false;
    CDocTemplate* m_template = nullptr;
    std::vector<IDocView*> m_views;
};
