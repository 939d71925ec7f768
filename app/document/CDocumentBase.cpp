/*
 * Keeps path, title and modified flag of a document and passes changes and closing on to its
 * registered views. The view list holds bare pointers, null and duplicates kept out.
 */
#include "app/document/CDocumentBase.h"

#include <algorithm>
#include <filesystem>

#include "app/document/IDocView.h"

void CDocumentBase::SetPathName(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // With "/p" as current directory, "a/../b.kpf" is stored as "/p/b.kpf"; if no absolute path
    // can be formed, the path stays as given.
    m_path = ec ? path : absolute.lexically_normal().string();
    // Paths written on Windows may reach us with backslashes.
    const size_t cut = m_path.find_last_of("/\\");
    SetTitle(cut == std::string::npos ? m_path : m_path.substr(cut + 1));
}

void CDocumentBase::AddView(IDocView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CDocumentBase::RemoveView(IDocView* view)
{
    std::erase(m_views, view);
}

void CDocumentBase::UpdateAllViews(IDocView* sender, int hint)
{
    // A copy: a view told about a change may close and unregister itself.
    const std::vector<IDocView*> views = m_views;
    // The search in m_views skips a view that an earlier one unregistered during this loop.
    for (IDocView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint);
}

bool CDocumentBase::OnNewDocument()
{
    m_path.clear();
    m_modified = false;
    return true;
}

bool CDocumentBase::OnOpenDocument(const std::string&)
{
    return false;
}

bool CDocumentBase::OnSaveDocument(const std::string&)
{
    return false;
}

void CDocumentBase::OnCloseDocument()
{
    const std::vector<IDocView*> views = m_views;
    // Walking a copy lets a view unregister itself from OnDocumentClosing.
    for (IDocView* view : views)
        view->OnDocumentClosing();
    m_views.clear();
}
