#pragma once
// The page of a document's drawing layout: paper and orientation, which
// passes and sheet parts the drawing shows, the predefined arrangement,
// scales, line widths, annotation sizes and the frame. Each edit goes to the
// document as a whole new layout; the page follows every layout change.

#include "app/pages/CSelectedObject.h"

#include <cstdint>

struct TemplateLayout;

class CSelectedTemplateLayout : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 37;

    enum RowId : std::uint64_t {
        RowPaper = 219,
        RowWidth = 220,
        RowHeight = 221,
        RowOrientation = 222,
        RowPass1 = 223, // 223 to 227
        RowLayout = 228,
        RowTitleBlock = 239,
        RowFrame = 240,
        RowCutAndBend = 241,
        RowPageBorder = 242,
        RowScaleSideView = 245,
        RowScaleCrossSection = 246,
        RowLineSolid = 249,
        RowLineHelp = 250,
        RowLineCenter = 251,
        RowLineAnnotation = 252,
        RowTextHeight = 253,
        RowArrowLength = 254,
        RowArcCentres = 255,
        RowBorderType = 261,
        RowStaple = 262,
        RowGridTop = 263, // 263 to 266: top, bottom, left, right
    };

    explicit CSelectedTemplateLayout(const SSelectionIdent& ident);

    void RefreshPropertyGrid() override;

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;
};
