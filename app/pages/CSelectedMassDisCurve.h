#pragma once
// The page of one mass-distribution curve: its volume and date, how it is
// shown (name, visibility, header, colour, initial point), its offset
// filters and its raw points. The toolbar moves the initial point to 0 and
// adds and removes filters. The page follows the curve's change events and
// takes itself down when the curve is deleted.

#include "app/pages/CSelectedObject.h"

#include <cstdint>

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
        RowShowCurve = 9,
        RowShowHeader = 10,
        RowColour = 11,
        RowInitialPoint = 12,
        RowFilter = 15,
        RowFactor = 16,
        RowOffset = 17,
        RowMinimum = 18,
        RowMaximum = 19,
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

    // The button of point row `index`: 0 copies the point, 1 deletes it.
    void OnPointButton(int index, int button);

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;

  private:
    CMasListItem* FindCurve() const;
    void FillFilters(IPropertyGrid& grid, CMasListItem& curve);
    void FillPoints(IPropertyGrid& grid, CMasListItem& curve);
    void SendCurveChanged(int kind) const;
    void RecordUndo(const std::string& text) const;

    IGridRow* m_filterGroup = nullptr;
    IGridRow* m_pointGroup = nullptr;
    std::uint32_t m_selectedRow = 0;
};
