#pragma once
// The page of the calibration plan's raw material: the billet's section type
// and size, scale, thermal expansion and contraction, density and, for
// square billets, the weight class of their rounded edges, with the derived
// areas, lengths and weight per metre. Edits go to the plan, whose worker
// then rebuilds the passes.

#include "app/pages/CSelectedObject.h"

#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"

#include <cstdint>

class CKaliberplan;

class CSelectedRawMaterial : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 27;

    enum RowId : std::uint64_t {
        RowSize = 23,
        RowScale = 24,
        RowExpansion = 25,
        RowContraction = 26,
        RowDensity = 27,
        RowType = 28,
        RowWeightClass = 58,
        RowFactor = 59,
        RowWeightPerMetre = 60,
        RowLengthCold = 61,
        RowLengthWarm = 62,
        RowAreaCold = 63,
        RowAreaWarm = 64,
    };

    explicit CSelectedRawMaterial(const SSelectionIdent& ident);

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;

  private:
    // The text of the weight class row for a section type and factor.
    static std::string WeightClassText(std::int32_t type, double factor);
    void ShowTypeRows(std::int32_t type, double factor);
    // The values the page shows but does not edit.
    struct SDerived {
        double areaCold = 0.0;
        double areaWarm = 0.0;
        double lengthCold = 0.0;
        double lengthWarm = 0.0;
        double weightPerMetre = 0.0;
    };
    static SDerived Derive(const CKaliberplan& plan);
    void UpdateDerivedRows();
    // Shows the plan's raw material again when it is no longer the one the
    // page showed or last applied (a new plan, a finished product that
    // resized the bar): a stale row would contradict the derived rows, and
    // typing its shown value again would change nothing.
    void ShowReplacedValues();

    // The raw material's values as the page last showed or applied them.
    SRawMaterialData m_shown;
};
