#pragma once
// The CAD views' way to the main frame's properties pane and toolbar
// drop-downs: installed for the views while the frame exists.

#include "app/view/IViewPaneHook.h"

#include <functional>

class CPropertiesPageHost;

class CViewPaneHook final : public IViewPaneHook {
public:
    // Installs itself; `refreshDropDowns` refills the drop-downs of a
    // command (0 all).
    CViewPaneHook(CPropertiesPageHost& pages, std::function<void(int)> refreshDropDowns);
    ~CViewPaneHook() override;
    CViewPaneHook(const CViewPaneHook&) = delete;
    CViewPaneHook& operator=(const CViewPaneHook&) = delete;

    bool HasPropertiesPage() const override;
    void ClearPropertiesPage() override;
    bool ShowPropertiesPage(const SSelectionIdent& ident) override;
    void RefreshToolbarDropDowns(int command) override;

private:
    CPropertiesPageHost& m_pages;
    std::function<void(int)> m_refreshDropDowns;
};
