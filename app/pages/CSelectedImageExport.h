#pragma once
// The page of the exported image's size; each edit is saved at once.

#include "app/pages/CSelectedObject.h"

class CSelectedImageExport : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 6;
    enum RowId : std::uint64_t { RowWidth = 340, RowHeight = 341, RowFitContent = 342, RowMaxSize = 343 };

    explicit CSelectedImageExport(const SSelectionIdent& ident) : CSelectedObject(ident) {}

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;
};
