#include "drawing/sheet/ToolSegmentArrangement.h"

#include "drawing/layout/TemplateLayout.h"
#include "drawing/sheet/TemplateGrid.h"
#include "drawing/widgets/C2DWidget.h"

#include <algorithm>

bool ToolSegmentArrangement::Place()
{
    // The frame box is kept with y upwards from the paper's bottom; the page runs downwards.
    const double top = std::max(m_layout.PaperExtentY(), 0.0) - m_frame.ymax;
    const double bottom = top + (m_frame.ymax - m_frame.ymin);

    C2DWidget* centerSection = FirstOfKind(KIND_TOOL_CENTER_SECTION);
    C2DWidget* frontView = FirstOfKind(KIND_TOOL_FRONT_VIEW);
    C2DWidget* sideView = FirstOfKind(KIND_PRODUCT_SIDE_VIEW);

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

    if (centerSection) {
        const auto [c, r] = views.CellOfItem(0);
        const CVertex p = views.ItemPosition(c, r);
        PlaceAt(*centerSection, p.x, p.y);
        const BoundingBox2D placed = views.PlacedBox(c, r);
        if (placed.xmax > m_frame.xmax || placed.ymax > bottom)
            return false;
    }
    if (frontView) {
        const auto [c, r] = views.CellOfItem(nextCell - 1);
        const CVertex p = views.ItemPosition(c, r);
        PlaceAt(*frontView, p.x, p.y);
        const BoundingBox2D both = views.Extent(views.columns - 1, views.Rows() - 1);
        if (both.xmax > m_frame.xmax || both.ymax > bottom)
            return false;
    }

    double below = top;
    if (sideView) {
        // Views aligned on their origins may reach lower than the taller of them.
        double viewsBottom = top + std::max(HeightOf(centerSection), HeightOf(frontView));
        if (nextCell > 0)
            viewsBottom = std::max(viewsBottom, views.Extent(views.columns - 1, views.Rows() - 1).ymax);
        PlaceAt(*sideView, m_frame.xmin, viewsBottom);
        if (m_frame.xmin + WidthOf(sideView) > m_frame.xmax)
            return false;
        below = viewsBottom + HeightOf(sideView);
        if (below > bottom)
            return false;
    }

    const std::vector<C2DWidget*> sections = WidgetsOfKind(KIND_TOOL_CROSSSECTION);
    if (sections.empty())
        return true;
    TemplateGrid right = GridRowOf(sections);
    const double rightOfViews = m_frame.xmin + WidthOf(centerSection) + WidthOf(frontView);
    const int fitted = std::max(right.FitToArea(Area(rightOfViews, m_frame.xmax, top, bottom)), 0);
    PlaceGridItems(right, sections, static_cast<std::size_t>(fitted));
    if (static_cast<std::size_t>(fitted) < sections.size()) {
        // The rest continues below the side view and may run past the frame's bottom.
        const std::span<C2DWidget* const> rest = std::span(sections).subspan(static_cast<std::size_t>(fitted));
        TemplateGrid lower = GridRowOf(rest);
        lower.FitToArea(Area(m_frame.xmin, m_frame.xmax, below, bottom));
        PlaceGridItems(lower, rest, rest.size());
    }
    return true;
}
