#pragma once
// The base of every property page built from grid rows. The pane hands it
// its row grid when it installs the page; the page fills it through the row
// factories, finds its rows again by data id, applies each committed edit of
// a row to the model and answers a view hint. A page names its object only by
// its identity and looks it up again at every call, so an object that has
// gone makes every call do nothing.

#include "Lumo_Dialog/api/IPropertyPage.h"

#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Dialog/api/IPropertyGrid.h"

#include <cstdint>
#include <utility>
#include <vector>

class CSelectedObject : public IPropertyPage {
  public:
    explicit CSelectedObject(const SSelectionIdent& ident);
    ~CSelectedObject() override;

    // The caption id of the identity, when it has one.
    bool GetCaption(std::string& caption) override;
    // Takes the pane's row grid and fills it; a pane without one shows nothing.
    void FillPropertyGrid(IPaneGrid& pane) final;
    // Finds the edited row (the change's own, else by its data id) and applies it.
    int OnPropertyChanged(const SPaneRowChange& change) final;

    // Fills a grid directly (hosts that are no pane).
    void FillGrid(IPropertyGrid& grid);
    // Applies the committed edit of one of the page's rows; the view hint.
    int OnRowChanged(IGridRow& row);
    // Brings the shown rows up to date with the model.
    virtual void RefreshPropertyGrid() {}

    IPropertyGrid* GetGrid() const { return m_grid; }

    // An identity made outside the explorer: a fresh serial, no wildcard.
    static SSelectionIdent MakeIdent(std::uint32_t kind, std::int32_t documentId, std::int32_t objectId,
                                     std::int32_t index1, std::int32_t index2);

  protected:
    virtual void Fill(IPropertyGrid& grid) = 0;
    virtual int ApplyRow(IGridRow& row) = 0;

    // Takes this page down once the current event is over: never from inside
    // the grid's or the event manager's own call, which still use the page.
    void RemoveSelfLater();

    // The row of that data id on the shown grid; null when none.
    IGridRow* Row(std::uint64_t dataId) const;

    // Follows an event class for the page's lifetime.
    template <CADEventClass E, class F> void Follow(F&& handler)
    {
        m_registrations.push_back(CEventManager::GetInstance().AddScopedHandler<E>(std::forward<F>(handler)));
    }

  private:
    IPropertyGrid* m_grid = nullptr;
    std::vector<SEventRegistration> m_registrations;
};
