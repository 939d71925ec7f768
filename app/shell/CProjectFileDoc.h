#pragma once
// The document of a ".kpf" project file as the shell hosts it until the
// project document joins the program: the file's tree, read and written as
// it stands (text or binary form), with the names of its top nodes. It lets
// the program open, show, save and close project files end to end.

#include "app/document/CDocumentBase.h"

#include <memory>
#include <string>
#include <vector>

class CArchiveNode;
class CDocTemplate;

class CProjectFileDoc : public CDocumentBase {
public:
    CProjectFileDoc();
    ~CProjectFileDoc() override;

    // The template of project files: ".kpf", its filter and document name.
    static std::unique_ptr<CDocTemplate> MakeTemplate();

    // The names of the file's top nodes, in file order.
    std::vector<std::string> GetTopNodeNames() const;
    // The form of the next save: text (the default) or binary.
    void SetSaveAsText(bool text) { m_saveAsText = text; }
    bool GetSaveAsText() const { return m_saveAsText; }

    bool OnNewDocument() override;
    // Reads the tree; false for a file that is no archive, leaving the
    // reason in the log.
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;

private:
    std::unique_ptr<CArchiveNode> m_root;
    bool m_saveAsText = true;
};
