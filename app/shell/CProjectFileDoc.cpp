/*
 * Holds a project file's tree in memory and reads and writes it through CArchive2, turning an
 * archive exception into a log warning and a false result.
 */
#include "app/shell/CProjectFileDoc.h"

#include "app/document/CDocTemplate.h"

#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

// The methods here rely on m_root not being null: they replace the node's content, not the
// pointer.
CProjectFileDoc::CProjectFileDoc() : m_root(std::make_unique<CArchiveNode>()) {}

// Defined here because unique_ptr needs the complete CArchiveNode to delete it, and the header
// only declares that class.
CProjectFileDoc::~CProjectFileDoc() = default;

std::unique_ptr<CDocTemplate> CProjectFileDoc::MakeTemplate()
{
    return std::make_unique<CDocTemplate>(".kpf", "Kestrova Project (*.kpf)", "Project",
                                          [] { return std::make_unique<CProjectFileDoc>(); });
}

std::vector<std::string> CProjectFileDoc::GetTopNodeNames() const
{
    std::vector<std::string> names;
    for (const auto& child : m_root->m_children)
        names.push_back(child.first);
    return names;
}

bool CProjectFileDoc::OnNewDocument()
{
    *m_root = CArchiveNode();
    m_root->AddChild("header");
    return CDocumentBase::OnNewDocument();
}

bool CProjectFileDoc::OnOpenDocument(const std::string& path)
{
    try {
        // Loaded into a local tree first, so a file that fails halfway leaves the document's own
        // tree untouched.
        CArchiveNode root;
        CArchive2(path).Load(root);
        *m_root = std::move(root);
        return true;
    } catch (const CArchive2Exception& e) {
        WriteLog(LOG_WARNING, "Project file " + path + ": " + e.GetMessage());
        return false;
    }
}

bool CProjectFileDoc::OnSaveDocument(const std::string& path)
{
    try {
        CArchive2(path).Save(*m_root, m_saveAsText ? CArchive2::modeText : CArchive2::modeBinary);
        return true;
    } catch (const CArchive2Exception& e) {
        WriteLog(LOG_WARNING, "Project file " + path + ": " + e.GetMessage());
        return false;
    }
}
