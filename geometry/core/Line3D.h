#pragma once
// Infinite lines, planes and coordinate frames with their intersections.
//
// Line3D and CPlane share one layout (a point and a direction), and a plane
// is passed wherever a line is expected as its normal line. Every routine
// has a stated fallback for degenerate input (parallel lines, a line in a
// plane, parallel planes) and never fails.

#include "geometry/core/CVertex.h"

class CTransform;
class CTripel;
struct CPlane;

struct Line3D {
    CVertex point;
    CVektor dir;  // unit length for every operation below

    Line3D() = default;
    // The direction is normalised (left as it is below 1e-20).
    Line3D(const CVertex& p, const CVektor& d) : point(p), dir(Normalized(d)) {}
    // A plane's normal line: point and normal taken over unchanged.
    Line3D(const CPlane& plane);  // NOLINT: planes stand in for lines
};

struct CPlane {
    CVertex point;
    CVektor normal;

    CPlane() = default;
    // Taken over as given; callers pass unit normals.
    CPlane(const CVertex& p, const CVektor& n) : point(p), normal(n) {}

    // The point as a point and the normal as a vector; the normal is not
    // normalised again.
    void Transform(const CTransform& t);
};

inline Line3D::Line3D(const CPlane& plane)
{
    point = plane.point;
    dir = plane.normal;
}

// Three axes of a right-handed frame, in the order x, y, z.
struct Frame3D {
    CVektor x;
    CVektor y;
    CVektor z;
};

// Plane through p1 with the normalised (p2 - p1) x (p3 - p1) as normal; the
// zero normal when the points are collinear (cross product not above 1e-10).
CPlane PlaneThroughThreePoints(const CVertex& p1, const CVertex& p2, const CVertex& p3);

// Plane of a mesh triangle: a corner and the triangle's unit normal. The
// overload for a CTripel is defined by the mesh code, which knows the
// triangle's owner; both keep the zero normal when the normal is not longer
// than 1e-10.
CPlane PlaneOfTriangle(const CVertex& corner, const CVektor& unitNormal);
CPlane PlaneOfTriangle(const CTripel& triangle);

// Distance of a point from a line with unit direction.
double DistancePointToLine(const Line3D& line, const CVertex& p);

// Closest points of two lines: selector 1 the point on the first line, 2 the
// point on the second, 0 the point on the first when |t| > |s| else the one
// on the second, any other selector their midpoint. Parallel lines use s = 0
// and t = 1.
CVertex ClosestPointOfTwoLines(const Line3D& l1, const Line3D& l2, int selector);

// Intersection of a line with a plane; the origin when the line is parallel
// to the plane (|d . n| not above 1e-10).
CVertex IntersectLinePlane(const Line3D& line, const CPlane& plane);

// Line of intersection of two planes with unit normals; parallel planes give
// the origin and the zero direction.
Line3D IntersectTwoPlanes(const CPlane& p1, const CPlane& p2);

// Intersection of the XY lines p1-p2 and p3-p4 with exact handling of
// vertical and horizontal lines. z is 0 except for collinear oblique lines,
// where one of the four points is returned as it is.
CVertex IntersectLines2D(const CVertex& p1, const CVertex& p2, const CVertex& p3, const CVertex& p4);

// Right-handed frame whose z axis is the line's direction (not normalised
// here) and whose x axis is the hint made perpendicular, or a perpendicular
// of z when the hint is zero or parallel; x points along its dominant axis.
Frame3D BuildFrameFromAxis(const Line3D& axis, const CVektor& xHint);
