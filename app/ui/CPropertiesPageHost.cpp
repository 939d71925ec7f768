/*
 * Turns an explorer request into a property page through the installed factory and hands it to the
 * properties pane. Without a factory or a page, ShowPage returns false and leaves the pane
 * untouched.
 */
#include "app/ui/CPropertiesPageHost.h"

#include "app/shell/CPropertiesPaneCore.h"
#include "app/shell/IPropertyPage.h"

bool CPropertiesPageHost::ShowPage(const SExplorerPageRequest& request)
{
    if (!m_factory)
        return false;
    std::unique_ptr<IPropertyPage> page = m_factory(request);
    if (!page)
        return false;
    return m_pane.SetSelectedObject(page);
}

const SSelectionIdent* CPropertiesPageHost::GetShownIdent() const
{
    const IPropertyPage* page = m_pane.GetPage();
    return page ? &page->GetIdent() : nullptr;
}

void CPropertiesPageHost::RefreshShownPage()
{
    m_pane.Refill();
}

void CPropertiesPageHost::ClearPage()
{
    std::unique_ptr<IPropertyPage> none;
    m_pane.SetSelectedObject(none);
}
