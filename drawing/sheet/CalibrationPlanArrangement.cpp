/*
 * Places a page's side views and cross-sections band by band, clear of the title block. Both
 * constructors collect the drawings by kind and deal them out in page order to m_bands; Place then
 * tries up to three arrangements of those bands, each starting again from the top left of the
 * frame. The attempts share no running position, so a later one overwrites whatever positions a
 * failed one left behind, and the bands are wholly placed only when Place returns true.
 */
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

// For example, a passCount of 3 and a lastProductPositions of 2 give four bands with 1, 2, 2 and 2
// cross-sections; with two side views on the page only the first two bands remain.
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

// Drawings are taken strictly in page order, so that order alone decides which band a drawing
// belongs to. The stored spans point into m_sections, which must not change once the bands are
// set.
void CalibrationPlanArrangement::SetBands(std::span<const SPlanBand> bands)
{
    std::size_t nextSide = 0;
    std::size_t nextSection = 0;
    for (const SPlanBand& band : bands) {
        SBandDrawings drawings;
        if (band.sideView) {
            // With the side views used up, this band and those after it are dropped, even one that
            // needs no side view.
            if (nextSide == m_sideViews.size())
                break;
            drawings.sideView = m_sideViews[nextSide++];
        }
        // Fewer cross-sections on the page than the band asks for: it takes what is left.
        const std::size_t n = std::min(band.sections, m_sections.size() - nextSection);
        drawings.sections = std::span<C2DWidget* const>(m_sections).subspan(nextSection, n);
        nextSection += n;
        // A band left without drawings is not kept, so m_bands can end up empty, which Place
        // counts as success.
        if (drawings.sideView || !drawings.sections.empty())
            m_bands.push_back(drawings);
    }
}

bool CalibrationPlanArrangement::Place()
{
    if (m_bands.empty())
        return true;
    // Only Retry, meaning cross-sections without room, leads on to the other attempts; a side view
    // that does not fit ends the placing at once.
    switch (PlaceBelowSideViews(false)) {
    case BandResult::Placed: return true;
    case BandResult::PageFails: return false;
    case BandResult::Retry: break;
    }
    if (PlaceBesideSideViews())
        return true;
    // Bands stacked from the top down leave the rest of a wide page empty
    // when they run out of its height: go on in a column to their right.
    return PlaceBelowSideViews(true) == BandResult::Placed;
}

// The widget is moved before the check, so it stays at (x, y) even on failure. A null side view
// succeeds with a box of no width or height, whose edges callers can use without a special case.
bool CalibrationPlanArrangement::PlaceSideView(C2DWidget* sideView, double x, double y, BoundingBox2D& box)
{
    if (!sideView) {
        box = Area(x, x, y, y);
        return true;
    }
    PlaceAt(*sideView, x, y);
    box = BoxAt(*sideView, x, y);
    return Contains(m_frame, box) && !Overlaps(box, m_titleBlock);
}

// y and right are written only on success, so after a failure the caller still holds the extent of
// the bands before and can start a new column from it.
CalibrationPlanArrangement::BandResult CalibrationPlanArrangement::PlaceBandBelow(const SBandDrawings& band,
                                                                                  double left, double& y,
                                                                                  double& right)
{
    BoundingBox2D sideBox;
    if (!PlaceSideView(band.sideView, left, y, sideBox))
        return BandResult::PageFails;
    if (!band.sections.empty()) {
        const std::array<BoundingBox2D, 1> titleBlockOnly{m_titleBlock};
        TemplateGrid grid = GridRowOf(band.sections);
        if (!grid.PlaceAvoiding(Area(left, m_frame.xmax, sideBox.ymax, m_frame.ymax), titleBlockOnly))
            return BandResult::Retry;
        PlaceGridItems(grid, band.sections, band.sections.size());
        const BoundingBox2D extent = grid.Extent(grid.columns - 1, grid.Rows() - 1);
        y = std::max(sideBox.ymax, extent.ymax);
        right = std::max({right, sideBox.xmax, extent.xmax});
    } else {
        y = sideBox.ymax;
        right = std::max(right, sideBox.xmax);
    }
    return BandResult::Placed;
}

CalibrationPlanArrangement::BandResult CalibrationPlanArrangement::PlaceBelowSideViews(bool columns)
{
    double left = m_frame.xmin; // the column's left edge
    double right = left;        // the right edge of what the column holds
    double y = m_frame.ymin;
    bool columnUsed = false;
    for (const SBandDrawings& band : m_bands) {
        const BandResult result = PlaceBandBelow(band, left, y, right);
        if (result != BandResult::Placed) {
            // A band that fails before anything was placed has no column to move away from, so a
            // new one would not help.
            if (!columns || !columnUsed)
                return result;
            // The band starts the next column, right of everything the last one holds.
            left = right;
            // If the earlier bands reach to x = 120, the band is tried again at x = 120 from the
            // frame's top; failing there too ends the attempt.
            y = m_frame.ymin;
            if (PlaceBandBelow(band, left, y, right) != BandResult::Placed)
                return result;
        }
        columnUsed = true;
    }
    return BandResult::Placed;
}

bool CalibrationPlanArrangement::PlaceBesideSideViews()
{
    double y = m_frame.ymin;
    for (const SBandDrawings& band : m_bands) {
        BoundingBox2D sideBox;
        if (!PlaceSideView(band.sideView, m_frame.xmin, y, sideBox))
            return false;
        const std::size_t n = band.sections.size();
        // The next band starts below this side view even when its
        // cross-sections end higher up, so that side views never overlap.
        double bandBottom = sideBox.ymax;
        if (n > 0) {
            TemplateGrid grid = GridRowOf(band.sections);
            bool placed = false;
            // A single cross-section goes right of the side view or, failing that, below it;
            // several start at the band's top and flow around the side view over the whole frame
            // width.
            if (n == 1) {
                const std::array<BoundingBox2D, 1> titleBlockOnly{m_titleBlock};
                placed = grid.PlaceAvoiding(Area(sideBox.xmax, m_frame.xmax, y, m_frame.ymax), titleBlockOnly);
                if (!placed) {
                    // The second try starts from a fresh row, not from the grid the failed try
                    // worked on.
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
