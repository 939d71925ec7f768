#pragma once
// The page of one 3D export profile: which products are written and in which
// thermal state, solid or surface, symmetric output, the displacement between
// segments and the IGES and STL file options.

#include "app/pages/CSelectedProfile.h"

#include "Lumo_Basic/profiles/SExportProfiles.h"

class CSelected3DExportProfile
    : public CSelectedProfile<lumo::S3DExportProfile, C3DExportProfileChangedEvent> {
  public:
    static constexpr std::uint32_t kKind = 17;

    enum RowId : std::uint64_t {
        RowElements = 99,
        RowNewFile = 100,
        RowImpression = 101,
        RowSolid = 102,
        RowSymmetry = 103,
        RowDisplacement = 113,
        RowDistance = 114,
        RowMinimumModel = 122,
        RowNurbs = 123,
        RowBoundaries = 124,
        RowStlFormat = 125,
        RowSecant = 126,
        RowTriangle = 127,
    };

    explicit CSelected3DExportProfile(const SSelectionIdent& ident);

  protected:
    void FillValues(IPropertyGrid& grid, const lumo::S3DExportProfile& profile) override;
    bool ApplyValue(lumo::S3DExportProfile& copy, IGridRow& row) override;
};
