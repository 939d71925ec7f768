#pragma once
// Axis-aligned boxes (3D) and rectangles (2D).
//
// The empty value has every minimum at +DBL_MAX and every maximum at
// -DBL_MAX, so growing it by one point gives that point's degenerate box
// without a special case. A box is empty when any minimum exceeds its
// maximum.

#include "geometry/core/CVertex.h"

#include <array>
#include <cfloat>
#include <span>

class CTransform;

struct BoundingBox {
    double xmin = DBL_MAX;
    double xmax = -DBL_MAX;
    double ymin = DBL_MAX;
    double ymax = -DBL_MAX;
    double zmin = DBL_MAX;
    double zmax = -DBL_MAX;

    BoundingBox() = default;
    BoundingBox(double x0, double x1, double y0, double y1, double z0, double z1)
        : xmin(x0), xmax(x1), ymin(y0), ymax(y1), zmin(z0), zmax(z1) {}

    static BoundingBox Empty() { return BoundingBox(); }
    // The box spanned by two points (per axis the smaller is the minimum).
    static BoundingBox FromTwoPoints(const CVertex& a, const CVertex& b);
    // The box of a point set; the empty box for no points.
    static BoundingBox FromPoints(std::span<const CVertex> points);

    bool IsEmpty() const { return xmin > xmax || ymin > ymax || zmin > zmax; }
    void SetEmpty() { *this = BoundingBox(); }

    // Componentwise minimum and maximum with the point.
    void Grow(const CVertex& p);
    // Union with another box; an empty box adds nothing.
    void Grow(const BoundingBox& other);

    CVertex Min() const { return CVertex(xmin, ymin, zmin); }
    CVertex Max() const { return CVertex(xmax, ymax, zmax); }
    // Corner i (bit 0 picks x max, bit 1 y max, bit 2 z max).
    CVertex Corner(int i) const;

    // The segment along the (normalised) direction through the origin that
    // covers the projections of the 8 corners, widened by the margin at both
    // ends: (g - margin) d and (f + margin) d.
    std::array<CVertex, 2> ExtentAlong(const CVektor& direction, double margin) const;

    // Replaced by the box of its 8 transformed corners.
    void Transformed(const CTransform& t);

    friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
};

struct BoundingRect {
    double xmin = DBL_MAX;
    double xmax = -DBL_MAX;
    double ymin = DBL_MAX;
    double ymax = -DBL_MAX;

    BoundingRect() = default;
    BoundingRect(double x0, double x1, double y0, double y1) : xmin(x0), xmax(x1), ymin(y0), ymax(y1) {}

    bool IsEmpty() const { return xmin > xmax || ymin > ymax; }
    void SetEmpty() { *this = BoundingRect(); }
    void Grow(const CVertex& p);
    void Grow(double x, double y);

    // Replaced by the XY box of its 4 corners (at z = 0) transformed.
    void Transformed(const CTransform& t);

    friend bool operator==(const BoundingRect&, const BoundingRect&) = default;
};

// XY extent of a point list; the empty rectangle for no points.
BoundingRect ComputePointsBoundingRect(std::span<const CVertex> points);
