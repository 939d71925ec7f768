#pragma once
// The page of the title block of a document's drawing: cell size, which
// optional fields are active, its language and its eighteen texts. Edits go
// to the document as a whole new layout, like the drawing-layout page's.

#include "app/pages/CSelectedObject.h"

#include <cstdint>

class CSelectedTitleblock : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 38;

    enum RowId : std::uint64_t {
        RowExtraFields = 267,
        RowRevision = 268,
        RowLanguage = 269,
        RowSmallCells = 270,
        RowBigCells = 271,
        RowDate = 275,
        RowFirstText = 272, // 272 to 289
        RowLastText = 289,
        RowFirstExtra = 282, // 282 to 289: the fields the "1-6" switch activates
    };

    explicit CSelectedTitleblock(const SSelectionIdent& ident);

    void RefreshPropertyGrid() override;
    // The "Today" button of the date row.
    void OnToday();

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;
};
