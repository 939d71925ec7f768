#include "drawing/sheet/CalibrationPlanArrangement.h"

#include "drawing/sheet/TemplateGrid.h"
#include "drawing/widgets/C2DWidget.h"

#include <algorithm>
#include <array>

CalibrationPlanArrangement::CalibrationPlanArrangement(TemplatePage page, const TemplateLayout& layout,
                                                       const SPlanCounts& counts)
    : SheetArrangement(page, layout), m_counts(counts), m_sideViews(WidgetsOfKind(KIND_PRODUCT_SIDE_VIEW)),
      m_sections(WidgetsOfKind(KIND_PRODUCT_CROSSSECTION))
{
}

bool CalibrationPlanArrangement::Place()
{
    if (m_sideViews.empty())
        return true;
    switch (PlaceBelowSideViews()) {
    case BandResult::Placed: return true;
    case BandResult::PageFails: return false;
    case BandResult::Retry: break;
    }
    return PlaceBesideSideViews();
}

std::size_t CalibrationPlanArrangement::BandCount() const
{
    // The plan may announce more products than the page holds drawings of:
    // only the bands with a side view are placed.
    return std::min(static_cast<std::size_t>(m_counts.passCount) + 1, m_sideViews.size());
}

std::size_t CalibrationPlanArrangement::SectionsOfBand(std::size_t band) const
{
    return band == 0 ? 1 : m_counts.lastProductPositions;
}

bool CalibrationPlanArrangement::PlaceSideView(std::size_t band, double y, BoundingBox2D& box)
{
    C2DWidget& sideView = *m_sideViews[band];
    PlaceAt(sideView, m_frame.xmin, y);
    box = BoxAt(sideView, m_frame.xmin, y);
    return Contains(m_frame, box);
}

CalibrationPlanArrangement::BandResult CalibrationPlanArrangement::PlaceBelowSideViews()
{
    const std::array<BoundingBox2D, 1> titleBlockOnly{m_titleBlock};
    double y = m_frame.ymin;
    std::size_t next = 0;
    for (std::size_t m = 0; m < BandCount(); ++m) {
        BoundingBox2D sideBox;
        if (!PlaceSideView(m, y, sideBox))
            return BandResult::PageFails;
        y = sideBox.ymax;
        // Fewer cross-sections on the page than the plan asks for: the band takes what is left.
        const std::size_t n = std::min(SectionsOfBand(m), m_sections.size() - next);
        if (n == 0)
            continue;
        const std::span<C2DWidget* const> band = std::span(m_sections).subspan(next, n);
        TemplateGrid grid = GridRowOf(band);
        if (!grid.PlaceAvoiding(Area(m_frame.xmin, m_frame.xmax, sideBox.ymax, m_frame.ymax), titleBlockOnly))
            return BandResult::Retry;
        PlaceGridItems(grid, band, n);
        next += n;
        y = std::max(y, grid.Extent(grid.columns - 1, grid.Rows() - 1).ymax);
    }
    return BandResult::Placed;
}

bool CalibrationPlanArrangement::PlaceBesideSideViews()
{
    double y = m_frame.ymin;
    std::size_t next = 0;
    for (std::size_t m = 0; m < BandCount(); ++m) {
        BoundingBox2D sideBox;
        if (!PlaceSideView(m, y, sideBox))
            return false;
        const std::size_t n = std::min(SectionsOfBand(m), m_sections.size() - next);
        // The next band starts below this side view even when its
        // cross-sections end higher up, so that side views never overlap.
        double bandBottom = sideBox.ymax;
        if (n > 0) {
            const std::span<C2DWidget* const> band = std::span(m_sections).subspan(next, n);
            TemplateGrid grid = GridRowOf(band);
            bool placed = false;
            if (n == 1) {
                const std::array<BoundingBox2D, 1> titleBlockOnly{m_titleBlock};
                placed = grid.PlaceAvoiding(Area(sideBox.xmax, m_frame.xmax, y, m_frame.ymax), titleBlockOnly);
                if (!placed) {
                    grid = GridRowOf(band);
                    placed = grid.PlaceAvoiding(Area(m_frame.xmin, m_frame.xmax, sideBox.ymax, m_frame.ymax),
                                                titleBlockOnly);
                }
            } else {
                const std::array<BoundingBox2D, 2> sideViewAndTitleBlock{sideBox, m_titleBlock};
                placed = grid.PlaceAvoiding(Area(m_frame.xmin, m_frame.xmax, y, m_frame.ymax), sideViewAndTitleBlock);
            }
            if (!placed)
                return false;
            PlaceGridItems(grid, band, n);
            next += n;
            bandBottom = std::max(bandBottom, grid.Extent(grid.columns - 1, grid.Rows() - 1).ymax);
        }
        y = std::max(y, bandBottom);
    }
    return true;
}
