#pragma once
// The page of one 2D drawing export profile: the IGES colours of the line and
// text kinds, what the template drawings show and which IGES entities carry
// dimensions and hatching.

#include "app/pages/CSelectedProfile.h"

#include "Lumo_Basic/profiles/SExportProfiles.h"

class CSelected2DExportProfile
    : public CSelectedProfile<lumo::S2DExportProfile, C2DExportProfileChangedEvent> {
  public:
    static constexpr std::uint32_t kKind = 19;

    enum RowId : std::uint64_t {
        RowFirstColour = 290, // 290 to 298
        RowShowPrevious = 299,
        RowShowProduct = 300,
        RowUseDrawing = 301,
        RowDimInView = 302,
        RowDimInPart = 303,
        RowHatchLines = 304,
        RowHatchPattern = 305,
        RowArcPoints = 306,
    };

    explicit CSelected2DExportProfile(const SSelectionIdent& ident);

  protected:
    void FillValues(IPropertyGrid& grid, const lumo::S2DExportProfile& profile) override;
    bool ApplyValue(lumo::S2DExportProfile& copy, IGridRow& row) override;
    int ApplyRow(IGridRow& row) override;
};
