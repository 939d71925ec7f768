#pragma once
// A page of the properties pane: it fills the grid for the selected object,
// applies the user's edits to the model and answers with a view hint (the
// bits of UpdateAllDocViews: 0 redraws nothing). The page names its object
// by a selection identity and never keeps pointers into the model.

#include "Lumo_Dialog/api/IPaneGrid.h"

#include "Lumo_Basic/host/SSelectionIdent.h"

#include <memory>

// Whoever shows pages: a page whose object has gone asks it to take the page
// down, later and from outside any of the page's own calls.
class IPageOwner {
  public:
    virtual ~IPageOwner() = default;
    // Empties the pane when the page of that serial is the one shown.
    virtual void RemovePage(std::int32_t serial) = 0;
    // Expires with the owner, so that a request queued for later finds out.
    virtual std::weak_ptr<void> Lifetime() const = 0;
};

class IPropertyPage {
  public:
    explicit IPropertyPage(const SSelectionIdent& ident) : m_ident(ident) {}
    virtual ~IPropertyPage() = default;
    IPropertyPage(const IPropertyPage&) = delete;
    IPropertyPage& operator=(const IPropertyPage&) = delete;

    const SSelectionIdent& GetIdent() const { return m_ident; }

    // Set when the page is installed; null before.
    void SetOwner(IPageOwner* owner) { m_owner = owner; }
    IPageOwner* GetOwner() const { return m_owner; }

    // May replace the pane caption (preset to "Properties"); true when it did.
    virtual bool GetCaption(std::string& /*caption*/) { return false; }
    virtual void FillPropertyGrid(IPaneGrid& grid) = 0;
    // Applies the committed edit to the model; returns the view hint.
    virtual int OnPropertyChanged(const SPaneRowChange& change) = 0;
    // Called before the page is replaced; `next` may be null.
    virtual void OnDeselect(IPropertyPage* /*next*/) {}
    // The toolbar resource shown above the grid, 0 for none.
    virtual int GetToolbarId() const { return 0; }
    // A button of the page's toolbar; returns the view hint.
    virtual int OnCommand(int /*id*/) { return 0; }
    virtual void OnUpdateCommandUI(ICmdUI& /*ui*/) {}
    // A key pressed anywhere in the main window; true consumes it.
    virtual bool OnKeyDown(int /*key*/) { return false; }
    // The grid's selected row changed; true when the views must be redrawn.
    virtual bool OnChangeSelection(std::uint32_t /*newRow*/, std::uint32_t /*oldRow*/) { return false; }

  private:
    SSelectionIdent m_ident;
    IPageOwner* m_owner = nullptr;
};
