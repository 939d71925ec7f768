#pragma once
// The CAD views' way to the main frame's properties pane and toolbar
// drop-downs: installed for the views while the frame exists.

#include "app/view/IViewPaneHook.h"

#include <functional>

class CPropertiesPageHost;

class CViewPaneHook final : public IViewPaneHook {
public:
    // Installs itself; `refreshDropDowns` refills the drop-downs of a
    // command (0 all), `showStatus` writes the status bar's line.
    CViewPaneHook(CPropertiesPageHost& pages, std::function<void(int)> refreshDropDowns,
                  std::function<void(const std::string&)> showStatus = {});
    ~CViewPaneHook() override;
    CViewPaneHook(const CViewPaneHook&) = delete;
    CViewPaneHook& operator=(const CViewPaneHook&) = delete;

    bool HasPropertiesPage() const override;
    void ClearPropertiesPage() override;
    bool ShowPropertiesPage(const SSelectionIdent& ident) override;
    void RefreshToolbarDropDowns(int command) override;
    void GeometryCommand(int documentId, std::uint64_t geometryUid, int command) override;
    // Where the geometry menu's commands go (the explorer, made after this hook).
    void SetGeometryCommandHandler(std::function<void(int, std::uint64_t, int)> handler)
    {
        m_geometryCommand = std::move(handler);
    }
    void ShowStatusText(const std::string& text) override;

private:
    CPropertiesPageHost& m_pages;
    std::function<void(int)> m_refreshDropDowns;
    std::function<void(int, std::uint64_t, int)> m_geometryCommand;
    std::function<void(const std::string&)> m_showStatus;
};
