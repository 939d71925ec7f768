#pragma once
// The page of one station of the calibration plan's finished part (or of a
// pass product): its section shape and options, area and characteristic
// sizes, length and fillet, asymmetric skews and a sideways move of the
// station boundary. Its toolbar adds, copies, splits, merges, removes and
// mirrors stations and steps through them.
//
// Stored values are warm; in cold mode the page shows lengths divided by the
// stage's thermal factor (areas by its square) and multiplies what is typed.

#include "app/pages/CSelectedObject.h"

#include <cstdint>

class CKaliberplan;
class CWalzposition;

class CSelectedFinishedPartItem : public CSelectedObject {
  public:
    // Data ids of the rows.
    enum RowId : std::uint64_t {
        RowType = 28,
        RowPosition = 29,
        RowColdWarm = 30,
        RowDraftAngle = 31,
        RowLeadingGroove = 32,
        RowRoundEdges = 33,
        RowArea = 34,
        RowDiameter = 35,
        RowEdgeLength = 36,
        RowHeight = 37,
        RowWidth = 38,
        RowLength = 39,
        RowCornerRadius = 40,
        RowFilletRadius = 41,
        RowFilletLimit = 42,
        RowTopSkew = 43,
        RowBottomSkew = 44,
        RowTopValues = 45,    // 45 to 49: H1, H2, R1, R2, R3 of the top side
        RowBottomValues = 50, // 50 to 54: the same of the bottom side
        RowOffset = 55,
    };
    static constexpr int kToolbarId = 472;

    // kind 30; index 1 the product, index 2 the station.
    explicit CSelectedFinishedPartItem(const SSelectionIdent& ident);

    bool GetCaption(std::string& caption) override;
    void RefreshPropertyGrid() override;
    int GetToolbarId() const override { return kToolbarId; }
    int OnCommand(int id) override;
    void OnUpdateCommandUI(ICmdUI& ui) override;

    // The button row under "Offset": 0 moves the boundary left, 1 right.
    void OnOffsetButton(int button);

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;

  private:
    CWalzposition* FindStation(CKaliberplan& plan) const;
    // The factor shown values are divided by: the stage factor in cold mode, else 1.
    double DisplayFactor(const CKaliberplan& plan) const;
    // Applies the row to the station; the plan's result (0 applied).
    int ApplyToStation(CKaliberplan& plan, CWalzposition& station, IGridRow& row);
    void RememberDimension(std::uint64_t id);
    bool EdgeLengthIsNewer() const;
    int Navigate(int target);
    int EditStations(int command);

    // The last two edited of area (34) and edge length (36), newest first.
    std::uint64_t m_lastEdited[2] = {0, 0};
};
