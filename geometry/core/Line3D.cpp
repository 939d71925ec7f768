/*
 * Works out planes, distances, intersections and axis frames from points, directions and normals,
 * keeping no state between calls. The 3D routines rest on dot and cross products, and several take
 * unit length of directions for granted without checking it. Before a division that could
 * degenerate, the denominator is tested, and a fixed fallback is answered instead of an error. The
 * 2D intersection works on coordinates directly and ignores z in its arithmetic.
 */
#include "geometry/core/Line3D.h"

#include <cmath>

CPlane PlaneThroughThreePoints(const CVertex& p1, const CVertex& p2, const CVertex& p3)
{
    CPlane plane;
    plane.point = p1;
    CVektor n = Cross(p2 - p1, p3 - p1);
    // The length is twice the triangle's area, so the limit is absolute: perpendicular legs of
    // 1e-6 give 1e-12 and count as collinear.
    if (n.Length() > 1e-10) {
        n.Normalize();
        plane.normal = n;
    }
    return plane;
}

CPlane PlaneOfTriangle(const CVertex& corner, const CVektor& unitNormal)
{
    CPlane plane;
    plane.point = corner;
    if (unitNormal.Length() > 1e-10)
        plane.normal = unitNormal;
    return plane;
}

double DistancePointToLine(const Line3D& line, const CVertex& p)
{
    // The cross product's length is the offset times the sine of its angle to the line: offset
    // (3,4,0) from the x axis gives 4.
    return Cross(p - line.point, line.dir).Length();
}

CVertex ClosestPointOfTwoLines(const Line3D& l1, const Line3D& l2, int selector)
{
    const CVektor& d1 = l1.dir;
    const CVektor& d2 = l2.dir;
    const double e = Dot(d1, d2);
    // Factored form of 1 - e * e, which loses fewer digits when the lines are nearly parallel.
    const double f = (1.0 - e) * (1.0 + e);
    double s = 0.0;
    double t = 1.0;
    if (f > 1e-12) {
        const CVektor w = l2.point - l1.point;
        s = Dot(w, d1 - e * d2) / f;
        t = Dot(w, e * d1 - d2) / f;
    }
    const CVertex q1 = l1.point + s * d1;
    const CVertex q2 = l2.point + t * d2;
    switch (selector) {
    case 1: return q1;
    case 2: return q2;
    // Parallel lines keep s = 0 and t = 1, so this answers l1's own point.
    case 0: return std::fabs(t) > std::fabs(s) ? q1 : q2;
    default: return LerpPoint(q1, q2, 0.5);
    }
}

CVertex IntersectLinePlane(const Line3D& line, const CPlane& plane)
{
    const double dn = Dot(line.dir, plane.normal);
    if (std::fabs(dn) > 1e-10)
        return line.point + (Dot(plane.point - line.point, plane.normal) / dn) * line.dir;
    return kOrigin;
}

Line3D IntersectTwoPlanes(const CPlane& p1, const CPlane& p2)
{
    const CVektor& n1 = p1.normal;
    const CVektor& n2 = p2.normal;
    const double B = Dot(n1, n2);
    const double C = 1.0 - B * B;
    Line3D line;
    if (C >= 1e-10) {
        const double E = Dot(n1, p1.point);
        const double D = Dot(n2, p2.point);
        const double F = (E - D * B) / C;
        const double G = (D - B * E) / C;
        // The point lies in the span of both normals, which makes it the line's nearest to the
        // origin. Planes z = 2 and x = 3 give (3,0,2).
        line.point = F * n1 + G * n2;
        line.dir = Normalized(Cross(n1, n2));
    }
    return line;
}

namespace {

// Parameter of p projected on the segment a-b (0 at a, 1 at b).
double SegmentParam(const CVertex& p, const CVertex& a, const CVertex& b)
{
    const CVektor d = b - a;
    return Dot(p - a, d) / d.SquaredLength();
}

}  // namespace

CVertex IntersectLines2D(const CVertex& p1, const CVertex& p2, const CVertex& p3, const CVertex& p4)
{
    const bool secondVertical = p4.x - p3.x == 0.0;
    const bool secondHorizontal = p4.y - p3.y == 0.0;
    if (p2.x - p1.x == 0.0) {
        // Already exact for a horizontal second line; two vertical lines also keep it.
        double y = p3.y;
        if (!secondVertical && !secondHorizontal) {
            const double t = (p1.x - p3.x) / (p4.x - p3.x);
            y = p3.y * (1.0 - t) + p4.y * t;
        }
        return CVertex(p1.x, y, 0.0);
    }
    if (p2.y - p1.y == 0.0) {
        double x = p3.x;
        if (!secondVertical && !secondHorizontal) {
            const double t = (p1.y - p3.y) / (p4.y - p3.y);
            x = p3.x * (1.0 - t) + p4.x * t;
        }
        return CVertex(x, p1.y, 0.0);
    }
    if (secondVertical) {
        const double s = (p3.x - p1.x) / (p2.x - p1.x);
        return CVertex(p3.x, p1.y * (1.0 - s) + p2.y * s, 0.0);
    }
    if (secondHorizontal) {
        const double s = (p3.y - p1.y) / (p2.y - p1.y);
        return CVertex(p1.x * (1.0 - s) + p2.x * s, p3.y, 0.0);
    }
    // w and A weigh p3 and p4 by the other's signed offset from line p1-p2; their sum is zero for
    // parallel lines. With (0,0)-(2,2) and (0,3)-(1,0), w = 2 and A = 6 give (0.75,0.75).
    const double w = (p1.y - p4.y) * (p2.x - p1.x) - (p1.x - p4.x) * (p2.y - p1.y);
    const double A = (p3.y - p1.y) * (p2.x - p1.x) - (p2.y - p1.y) * (p3.x - p1.x);
    if (w + A != 0.0)
        return CVertex((w * p3.x + A * p4.x) / (w + A), (w * p3.y + A * p4.y) / (w + A), 0.0);

    // Parallel oblique lines: answer an end point that lies on the other
    // segment, else one beyond its end.
    const CVertex* pts[4] = {&p1, &p2, &p3, &p4};
    const double params[4] = {SegmentParam(p1, p3, p4), SegmentParam(p2, p3, p4),
                              SegmentParam(p3, p1, p2), SegmentParam(p4, p1, p2)};
    for (int i = 0; i < 4; ++i)
        if (params[i] >= 0.0 && params[i] <= 1.0)
            return *pts[i];
    for (int i = 0; i < 4; ++i)
        if (params[i] > 1.0)
            return *pts[i];
    return kOrigin;
}

Frame3D BuildFrameFromAxis(const Line3D& axis, const CVektor& xHint)
{
    const CVektor z = axis.dir;
    CVektor x;
    bool haveX = false;
    if (xHint.SquaredLength() > 0.0) {
        const CVektor h = xHint + (-Dot(xHint, z)) * z;
        // Squared length, so a remainder of up to 0.001 counts as parallel.
        if (h.SquaredLength() > 1e-6) {
            x = h;
            haveX = true;
        }
    }
    if (!haveX)
        x = PerpendicularVector(z);
    x.Normalize();
    // Must precede the cross product below, so that y follows the flip and the frame stays
    // right-handed.
    if (x[DominantAxisCode(x) - 1] < 0.0)
        x = -x;
    Frame3D frame;
    frame.x = x;
    frame.y = Cross(z, x);
    frame.z = z;
    return frame;
}
