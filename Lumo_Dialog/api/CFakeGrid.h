#pragma once
// A grid without a window: it keeps the row tree the factories and pages
// build and plays the user's edits by the same rules as the window's rows,
// so page logic is tested headless.

#include "Lumo_Dialog/api/IFontPicker.h"
#include "Lumo_Dialog/api/IPropertyGrid.h"

#include <memory>
#include <string>
#include <vector>

class CFakeGrid : public IPropertyGrid {
public:
    CFakeGrid();
    ~CFakeGrid() override;

    IGridRow* AddRow(IGridRow* parent, const RowDesc& desc) override;
    IGridRow* FindByData(uint64_t dataId) const override;
    void RemoveChildren(IGridRow& row) override;
    void Clear() override;
    size_t TopCount() const override;
    IGridRow* Top(size_t index) const override;
    void Freeze() override { ++m_frozen; }
    void Thaw() override { --m_frozen; }
    bool EndEditCommit() override { return true; }
    void SetRowChangedHandler(RowChangedHandler handler) override { m_onChanged = std::move(handler); }

    // The user's actions; each reports the row at most once.
    // Types a text into a number or text row and presses Enter; false when the
    // row kept its value.
    bool Type(IGridRow& row, const std::string& text);
    // One spin step (direction < 0 down); false at a limit.
    bool Spin(IGridRow& row, int direction);
    // A click on the value: toggles a check box or its number row's box, ticks
    // a radio button, presses a button (button index for several), asks the
    // font picker for a font row's font, the file prompt for a file row's file.
    void Click(IGridRow& row, int button = 0);
    // What a font row's click asks; none: the click does nothing.
    void SetFontPicker(IFontPicker* picker) { m_fontPicker = picker; }

    // The row tree as text (DumpRowTree).
    std::string Dump() const;

    int Changes() const { return m_changes; }

private:
    class CRow;
    void Report(IGridRow& row);

    std::vector<std::unique_ptr<CRow>> m_top;
    RowChangedHandler m_onChanged;
    IFontPicker* m_fontPicker = nullptr;
    int m_frozen = 0;
    int m_changes = 0;
};
