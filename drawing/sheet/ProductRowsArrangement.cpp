#include "drawing/sheet/ProductRowsArrangement.h"

#include "drawing/sheet/TemplateGrid.h"
#include "drawing/widgets/C2DWidget.h"

#include <array>

bool ProductRowsArrangement::Place()
{
    BoundingBox2D area = m_frame;
    BoundingBox2D sideViewBox; // empty without a side view: no obstacle
    if (C2DWidget* sideView = FirstOfKind(KIND_PRODUCT_SIDE_VIEW)) {
        PlaceAt(*sideView, m_frame.xmin, m_frame.ymin);
        sideViewBox = BoxAt(*sideView, m_frame.xmin, m_frame.ymin);
        if (!Contains(m_frame, sideViewBox))
            return false;
        area.ymin = sideViewBox.ymax;
    }

    const std::vector<C2DWidget*> sections = WidgetsOfKind(KIND_PRODUCT_CROSSSECTION);
    if (sections.empty())
        return true;

    TemplateGrid grid = GridRowOf(sections);
    const std::array<BoundingBox2D, 1> titleBlockOnly{m_titleBlock};
    if (!grid.PlaceAvoiding(area, titleBlockOnly)) {
        // Below the side view they collide with the title block: use the
        // whole frame and flow around both. The row starts afresh, since the
        // failed try may have freed cells that a reflow would carry along.
        grid = GridRowOf(sections);
        const std::array<BoundingBox2D, 2> both{sideViewBox, m_titleBlock};
        if (!grid.PlaceAvoiding(m_frame, both))
            return false;
    }
    PlaceGridItems(grid, sections, sections.size());
    return true;
}
