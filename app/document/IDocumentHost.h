#pragma once
// What a project document asks of the application above it when its change
// events arrive: the explorer's document entry and the view that shows an
// import. The shell installs the host at start-up; without one (tests,
// tools) the document runs headless and these calls do nothing.

#include <cstdint>
#include <string>

class IDocumentHost {
public:
    virtual ~IDocumentHost() = default;
    // A project was created or opened: its explorer entry joins the tree.
    virtual void AddDocumentEntry(int32_t documentId) = 0;
    // The project closed: its entry leaves the tree.
    virtual void RemoveDocumentEntry(int32_t documentId) = 0;
    // The project was saved: its entry shows the document's title.
    virtual void RenameDocumentEntry(int32_t documentId, const std::string& title) = 0;
    // Geometry was imported: the document's import view (or the active view)
    // is laid out again.
    virtual void ShowImportedGeometry(int32_t documentId) = 0;
    // Whether closing a document is announced on the project output (false
    // while the main window itself is closing, or without one).
    virtual bool AnnounceDocumentClose() = 0;
};

// Installs the host (not owned); null removes it.
void SetDocumentHost(IDocumentHost* host);
IDocumentHost* GetDocumentHost();
