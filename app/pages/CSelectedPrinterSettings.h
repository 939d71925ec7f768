#pragma once
// The page of the print margins; each edit is saved at once.

#include "app/pages/CSelectedObject.h"

class CSelectedPrinterSettings : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 4;
    enum RowId : std::uint64_t { RowTop = 336, RowRight = 337, RowBottom = 338, RowLeft = 339 };

    explicit CSelectedPrinterSettings(const SSelectionIdent& ident) : CSelectedObject(ident) {}

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;
};
