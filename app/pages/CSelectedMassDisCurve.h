#pragma once
// The page of one mass-distribution curve: its volume and date, how it is
// shown (name, visibility, header, colour, initial point), its offset
// filters, its composites (finished-part sections joined into one) and its
// raw points. The toolbar moves the initial point to 0, adds and removes
// filters and creates or deletes all composites. The page follows the
// curve's change events and takes itself down when the curve is deleted.

#include "app/pages/CSelectedObject.h"

#include <cstdint>
#include <memory>

class CKaliberplan;
class CMasListItem;

class CSelectedMassDisCurve : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 35;
    static constexpr int kToolbarId = 471;

    // Data ids; the repeated rows carry their item index above the low 16 bits.
    enum RowId : std::uint64_t {
        RowName = 5,
        RowVolume = 7,
        RowDate = 8,
        RowGeometry = 13,
        RowShowCurve = 9,
        RowShowHeader = 10,
        RowColour = 11,
        RowInitialPoint = 12,
        RowFilter = 15,
        RowFactor = 16,
        RowOffset = 17,
        RowMinimum = 18,
        RowMaximum = 19,
        RowComposite = 20,
        RowPointX = 183,
        RowPointArea = 184,
    };
    static constexpr std::uint64_t ItemRow(int index, std::uint64_t id)
    {
        return (std::uint64_t(index) << 16) | id;
    }

    enum Command : int {
        CmdInitialPointZero = 20682,
        CmdFilter1 = 20683,
        CmdFilter2 = 20684,
        CmdFilter4 = 20685,
        CmdDeleteFilter = 20686,
        CmdCreateComposites = 20687,
        CmdDeleteComposites = 20688,
        CmdDeleteCurve = 20646,
        CmdMirrorCurve = 20648,
    };

    // kind 35, the document id, object id = the curve id.
    explicit CSelectedMassDisCurve(const SSelectionIdent& ident);

    bool GetCaption(std::string& caption) override;
    void RefreshPropertyGrid() override;
    int GetToolbarId() const override { return kToolbarId; }
    int OnCommand(int id) override;
    void OnUpdateCommandUI(ICmdUI& ui) override;
    bool OnChangeSelection(std::uint32_t newRow, std::uint32_t oldRow) override;
    void OnDeselect(IPropertyPage* next) override;

    // The button of point row `index`: 0 copies the point, 1 deletes it.
    void OnPointButton(int index, int button);
    // The button of the composite row covering sections start + 1 to end + 1
    // (`start` 0-based, `end` the last joined state): 0 starts a composite,
    // 1 joins the row to the composite before it, 2 removes it.
    void OnCompositeButton(int start, int end, int button);

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;

  private:
    CMasListItem* FindCurve() const;
    // Whether the curve is still in its document's list (takes the plan lock).
    bool CurveExists() const;
    void FillFilters(IPropertyGrid& grid, CMasListItem& curve);
    void FillPoints(IPropertyGrid& grid, CMasListItem& curve);
    // Rebuilds the composite rows; the plan is the locked one (may be null).
    void FillComposites(IPropertyGrid& grid, const CMasListItem& curve, const CKaliberplan* plan);
    // Rebuilds the composite rows once the current call is over (the clicked
    // row is one of them).
    void RebuildCompositesLater();
    void SendCurveChanged(int kind) const;
    void RecordUndo(const std::string& text) const;

    IGridRow* m_filterGroup = nullptr;
    IGridRow* m_compositeGroup = nullptr; // null for plan curves
    IGridRow* m_pointGroup = nullptr;
    std::uint32_t m_selectedRow = 0;
    // Expires with the page, so that a rebuild queued for later finds out.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
