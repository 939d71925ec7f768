#pragma once
// Creates the documents of one kind of file and describes that file for the
// file prompts: its extension (".kpf") and its filter name.

#include <functional>
#include <memory>
#include <string>

class CDocumentBase;

class CDocTemplate {
public:
    using Factory = std::function<std::unique_ptr<CDocumentBase>()>;

    // extension with its dot (".kpf"); docName titles new documents
    // ("Project" gives "Project1", "Project2", ...).
    CDocTemplate(std::string extension, std::string filterName, std::string docName, Factory factory);

    const std::string& GetDefaultExtension() const { return m_extension; }
    const std::string& GetFilterName() const { return m_filterName; }
    const std::string& GetDocName() const { return m_docName; }
    // "<filter name>|*<extension>", one entry of a file prompt's filter.
    std::string GetFilterText() const;
    // Whether the path ends in the extension, in any case.
    bool MatchesExtension(const std::string& path) const;

    // A new document tied to this template; null when the factory gives none.
    std::unique_ptr<CDocumentBase> CreateDocument();
    // The title of the next new document: the document name and a count.
    std::string NextUntitledTitle();

private:
    std::string m_extension;
    std::string m_filterName;
    std::string m_docName;
    Factory m_factory;
    int m_untitledCount = 0;
};
