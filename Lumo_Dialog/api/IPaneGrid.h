#pragma once
// What a property page sees of the properties pane's grid: rows to add
// (each with a data id by which the page finds it again) and the value a
// committed edit brought. The toolkit's grid implements it in the window
// layer; tests record the rows.

#include <cstdint>
#include <string>

class IGridRow;
class IPropertyGrid;

struct SPaneRow {
    std::uint32_t dataId = 0;
    std::string caption;
    std::string value;
    std::string description;
    bool readOnly = false;
};

// A committed edit of one row.
struct SPaneRowChange {
    std::uint32_t dataId = 0;
    std::string value;
    // The row itself when the pane holds a row grid; pages of that grid read
    // the new value from it.
    IGridRow* row = nullptr;
};

class IPaneGrid {
  public:
    virtual ~IPaneGrid() = default;
    virtual void AddRow(const SPaneRow& row) = 0;
    // The row grid that pages built from row factories fill; null for a pane
    // that shows plain rows only.
    virtual IPropertyGrid* GetPropertyGrid() { return nullptr; }
};

// What the pane core asks of the pane window.
class IPaneHost : public IPaneGrid {
  public:
    // Around a refill: no repaint in between.
    virtual void Freeze() = 0;
    virtual void Thaw() = 0;
    virtual void ClearRows() = 0;
    // Ends an open in-place editor, accepting what was typed.
    virtual void CommitEdit() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Shows the toolbar resource above the grid; 0 removes any toolbar.
    virtual void SetToolbar(int toolbarId) = 0;
};

// Enable and check state of one command, asked before a button shows.
class ICmdUI {
  public:
    virtual ~ICmdUI() = default;
    virtual int GetId() const = 0;
    virtual void Enable(bool enable) = 0;
    virtual void Check(bool check) = 0;
};
