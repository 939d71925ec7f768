#pragma once
// Layouts 7 and 8: the whole calibration plan, one band per rolled product
// from the raw material on: the product's side view at the left of the frame
// with the cross-sections of its roll positions below it, or, when a band
// does not fit that way, beside it and around it.
//
// The bands come from the plan's counts (raw material with one
// cross-section, then one band of Q for every pass), or are given by the
// sheet for a page that continues a plan too large for one page.

#include "drawing/sheet/SPlanBand.h"
#include "drawing/sheet/SPlanCounts.h"
#include "drawing/sheet/SheetArrangement.h"

#include <cstddef>
#include <span>
#include <vector>

class CalibrationPlanArrangement : public SheetArrangement {
public:
    CalibrationPlanArrangement(TemplatePage page, const TemplateLayout& layout, const SPlanCounts& counts);
    // The page's side views and cross-sections, in page order, form the given bands.
    CalibrationPlanArrangement(TemplatePage page, const TemplateLayout& layout, std::span<const SPlanBand> bands);
    bool Place() override;

private:
    enum class BandResult { Placed, Retry, PageFails };
    struct SBandDrawings {
        C2DWidget* sideView = nullptr; // null: the band continues from the page before
        std::span<C2DWidget* const> sections;
    };

    // First attempt: the cross-sections of each band below its side view;
    // with columns, a band that does not fit below the ones before starts a
    // new column right of them.
    BandResult PlaceBelowSideViews(bool columns);
    // Places a band with its top-left corner at (left, y); on success y is
    // the band's bottom and right grows to its right edge.
    BandResult PlaceBandBelow(const SBandDrawings& band, double left, double& y, double& right);
    // Second attempt: beside the side view or flowing around it.
    bool PlaceBesideSideViews();
    // The bands the plan's counts give, as far as the page holds side views.
    std::vector<SPlanBand> BandsOf(const SPlanCounts& counts) const;
    // Places the band's side view at its top-left corner; false when it
    // leaves the frame or lies on the title block. A band without side view
    // takes no room: box is empty-sized at the corner.
    bool PlaceSideView(C2DWidget* sideView, double x, double y, BoundingBox2D& box);
    // The page's drawings grouped into the bands, as far as the page holds them.
    void SetBands(std::span<const SPlanBand> bands);

    std::vector<SBandDrawings> m_bands;
    std::vector<C2DWidget*> m_sideViews;
    std::vector<C2DWidget*> m_sections;
};
