#pragma once
// The page of the process-wide iso-colour settings: the coloured quantity,
// its interval limits, which radii are shown, and how ramp and legend look.
// Every accepted edit is announced and written to the settings file at once;
// the page follows changes made elsewhere (the views' iso-mode commands).

#include "app/pages/CSelectedObject.h"

#include <functional>
#include <optional>
#include <utility>

class CSelectedIsoColorSettings : public CSelectedObject {
  public:
    static constexpr std::uint32_t kKind = 5;

    enum RowId : std::uint64_t {
        RowMode = 344,
        RowLowerLimit = 345,
        RowUpperLimit = 346,
        RowDataMinimum = 347,
        RowDataMaximum = 348,
        RowIntervalSearch = 349,
        RowConcaveOnly = 350,
        RowConvexOnly = 351,
        RowBothSigns = 352,
        RowContinuous = 353,
        RowDiscrete = 354,
        RowColorSteps = 355,
        RowNoColorAbove = 356,
        RowLimitColorAbove = 357,
        RowBlackAbove = 358,
        RowInvertMap = 359,
        RowRainbow = 360,
        RowGreenRed = 361,
        RowLegendPosition = 362,
    };

    // The lowest and highest iso value stored so far; none before the
    // renderer made its value store.
    using ValueRange = std::function<std::optional<std::pair<double, double>>()>;
    // Replaces where the page reads the stored range (tests run without GL);
    // an empty function restores the renderer's store.
    static void SetValueRangeSource(ValueRange source);

    explicit CSelectedIsoColorSettings(const SSelectionIdent& ident);

    void RefreshPropertyGrid() override;

  protected:
    void Fill(IPropertyGrid& grid) override;
    int ApplyRow(IGridRow& row) override;
};
