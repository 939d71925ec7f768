/*
 * Picks the arrangement that places a page and supplies the geometry that arrangements share.
 * Widgets of one kind are collected from the page, turned into a one-row grid, and moved to the
 * positions the grid worked out. Only the order in the widget list ties a widget to its drawing in
 * the grid, so the same list must be used for building the grid and for reading it back.
 */
#include "drawing/sheet/SheetArrangement.h"

#include "drawing/layout/TemplateLayout.h"
#include "drawing/sheet/CalibrationPlanArrangement.h"
#include "drawing/sheet/ProductRowsArrangement.h"
#include "drawing/sheet/SPlanCounts.h"
#include "drawing/sheet/TemplateGrid.h"
#include "drawing/sheet/ToolSegmentArrangement.h"
#include "drawing/widgets/C2DWidget.h"

#include <algorithm>

SheetArrangement::SheetArrangement(TemplatePage page, const TemplateLayout& layout)
    : m_page(page), m_layout(layout), m_frame(layout.GetFrameExtents()), m_titleBlock(layout.GetTitleBlockExtents())
{
}

bool SheetArrangement::ArrangePage(TemplatePage page, const TemplateLayout& layout, const SPlanCounts& counts)
{
    // A page without widgets counts as placed; false would ask the caller to shrink drawings that
    // do not exist.
    if (std::none_of(page.begin(), page.end(), [](const TemplatePageEntry& e) { return e.widget != nullptr; }))
        return true;
    // The tests are rising upper bounds and must stay in this order: layout 4 fails this one and
    // is caught by the next, but would also pass the calibration-plan test.
    if (layout.layout <= LAYOUT_TOOLSEGMENT_PRODUCT)
        return ToolSegmentArrangement(page, layout).Place();
    if (layout.layout <= LAYOUT_ROLLER_PRODUCTS_COLD)
        return ProductRowsArrangement(page, layout).Place();
    if (layout.layout <= LAYOUT_CALIBRATION_PLAN_COLD)
        return CalibrationPlanArrangement(page, layout, counts).Place();
    return true;
}

bool SheetArrangement::ArrangeBands(TemplatePage page, const TemplateLayout& layout, std::span<const SPlanBand> bands)
{
    // Zero counts are enough here, because ArrangePage hands them on for calibration-plan layouts
    // only.
    if (!IsCalibrationPlan(layout))
        return ArrangePage(page, layout, SPlanCounts{});
    return CalibrationPlanArrangement(page, layout, bands).Place();
}

bool SheetArrangement::IsCalibrationPlan(const TemplateLayout& layout)
{
    return layout.layout == LAYOUT_CALIBRATION_PLAN_WARM || layout.layout == LAYOUT_CALIBRATION_PLAN_COLD;
}

std::vector<C2DWidget*> SheetArrangement::WidgetsOfKind(int64_t kind) const
{
    std::vector<C2DWidget*> widgets;
    for (const TemplatePageEntry& entry : m_page)
        if (entry.widget && entry.kind == kind)
            widgets.push_back(entry.widget);
    return widgets;
}

C2DWidget* SheetArrangement::FirstOfKind(int64_t kind) const
{
    // The result may be null; WidthOf and HeightOf take that as size 0, so it can be passed to
    // them unchecked.
    for (const TemplatePageEntry& entry : m_page)
        if (entry.widget && entry.kind == kind)
            return entry.widget;
    return nullptr;
}

BoundingBox2D SheetArrangement::BoundsOf(const C2DWidget& widget)
{
    // An empty box would put +-DBL_MAX into every sum of the grid.
    const BoundingBox2D bounds = widget.GetBounds();
    return bounds.IsEmpty() ? BoundingBox2D{0.0, 0.0, 0.0, 0.0} : bounds;
}

double SheetArrangement::WidthOf(const C2DWidget* widget)
{
    if (!widget)
        return 0.0;
    const BoundingBox2D b = BoundsOf(*widget);
    return b.xmax - b.xmin;
}

double SheetArrangement::HeightOf(const C2DWidget* widget)
{
    if (!widget)
        return 0.0;
    const BoundingBox2D b = BoundsOf(*widget);
    return b.ymax - b.ymin;
}

void SheetArrangement::PlaceAt(C2DWidget& widget, double x, double y)
{
    widget.m_position = CVertex(x, y, 0.0);
    widget.m_laidOut = false;
}

BoundingBox2D SheetArrangement::BoxAt(const C2DWidget& widget, double x, double y)
{
    return Area(x, x + WidthOf(&widget), y, y + HeightOf(&widget));
}

bool SheetArrangement::Contains(const BoundingBox2D& outer, const BoundingBox2D& inner)
{
    // Equal edges count as inside, so a drawing exactly as wide as the frame still fits. An empty
    // outer box contains nothing.
    return !outer.IsEmpty() && inner.xmin >= outer.xmin && inner.xmax <= outer.xmax && inner.ymin >= outer.ymin &&
           inner.ymax <= outer.ymax;
}

bool SheetArrangement::Overlaps(const BoundingBox2D& a, const BoundingBox2D& b)
{
    // The comparisons are strict: x ranges 0..10 and 10..20 meet at 10 but do not overlap, so
    // drawings may stand edge to edge.
    return !a.IsEmpty() && !b.IsEmpty() && a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

BoundingBox2D SheetArrangement::Area(double xmin, double xmax, double ymin, double ymax)
{
    BoundingBox2D box;
    box.xmin = xmin;
    box.xmax = xmax;
    box.ymin = ymin;
    box.ymax = ymax;
    return box;
}

TemplateGrid SheetArrangement::GridRowOf(std::span<C2DWidget* const> widgets)
{
    TemplateGrid grid;
    grid.Resize(static_cast<int>(widgets.size()), 1);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        TemplateGridCell cell = TemplateGridCell::ForItem(BoundsOf(*widgets[i]));
        // ForItem leaves the assigned box at zero, and cell positions are sums of assigned sizes;
        // without this the drawings would pile up until a fit sets the boxes.
        cell.assigned = cell.required;
        grid.SetCell(static_cast<int>(i), cell);
    }
    return grid;
}

void SheetArrangement::PlaceGridItems(const TemplateGrid& grid, std::span<C2DWidget* const> widgets, std::size_t count)
{
    count = std::min(count, widgets.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Looked up by rank among the occupied cells, not by cell number: if cell 1 was freed for
        // an obstacle, widget 1 stands in cell 2.
        const auto [c, r] = grid.CellOfItem(static_cast<int>(i));
        const CVertex p = grid.ItemPosition(c, r);
        PlaceAt(*widgets[i], p.x, p.y);
    }
}
