#pragma once
// The page of the sketcher's draft options: radii, grid, how dimensions are
// shown and which draft elements are drawn. The options live for the run of
// the program only.

#include "app/pages/CSelectedObject.h"

class CSelectedSketcherSettings : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 7;

    enum RowId : std::uint64_t {
        RowRadius = 371,
        RowSearchRadius = 373,
        RowShowGrid = 375,
        RowGridSize = 377,
        RowDimensionDirection = 379,
        RowUnitPixel = 384,
        RowUnitMm = 385,
        RowZeroX = 388,
        RowFirstShow = 389, // 389 to 401
        RowLastShow = 401,
        RowBackgroundFile = 402,
    };

    explicit CSelectedSketcherSettings(const SSelectionIdent& ident) : CSelectedObject(ident) {}

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;
};
