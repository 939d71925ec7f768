#pragma once
// The properties pane as the explorer's page host: a selected entry's
// request becomes a page through the page factory the program installs, and
// the pane shows it (or keeps the page of the same object).

#include "app/explorer/IExplorerPageHost.h"

#include <functional>
#include <memory>

class CPropertiesPaneCore;
class IPropertyPage;

class CPropertiesPageHost : public IExplorerPageHost {
public:
    // Makes the page for a request; null when the kind has no page.
    using PageFactory = std::function<std::unique_ptr<IPropertyPage>(const SExplorerPageRequest&)>;

    explicit CPropertiesPageHost(CPropertiesPaneCore& pane) : m_pane(pane) {}

    void SetPageFactory(PageFactory factory) { m_factory = std::move(factory); }

    bool ShowPage(const SExplorerPageRequest& request) override;
    const SSelectionIdent* GetShownIdent() const override;
    void RefreshShownPage() override;
    void ClearPage() override;

private:
    CPropertiesPaneCore& m_pane;
    PageFactory m_factory;
};
