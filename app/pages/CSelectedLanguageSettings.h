#pragma once
// The page of the user-interface language; a choice is saved at once and
// takes effect at the next start.

#include "app/pages/CSelectedObject.h"

class CSelectedLanguageSettings : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 3;
    // Radio rows 363 to 370 stand for languages 0 (the system's) to 7.
    static constexpr std::uint64_t kFirstRow = 363;

    explicit CSelectedLanguageSettings(const SSelectionIdent& ident) : CSelectedObject(ident) {}

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;
};
