#pragma once
// One cell of the template placement grid: the box its drawing needs, the
// part of its column and row it was given, and the drawing's own bounds.

#include "drawing/core/BoundingBox2D.h"

// An axis-aligned range pair; zero when nothing was given.
struct STemplateGridBox {
    double x0 = 0.0;
    double x1 = 0.0;
    double y0 = 0.0;
    double y1 = 0.0;
    bool operator==(const STemplateGridBox&) const = default;
};

struct TemplateGridCell {
    // A cell holding a drawing whose bounds (margins included) are given, in its own coordinates.
    static TemplateGridCell ForItem(const BoundingBox2D& bounds)
    {
        TemplateGridCell cell;
        cell.required = {bounds.xmin, bounds.xmax, bounds.ymin, bounds.ymax};
        cell.empty = false;
        cell.itemBounds = bounds;
        return cell;
    }

    STemplateGridBox required;
    STemplateGridBox assigned;
    bool empty = true;
    BoundingBox2D itemBounds;
};
