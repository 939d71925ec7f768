#pragma once
// The page of the geometries selected in a document's CAD geometry: their
// name (one geometry only), colour and visibility, several edited together.
// Rows whose values differ between the geometries show the mixed state. The
// page keeps only the UID of the geometry group and asks it for its selected
// members at every call, and shows them again when the selection or their
// visibility changes (a Ctrl or Shift click in the view, a menu command).

#include "app/pages/CSelectedObject.h"

class CGeo;

class CSelectedGeos : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 25;

    enum RowId : std::uint64_t { RowName = 5, RowColour = 11, RowVisible = 21, RowCustomColour = 22 };

    CSelectedGeos(const SSelectionIdent& ident, std::uint64_t groupUid);

    std::uint64_t GetGroupUid() const { return m_groupUid; }

    // The pane keeps its own caption.
    bool GetCaption(std::string& /*caption*/) override { return false; }
    // Leaving the page clears the geometry selection, unless the next page
    // shows the same geometry's selection (another selected entity picked).
    void OnDeselect(IPropertyPage* next) override;
    void RefreshPropertyGrid() override;

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;

  private:
    CGeo* Group() const;

    std::uint64_t m_groupUid;
};
