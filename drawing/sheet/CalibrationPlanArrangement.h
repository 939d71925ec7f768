#pragma once
// Layouts 7 and 8: the whole calibration plan, one band per rolled product
// from the raw material on: the product's side view at the left of the frame
// with the cross-sections of its roll positions below it, or, when a band
// does not fit that way, beside it and around it.

#include "drawing/sheet/SPlanCounts.h"
#include "drawing/sheet/SheetArrangement.h"

#include <cstddef>

class CalibrationPlanArrangement : public SheetArrangement {
public:
    CalibrationPlanArrangement(TemplatePage page, const TemplateLayout& layout, const SPlanCounts& counts);
    bool Place() override;

private:
    enum class BandResult { Placed, Retry, PageFails };
    // First attempt: the cross-sections of each band below its side view.
    BandResult PlaceBelowSideViews();
    // Second attempt: beside the side view or flowing around it.
    bool PlaceBesideSideViews();
    // How many bands the page can give: L + 1, fewer when it holds fewer side views.
    std::size_t BandCount() const;
    // The cross-sections of band m: 1 for the raw material, Q for every product after it.
    std::size_t SectionsOfBand(std::size_t band) const;
    // Places side view m at the band's top; false when it leaves the frame.
    bool PlaceSideView(std::size_t band, double y, BoundingBox2D& box);

    SPlanCounts m_counts;
    std::vector<C2DWidget*> m_sideViews;
    std::vector<C2DWidget*> m_sections;
};
