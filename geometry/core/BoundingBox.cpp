/*
 * Builds axis-aligned boxes and rectangles by growing an inverted empty value point by point, and
 * carries them through a transform by their corners. The transforms collect the moved corners in a
 * fresh empty value and assign it only at the end, because the old limits are still being read
 * until then.
 */
#include "geometry/core/BoundingBox.h"

#include "geometry/core/CTransform.h"

#include <algorithm>

BoundingBox BoundingBox::FromTwoPoints(const CVertex& a, const CVertex& b)
{
    return BoundingBox(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y),
                       std::min(a.z, b.z), std::max(a.z, b.z));
}

BoundingBox BoundingBox::FromPoints(std::span<const CVertex> points)
{
    BoundingBox box;
    for (const CVertex& p : points)
        box.Grow(p);
    return box;
}

void BoundingBox::Grow(const CVertex& p)
{
    // With the stored limit as first argument, std::min and std::max keep it when the coordinate
    // is NaN; swapped, the NaN would get in.
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
    zmin = std::min(zmin, p.z);
    zmax = std::max(zmax, p.z);
}

void BoundingBox::Grow(const BoundingBox& o)
{
    // A box inverted on one axis only, say x from 5 to 2 with y from 0 to 9, would otherwise still
    // widen y.
    if (o.IsEmpty())
        return;
    xmin = std::min(xmin, o.xmin);
    xmax = std::max(xmax, o.xmax);
    ymin = std::min(ymin, o.ymin);
    ymax = std::max(ymax, o.ymax);
    zmin = std::min(zmin, o.zmin);
    zmax = std::max(zmax, o.zmax);
}

CVertex BoundingBox::Corner(int i) const
{
    return CVertex((i & 1) ? xmax : xmin, (i & 2) ? ymax : ymin, (i & 4) ? zmax : zmin);
}

std::array<CVertex, 2> BoundingBox::ExtentAlong(const CVektor& direction, double margin) const
{
    const CVektor d = Normalized(direction);
    double g = DBL_MAX;
    double f = -DBL_MAX;
    // For a box from 0 to 1 on each axis, direction (2, 0, 0) and margin 0.5, the projections run
    // from 0 to 1 and the ends are (-0.5, 0, 0) and (1.5, 0, 0).
    for (int i = 0; i < 8; ++i) {
        const double p = Dot(Corner(i), d);
        g = std::min(g, p);
        f = std::max(f, p);
    }
    return {(g - margin) * d, (f + margin) * d};
}

void BoundingBox::Transformed(const CTransform& t)
{
    // The corners of the empty box lie at +-DBL_MAX; transformed they would
    // give an infinite or NaN box instead of an empty one.
    if (IsEmpty()) {
        SetEmpty();
        return;
    }
    BoundingBox out;
    for (int i = 0; i < 8; ++i) {
        CVertex c = Corner(i);
        TransformPoint(c, t);
        out.Grow(c);
    }
    *this = out;
}

void BoundingRect::Grow(double x, double y)
{
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
}

void BoundingRect::Grow(const CVertex& p)
{
    Grow(p.x, p.y);
}

void BoundingRect::Transformed(const CTransform& t)
{
    if (IsEmpty()) {
        // Turns a rectangle inverted on one axis only into the standard empty value, so it
        // compares equal to other empty ones.
        SetEmpty();
        return;
    }
    const CVertex corners[4] = {CVertex(xmin, ymin, 0.0), CVertex(xmin, ymax, 0.0), CVertex(xmax, ymin, 0.0),
                                CVertex(xmax, ymax, 0.0)};
    BoundingRect out;
    for (CVertex c : corners) {
        TransformPoint(c, t);
        out.Grow(c);
    }
    *this = out;
}

BoundingRect ComputePointsBoundingRect(std::span<const CVertex> points)
{
    BoundingRect r;
    for (const CVertex& p : points)
        r.Grow(p);
    return r;
}
