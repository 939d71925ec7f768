#include "drawing/sheet/ProductRowsArrangement.h"

#include "drawing/sheet/TemplateGrid.h"
#include "drawing/widgets/C2DWidget.h"

#include <array>

bool ProductRowsArrangement::Place()
{
    BoundingBox2D area = m_frame;
    BoundingBox2D sideViewBox; // empty without a side view: no obstacle
    // The side view at the top; the pieces of one too long for a page one
    // below the other, clear of the title block.
    double y = m_frame.ymin;
    for (C2DWidget* sideView : WidgetsOfKind(KIND_PRODUCT_SIDE_VIEW)) {
        PlaceAt(*sideView, m_frame.xmin, y);
        const BoundingBox2D box = BoxAt(*sideView, m_frame.xmin, y);
        if (!Contains(m_frame, box) || (!sideViewBox.IsEmpty() && Overlaps(box, m_titleBlock)))
            return false;
        sideViewBox.Add(box);
        y = box.ymax;
        area.ymin = y;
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
