#include "drawing/sheet/ToolSegmentArrangement.h"

#include "drawing/layout/TemplateLayout.h"
#include "drawing/sheet/TemplateGrid.h"
#include "drawing/widgets/C2DWidget.h"

#include <algorithm>
#include <array>

namespace {

// The placed box of the grid's drawings; empty without any.
BoundingBox2D ExtentOf(const TemplateGrid& grid)
{
    if (grid.itemCount <= 0 || grid.cells.empty())
        return {};
    return grid.Extent(grid.columns - 1, grid.Rows() - 1);
}

} // namespace

bool ToolSegmentArrangement::Place()
{
    // The frame box is kept with y upwards from the paper's bottom; the page runs downwards.
    const double top = std::max(m_layout.PaperExtentY(), 0.0) - m_frame.ymax;
    const double bottom = top + (m_frame.ymax - m_frame.ymin);

    C2DWidget* centerSection = FirstOfKind(KIND_TOOL_CENTER_SECTION);
    C2DWidget* frontView = FirstOfKind(KIND_TOOL_FRONT_VIEW);
    const std::vector<C2DWidget*> sideViews = WidgetsOfKind(KIND_PRODUCT_SIDE_VIEW);
    C2DWidget* sideView = sideViews.empty() ? nullptr : sideViews.front();

    TemplateGrid views;
    int nextCell = 0;
    auto addCell = [&](C2DWidget* widget) {
        TemplateGridCell cell = TemplateGridCell::ForItem(BoundsOf(*widget));
        cell.assigned = cell.required;
        views.SetCell(nextCell++, cell);
    };
    if (centerSection)
        addCell(centerSection);
    if (frontView)
        addCell(frontView);
    // At one scale the two views line up on their own origins.
    if (centerSection && frontView &&
        m_layout.Value(TLV_SCALE_TOOL_CENTER) == m_layout.Value(TLV_SCALE_TOOL_FRONT))
        views.NormalizeRows();
    views.origin = CVertex(m_frame.xmin, top, 0.0);

    // The views stand at the frame's top left, clear of the title block.
    BoundingBox2D viewsBox;
    if (centerSection) {
        const auto [c, r] = views.CellOfItem(0);
        const CVertex p = views.ItemPosition(c, r);
        PlaceAt(*centerSection, p.x, p.y);
        viewsBox = views.PlacedBox(c, r);
        if (viewsBox.xmax > m_frame.xmax || viewsBox.ymax > bottom)
            return false;
    }
    if (frontView) {
        const auto [c, r] = views.CellOfItem(nextCell - 1);
        const CVertex p = views.ItemPosition(c, r);
        PlaceAt(*frontView, p.x, p.y);
        viewsBox = views.Extent(views.columns - 1, views.Rows() - 1);
        if (viewsBox.xmax > m_frame.xmax || viewsBox.ymax > bottom)
            return false;
    }
    if (Overlaps(viewsBox, m_titleBlock))
        return false;

    // Views aligned on their origins may reach lower than the taller of them.
    double viewsBottom = top + std::max(HeightOf(centerSection), HeightOf(frontView));
    if (nextCell > 0)
        viewsBottom = std::max(viewsBottom, views.Extent(views.columns - 1, views.Rows() - 1).ymax);
    double below = viewsBottom;
    // The side view below the views; the pieces of one too long for a page one below the other.
    for (C2DWidget* view : sideViews) {
        PlaceAt(*view, m_frame.xmin, below);
        const BoundingBox2D sideViewBox = BoxAt(*view, m_frame.xmin, below);
        below = sideViewBox.ymax;
        if (sideViewBox.xmax > m_frame.xmax || below > bottom || Overlaps(sideViewBox, m_titleBlock))
            return false;
    }

    const std::vector<C2DWidget*> sections = WidgetsOfKind(KIND_TOOL_CROSSSECTION);
    if (sections.empty())
        return true;
    // As many tool cross-sections as fit go right of the tool views (above
    // the side view when there is one, so that they read in their order),
    // the rest below the side view; all clear of the title block. A page
    // they do not all fit fails: the sheet shrinks its drawings or
    // continues them on further pages.
    const double rightOfViews = m_frame.xmin + WidthOf(centerSection) + WidthOf(frontView);
    const BoundingBox2D rightArea = Area(rightOfViews, m_frame.xmax, top, sideView ? viewsBottom : bottom);
    const std::array<BoundingBox2D, 1> rightObstacles{m_titleBlock};
    TemplateGrid right;
    std::size_t fitted = 0;
    if (rightArea.xmax > rightArea.xmin && rightArea.ymax > rightArea.ymin) {
        auto fits = [&](std::size_t count, TemplateGrid& grid) {
            grid = GridRowOf(std::span(sections).first(count));
            return grid.PlaceAvoiding(rightArea, rightObstacles);
        };
        // The longest run of cross-sections that fits there.
        std::size_t failing = sections.size() + 1;
        TemplateGrid trial;
        if (fits(sections.size(), trial)) {
            fitted = sections.size();
            right = trial;
        } else {
            failing = sections.size();
        }
        while (failing - fitted > 1) {
            const std::size_t mid = fitted + (failing - fitted) / 2;
            if (fits(mid, trial)) {
                fitted = mid;
                right = trial;
            } else {
                failing = mid;
            }
        }
        PlaceGridItems(right, sections, fitted);
    }
    if (fitted == sections.size())
        return true;
    const std::span<C2DWidget* const> rest = std::span(sections).subspan(fitted);
    TemplateGrid lower = GridRowOf(rest);
    const std::array<BoundingBox2D, 2> lowerObstacles{fitted > 0 ? ExtentOf(right) : BoundingBox2D{}, m_titleBlock};
    if (!lower.PlaceAvoiding(Area(m_frame.xmin, m_frame.xmax, below, bottom), lowerObstacles))
        return false;
    PlaceGridItems(lower, rest, rest.size());
    return true;
}
