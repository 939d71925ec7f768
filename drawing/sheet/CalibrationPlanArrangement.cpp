#include "drawing/sheet/CalibrationPlanArrangement.h"

#include "drawing/sheet/TemplateGrid.h"
#include "drawing/widgets/C2DWidget.h"

#include <algorithm>
#include <array>

CalibrationPlanArrangement::CalibrationPlanArrangement(TemplatePage page, const TemplateLayout& layout,
                                                       const SPlanCounts& counts)
    : SheetArrangement(page, layout), m_sideViews(WidgetsOfKind(KIND_PRODUCT_SIDE_VIEW)),
      m_sections(WidgetsOfKind(KIND_PRODUCT_CROSSSECTION))
{
    SetBands(BandsOf(counts));
}

CalibrationPlanArrangement::CalibrationPlanArrangement(TemplatePage page, const TemplateLayout& layout,
                                                       std::span<const SPlanBand> bands)
    : SheetArrangement(page, layout), m_sideViews(WidgetsOfKind(KIND_PRODUCT_SIDE_VIEW)),
      m_sections(WidgetsOfKind(KIND_PRODUCT_CROSSSECTION))
{
    SetBands(bands);
}

std::vector<SPlanBand> CalibrationPlanArrangement::BandsOf(const SPlanCounts& counts) const
{
    // The plan may announce more products than the page holds drawings of:
    // only the bands with a side view are placed.
    const std::size_t n = std::min(static_cast<std::size_t>(counts.passCount) + 1, m_sideViews.size());
    std::vector<SPlanBand> bands;
    for (std::size_t m = 0; m < n; ++m)
        bands.push_back({true, m == 0 ? 1 : static_cast<std::size_t>(counts.lastProductPositions)});
    return bands;
}

void CalibrationPlanArrangement::SetBands(std::span<const SPlanBand> bands)
{
    std::size_t nextSide = 0;
    std::size_t nextSection = 0;
    for (const SPlanBand& band : bands) {
        SBandDrawings drawings;
        if (band.sideView) {
            if (nextSide == m_sideViews.size())
                break;
            drawings.sideView = m_sideViews[nextSide++];
        }
        // Fewer cross-sections on the page than the band asks for: it takes what is left.
        const std::size_t n = std::min(band.sections, m_sections.size() - nextSection);
        drawings.sections = std::span<C2DWidget* const>(m_sections).subspan(nextSection, n);
        nextSection += n;
        if (drawings.sideView || !drawings.sections.empty())
            m_bands.push_back(drawings);
    }
}

bool CalibrationPlanArrangement::Place()
{
    if (m_bands.empty())
        return true;
    switch (PlaceBelowSideViews()) {
    case BandResult::Placed: return true;
    case BandResult::PageFails: return false;
    case BandResult::Retry: break;
    }
    return PlaceBesideSideViews();
}

bool CalibrationPlanArrangement::PlaceSideView(C2DWidget* sideView, double y, BoundingBox2D& box)
{
    if (!sideView) {
        box = Area(m_frame.xmin, m_frame.xmin, y, y);
        return true;
    }
    PlaceAt(*sideView, m_frame.xmin, y);
    box = BoxAt(*sideView, m_frame.xmin, y);
    return Contains(m_frame, box);
}

CalibrationPlanArrangement::BandResult CalibrationPlanArrangement::PlaceBelowSideViews()
{
    const std::array<BoundingBox2D, 1> titleBlockOnly{m_titleBlock};
    double y = m_frame.ymin;
    for (const SBandDrawings& band : m_bands) {
        BoundingBox2D sideBox;
        if (!PlaceSideView(band.sideView, y, sideBox))
            return BandResult::PageFails;
        y = sideBox.ymax;
        if (band.sections.empty())
            continue;
        TemplateGrid grid = GridRowOf(band.sections);
        if (!grid.PlaceAvoiding(Area(m_frame.xmin, m_frame.xmax, sideBox.ymax, m_frame.ymax), titleBlockOnly))
            return BandResult::Retry;
        PlaceGridItems(grid, band.sections, band.sections.size());
        y = std::max(y, grid.Extent(grid.columns - 1, grid.Rows() - 1).ymax);
    }
    return BandResult::Placed;
}

bool CalibrationPlanArrangement::PlaceBesideSideViews()
{
    double y = m_frame.ymin;
    for (const SBandDrawings& band : m_bands) {
        BoundingBox2D sideBox;
        if (!PlaceSideView(band.sideView, y, sideBox))
            return false;
        const std::size_t n = band.sections.size();
        // The next band starts below this side view even when its
        // cross-sections end higher up, so that side views never overlap.
        double bandBottom = sideBox.ymax;
        if (n > 0) {
            TemplateGrid grid = GridRowOf(band.sections);
            bool placed = false;
            if (n == 1) {
                const std::array<BoundingBox2D, 1> titleBlockOnly{m_titleBlock};
                placed = grid.PlaceAvoiding(Area(sideBox.xmax, m_frame.xmax, y, m_frame.ymax), titleBlockOnly);
                if (!placed) {
                    grid = GridRowOf(band.sections);
                    placed = grid.PlaceAvoiding(Area(m_frame.xmin, m_frame.xmax, sideBox.ymax, m_frame.ymax),
                                                titleBlockOnly);
                }
            } else {
                const std::array<BoundingBox2D, 2> sideViewAndTitleBlock{sideBox, m_titleBlock};
                placed = grid.PlaceAvoiding(Area(m_frame.xmin, m_frame.xmax, y, m_frame.ymax), sideViewAndTitleBlock);
            }
            if (!placed)
                return false;
            PlaceGridItems(grid, band.sections, n);
            bandBottom = std::max(bandBottom, grid.Extent(grid.columns - 1, grid.Rows() - 1).ymax);
        }
        y = std::max(y, bandBottom);
    }
    return true;
}
