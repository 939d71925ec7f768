#pragma once
// The page of one mass-distribution profile: how curves are derived from CAD
// geometry (method, symmetry, main and forging directions), the spine line's
// corner radius, the post-processing of derived curves, the scan of old
// project files and the defaults of a new finished part.

#include "app/pages/CSelectedProfile.h"

#include "Lumo_Basic/profiles/SMassDisProfile.h"

class CSelectedMassDisProfile : public CSelectedProfile<lumo::SMassDisProfile, CMassDisProfileChangedEvent> {
  public:
    static constexpr std::uint32_t kKind = 15;

    enum RowId : std::uint64_t {
        RowShape = 28,
        RowFirstFillet = 56,
        RowOtherFillet = 57,
        RowSymmetry = 103,
        RowCornerRadius = 173,
        RowMethod = 174,
        RowMainDirection = 175,
        RowForgeDirection = 176,
        RowAutoDirection = 177,
        RowFilter2 = 178,
        RowFilter4 = 179,
        RowShiftZero = 180,
        RowAutoColour = 181,
        RowScanSubfolders = 185,
        RowScanFiles = 186,
        RowScanShiftZero = 187,
        RowScanLabel = 188,
        RowScanFullPath = 189,
        RowScanMin = 190,
        RowScanMax = 191,
        RowConvertCold = 192,
        RowConvertWarm = 193,
        RowConvertNone = 194,
    };

    explicit CSelectedMassDisProfile(const SSelectionIdent& ident);

    void RefreshPropertyGrid() override;

  protected:
    void FillValues(IPropertyGrid& grid, const lumo::SMassDisProfile& profile) override;
    bool ApplyValue(lumo::SMassDisProfile& copy, IGridRow& row) override;
};
