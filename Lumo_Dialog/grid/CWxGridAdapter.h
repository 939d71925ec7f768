#pragma once
// The toolkit's grid behind the pages' grid interface: descriptions become our row
// classes (or the toolkit's plain, group and colour rows), data ids live in
// the rows' client data, and every committed change, typed or clicked,
// reaches the handler once through the grid's changed event.

#include "Lumo_Dialog/api/IFontPicker.h"
#include "Lumo_Dialog/api/IPropertyGrid.h"

#include <memory>
#include <unordered_map>

class CPropertiesPropGrid;
class wxPGProperty;
class wxPropertyGridEvent;

class CWxGridAdapter : public IPropertyGrid {
public:
    explicit CWxGridAdapter(CPropertiesPropGrid& grid);
    ~CWxGridAdapter() override;

    IGridRow* AddRow(IGridRow* parent, const RowDesc& desc) override;
    IGridRow* FindByData(uint64_t dataId) const override;
    void RemoveChildren(IGridRow& row) override;
    void Clear() override;
    size_t TopCount() const override;
    IGridRow* Top(size_t index) const override;
    void Freeze() override;
    void Thaw() override;
    bool EndEditCommit() override;
    void SetRowChangedHandler(RowChangedHandler handler) override { m_onChanged = std::move(handler); }

    // The row of a toolkit property, nullptr for one not built here.
    IGridRow* RowOf(const wxPGProperty* property) const;
    wxPGProperty* PropertyOf(const IGridRow& row) const;
    CPropertiesPropGrid& Grid() const { return m_grid; }
    // What font rows built from now on ask; the font dialog unless replaced.
    void SetFontPicker(std::shared_ptr<IFontPicker> picker) { m_fontPicker = std::move(picker); }

private:
    class CRow;
    wxPGProperty* Build(const RowDesc& desc);
    void Forget(wxPGProperty* property);
    void OnChanged(wxPropertyGridEvent& event);

    CPropertiesPropGrid& m_grid;
    std::unordered_map<const wxPGProperty*, std::unique_ptr<CRow>> m_rows;
    RowChangedHandler m_onChanged;
    std::shared_ptr<IFontPicker> m_fontPicker;
    size_t m_names = 0;
};
