#pragma once

#include <algorithm>
#include <cfloat>

// Axis-aligned box of the 2D drawings: template bounds, frame and title-block
// boxes, text and dimension boxes, obstacles of the sheet layout. The empty
// box is inverted (min at +DBL_MAX, max at -DBL_MAX) so that adding the first
// point or box makes it exactly that point or box.
struct BoundingBox2D
{
    double xmin = DBL_MAX;
    double xmax = -DBL_MAX;
    double ymin = DBL_MAX;
    double ymax = -DBL_MAX;

    bool IsEmpty() const { return xmin > xmax || ymin > ymax; }
    double Width() const { return IsEmpty() ? 0.0 : xmax - xmin; }
    double Height() const { return IsEmpty() ? 0.0 : ymax - ymin; }

    void Add(double x, double y)
    {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }

    void Add(const BoundingBox2D& other)
    {
        if (other.IsEmpty())
            return;
        Add(other.xmin, other.ymin);
        Add(other.xmax, other.ymax);
    }

    bool Overlaps(const BoundingBox2D& other) const
    {
        return !IsEmpty() && !other.IsEmpty() && xmin <= other.xmax && other.xmin <= xmax &&
               ymin <= other.ymax && other.ymin <= ymax;
    }

    bool operator==(const BoundingBox2D&) const = default;
};
