/*
 * Passes calls from the CAD views on to the properties page host and to callbacks the frame
 * supplies. The constructor registers the object as the current hook and the destructor withdraws
 * it, so the page host, held by reference, must outlive it.
 */
#include "app/ui/CViewPaneHook.h"

#include "app/ui/CPropertiesPageHost.h"

CViewPaneHook::CViewPaneHook(CPropertiesPageHost& pages, std::function<void(int)> refreshDropDowns,
                             std::function<void(const std::string&)> showStatus)
    : m_pages(pages), m_refreshDropDowns(std::move(refreshDropDowns)), m_showStatus(std::move(showStatus))
{
    SetViewPaneHook(this);
}

CViewPaneHook::~CViewPaneHook()
{
    // A hook installed later stays in place when this older one is destroyed.
    if (GetViewPaneHook() == this)
        SetViewPaneHook(nullptr);
}

bool CViewPaneHook::HasPropertiesPage() const
{
    return m_pages.GetShownIdent() != nullptr;
}

void CViewPaneHook::ClearPropertiesPage()
{
    m_pages.ClearPage();
}

bool CViewPaneHook::ShowPropertiesPage(const SSelectionIdent& ident)
{
    SExplorerPageRequest request;
    request.ident = ident;
    return m_pages.ShowPage(request);
}

void CViewPaneHook::RefreshToolbarDropDowns(int command)
{
    if (m_refreshDropDowns)
        m_refreshDropDowns(command);
}

void CViewPaneHook::GeometryCommand(int documentId, std::uint64_t geometryUid, int command)
{
    // Empty until SetGeometryCommandHandler has been called; a command arriving before that is
    // dropped.
    if (m_geometryCommand)
        m_geometryCommand(documentId, geometryUid, command);
}

void CViewPaneHook::ShowStatusText(const std::string& text)
{
    if (m_showStatus)
        m_showStatus(text);
}
