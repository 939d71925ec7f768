#pragma once
// Base of the arrangements that place the template drawings of one sheet
// page once its sheet parts are in place. The layout of the project chooses
// the arrangement; each sets the positions of the page's drawings (page
// coordinates: millimetres, x to the right, y downwards) and answers whether
// the page could be placed, so that the sheet can shrink its drawings and try
// again when it could not. Arrangements keep no state between pages.

#include "drawing/core/BoundingBox2D.h"
#include "drawing/sheet/TemplatePageEntry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class C2DWidget;
struct SPlanBand;
struct SPlanCounts;
struct TemplateGrid;
struct TemplateLayout;

class SheetArrangement {
public:
    // Template kinds the arrangements place.
    enum : int64_t {
        KIND_PRODUCT_CROSSSECTION = 6,
        KIND_PRODUCT_SIDE_VIEW = 7,
        KIND_TOOL_CROSSSECTION = 8,
        KIND_TOOL_CENTER_SECTION = 9,
        KIND_TOOL_FRONT_VIEW = 13,
    };

    SheetArrangement(TemplatePage page, const TemplateLayout& layout);
    SheetArrangement(const SheetArrangement&) = delete;
    SheetArrangement& operator=(const SheetArrangement&) = delete;
    virtual ~SheetArrangement() = default;

    // Places the page's drawings; false when the page does not fit.
    virtual bool Place() = 0;

    // Places the page with the arrangement of the layout: 0 to 2 by tool
    // segment, 3 to 6 in product rows, 7 and 8 as the calibration plan; a
    // layout above 8 places nothing (true).
    static bool ArrangePage(TemplatePage page, const TemplateLayout& layout, const SPlanCounts& counts);
    // The same, with the calibration plan's bands given (a page of a plan
    // that runs over several pages) instead of counted from the plan.
    static bool ArrangeBands(TemplatePage page, const TemplateLayout& layout, std::span<const SPlanBand> bands);
    // Whether the layout places the whole plan in bands (layouts 7 and 8).
    static bool IsCalibrationPlan(const TemplateLayout& layout);

protected:
    // The page's widgets of the kind, in page order.
    std::vector<C2DWidget*> WidgetsOfKind(int64_t kind) const;
    C2DWidget* FirstOfKind(int64_t kind) const;

    // The widget's box (margins included) in its own coordinates; a widget
    // that has nothing to show counts as a point at its own origin.
    static BoundingBox2D BoundsOf(const C2DWidget& widget);
    static double WidthOf(const C2DWidget* widget);
    static double HeightOf(const C2DWidget* widget);
    // Moves the widget's top-left corner to the point and asks for a new layout.
    static void PlaceAt(C2DWidget& widget, double x, double y);
    // The page box the widget takes with its top-left corner at the point.
    static BoundingBox2D BoxAt(const C2DWidget& widget, double x, double y);
    static bool Contains(const BoundingBox2D& outer, const BoundingBox2D& inner);
    // Whether the boxes share more than an edge; never with an empty box.
    static bool Overlaps(const BoundingBox2D& a, const BoundingBox2D& b);
    // A page box [xmin, xmax] x [ymin, ymax].
    static BoundingBox2D Area(double xmin, double xmax, double ymin, double ymax);

    // One row of cells, cell i holding widget i; origin at (0, 0, 0).
    static TemplateGrid GridRowOf(std::span<C2DWidget* const> widgets);
    // Widget i goes where the grid put its i-th drawing, for the first count widgets.
    static void PlaceGridItems(const TemplateGrid& grid, std::span<C2DWidget* const> widgets, std::size_t count);

    TemplatePage m_page;
    const TemplateLayout& m_layout;
    BoundingBox2D m_frame;      // F
    BoundingBox2D m_titleBlock; // T, empty when hidden
};
