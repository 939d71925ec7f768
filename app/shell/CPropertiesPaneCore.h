#pragma once
// The logic of the properties pane: it hosts one page at a time and carries
// every committed edit and toolbar command of the page through to the model:
// the page applies it and answers a view hint, the page's document is
// stamped with the worker clock's now (which restarts the recompute worker's
// one-second delay), and every view of every document is updated with the
// hint.
//
// A page may ask for another page while one of its own calls runs (an edit
// that selects something else); it then lives until that call returned.

#include "app/shell/IPropertyPage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CPropertiesPaneCore : public IPageOwner {
  public:
    struct SServices {
        // Stamps the open document with that id and marks it modified;
        // nothing when none has it.
        std::function<void(std::int32_t documentId)> stampDocument;
        std::function<void(int hint)> updateAllDocViews;
    };
    // The program's services: the registry's documents stamped by their
    // worker clock, the views updated through the shell's hook.
    static SServices DefaultServices();

    CPropertiesPaneCore(IPaneHost& host, SServices services = DefaultServices());
    ~CPropertiesPaneCore() override;

    // IPageOwner: a page whose object vanished takes itself down through here.
    void RemovePage(std::int32_t serial) override;
    std::weak_ptr<void> Lifetime() const override { return m_lifetime; }

    // Installs the page (null clears the pane). The same object as the page
    // shown keeps the shown page: false, and `page` stays with the caller.
    // Otherwise the pane takes the page and refills; true when one was
    // installed.
    bool SetSelectedObject(std::unique_ptr<IPropertyPage>& page);
    IPropertyPage* GetPage() const { return m_page.get(); }
    // Reads the shown page's values from the model again.
    void Refill();

    // The edit path; returns the hint applied (0 without a page).
    int OnPropertyChanged(const SPaneRowChange& change);
    // A button of the page toolbar.
    int OnPageCommand(int id);
    void OnUpdatePageCommand(ICmdUI& ui);
    // The grid's selected row changed.
    void OnGridSelectionChanged(std::uint32_t newRow, std::uint32_t oldRow);
    bool OnKeyDown(int key);

    // Whether `candidate` names the object the shown page shows.
    static bool IsSamePage(const IPropertyPage& shown, const IPropertyPage& candidate);

  private:
    // Stamps the page's document, then redraws with the hint.
    void AfterEdit(int hint);
    void Retire(std::unique_ptr<IPropertyPage> page);

    IPaneHost& m_host;
    SServices m_services;
    std::unique_ptr<IPropertyPage> m_page;
    // Pages replaced while one of their own calls ran.
    std::vector<std::unique_ptr<IPropertyPage>> m_retired;
    int m_callDepth = 0;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
