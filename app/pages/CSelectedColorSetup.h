#pragma once
// The page of one colour setup: its name, whether it serves the screen or
// printing, its colours for the 3D view, the drawings, the sketch view and
// the mass-distribution diagram and its font; beside them the process-wide light
// intensity and display tessellation values. The setup is found again by id
// at every call, so a removed setup leaves the page without effect.

#include "app/pages/CSelectedObject.h"

class CSelectedColorSetup : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 11;
    static constexpr int kToolbarId = 480;
    enum Command : int { CmdNew = 20260, CmdCopy = 20261, CmdDelete = 20262 };

    enum RowId : std::uint64_t {
        RowName = 5,
        RowUseForDisplay = 137,
        RowUseForPrinting = 138,
        RowFont = 158,
        RowLight = 159,
        RowSecantTolerance = 160,
        RowTriangleSize = 161,
        RowSurfaceQuality = 169,
    };

    explicit CSelectedColorSetup(const SSelectionIdent& ident) : CSelectedObject(ident) {}

    bool GetCaption(std::string& caption) override;
    int GetToolbarId() const override { return kToolbarId; }
    int OnCommand(int id) override;
    void OnUpdateCommandUI(ICmdUI& ui) override;
    void RefreshPropertyGrid() override;

    std::int32_t SetupId() const { return GetIdent().objectId; }

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;
};
