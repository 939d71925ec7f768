/*
 * Computes construction points of lines and circles and tests chords against boxes.
 * ConstructionPoint chooses a routine by the kind of its second entity, partly through
 * SnapPointToGeo and ClosestPointToLine, which choose again by the first. The crossing routines
 * test distances first: with a real crossing they pick a root by the signs of radius and side,
 * otherwise they return a touching or nearest point. Both chord tests share one clipper, run over
 * three axes or two.
 */
#include "geometry/core/ConstructionPoints.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/Bezsolve.h"

#include <cmath>

namespace {

inline double SignOf(double v) { return v < 0.0 ? -1.0 : 1.0; }

// The line of a line entity: its start point along its normalised start
// tangent.
Line3D EntityLine(const CGeo& e)
{
    return Line3D(e.GetStartPoint(), e.GetStartTangent());
}

// The circle point nearest to a line that misses or touches it.
CVertex NearestCirclePointToLine(const CVertex& C, double R, const Line3D& line, double dist)
{
    // Callers come here only with dist >= R, so a zero distance means a zero radius and the centre
    // is the answer; it also keeps R / dist from dividing by zero.
    if (!(dist > 0.0))
        return C;
    const CVertex F = line.point + line.dir * Dot(C - line.point, line.dir);
    // F is the foot of the centre on the line. With R = 2 and dist = 5 the result lies 2/5 of the
    // way from C to F.
    return C + (F - C) * (R / dist);
}

} // namespace

CVertex ProjectPointOntoEdgeLine(const CGeo* line, const CVertex& P)
{
    if (!line)
        return CVertex();
    const CVertex S = line->GetStartPoint();
    const CVektor t = line->GetStartTangent();
    const double tt = t.SquaredLength();
    // The division by tt below makes any tangent length acceptable; a zero tangent gives no
    // direction, so the start point stands in.
    if (!(tt > 0.0))
        return S;
    return S + t * (Dot(P - S, t) / tt);
}

namespace {

CVertex TangentPoint(const CVertex& P, const CGeo* circle, double otherSide)
{
    if (!circle)
        return CVertex();
    const CVertex C = circle->GetCenter();
    const double r = circle->GetRadius();
    const double R = std::fabs(r);
    const double dx = P.x - C.x, dy = P.y - C.y;
    const double h = dx * dx + dy * dy;
    if (h > r * r) {
        // k scales the vector from the centre to P down to the foot of the touching chord, and o
        // adds the sideways part. For a centre at the origin, r = 3 and P = (5, 0), k = 0.36 and o
        // = 0.48, which gives (1.8, 2.4) at distance 3 from the centre; the opposite tangent gives
        // (1.8, -2.4). A negative radius swaps the two.
        const double k = r * r / h;
        const double o = otherSide * SignOf(r) * std::sqrt(h / (r * r) - 1.0) * k;
        return CVertex(C.x + k * dx - o * dy, C.y + k * dy + o * dx, C.z + k * (P.z - C.z));
    }
    if (!(h > 0.0))
        return CVertex(C.x + R, C.y, C.z);
    // Inside or on the circle no k exists that yields a tangent, so P is pushed outward along its
    // radius. The z offset is scaled by the same factor, although h measures only XY.
    const double g = R / std::sqrt(h);
    return CVertex(C.x + g * dx, C.y + g * dy, C.z + g * (P.z - C.z));
}

} // namespace

CVertex TangentPointOnCircle(const CVertex& P, const CGeo* circle)
{
    return TangentPoint(P, circle, 1.0);
}

CVertex TangentPointOnCircleOpposite(const CVertex& P, const CGeo* circle)
{
    return TangentPoint(P, circle, -1.0);
}

CVertex PointOnCircleAtAngle(const CGeo* circle, double a)
{
    if (!circle)
        return CVertex();
    const CVertex C = circle->GetCenter();
    const double r = circle->GetRadius();
    double c = std::cos(a), s = std::sin(a);
    // Rounding leaves about 6e-17 for the cosine of a quarter turn. Clearing such residues makes
    // the point share the exact x or y of the centre at multiples of 90 degrees.
    if (std::fabs(c) < 1e-12)
        c = 0.0;
    if (std::fabs(s) < 1e-12)
        s = 0.0;
    return CVertex(C.x + r * s, C.y - r * c, C.z);
}

CVertex IntersectLineCircle(const Line3D& line, const CGeo* circle, double side)
{
    if (!circle)
        return CVertex();
    const CVertex C = circle->GetCenter();
    const double r = circle->GetRadius();
    const double R = std::fabs(r);
    const CVektor CP = C - line.point;
    const double dist = Cross(CP, line.dir).Length();
    if (dist >= R)
        return NearestCirclePointToLine(C, R, line, dist);
    const CVektor PC = line.point - C;
    const double b = 2.0 * Dot(line.dir, PC);
    const double c = PC.SquaredLength() - r * r;
    // The leading coefficient 1 holds only for a unit line direction. For r = 5 around the origin
    // and the line y = 3 along +x from (0, 3), b = 0 and c = -16, so the roots are 4 and -4. A
    // side of 0 takes the minus root.
    const double t = r * side > 0.0 ? QuadraticRootPlus(1.0, b, c) : QuadraticRootMinus(1.0, b, c);
    return line.point + line.dir * t;
}

CVertex IntersectCircleLine(const CGeo* circle, const Line3D& line, double side)
{
    if (!circle)
        return CVertex();
    const CVertex C = circle->GetCenter();
    const double r = circle->GetRadius();
    const double R = std::fabs(r);
    const CVertex& P = line.point;
    const CVektor& u = line.dir;
    const double dist = Cross(C - P, u).Length();
    if (dist >= R)
        return NearestCirclePointToLine(C, R, line, dist);
    // -A is the line parameter of the point nearest to the centre, and q below is half the chord.
    // With r = 5 around the origin, P = (0, 3) and u = +x, A = 0, e = -3 and q = 4, so a positive
    // r * side gives (-4, 3), the opposite choice to IntersectLineCircle.
    const double A = Dot(u, P - C);
    const double e = u.y * (P.x - C.x) - u.x * (P.y - C.y);
    // The XY discriminant can dip below 0 where the 3D distance test passed
    // for a line that is not parallel to the XY plane.
    const double q = std::sqrt(std::fmax(0.0, r * r - e * e));
    return r * side > 0.0 ? P - u * (A + q) : P - u * (A - q);
}

CVertex IntersectCircles(const CGeo* circle1, const CGeo* circle2, double side)
{
    if (!circle1 || !circle2)
        return CVertex();
    const CVertex C1 = circle1->GetCenter(), C2 = circle2->GetCenter();
    const double r1 = circle1->GetRadius(), r2 = circle2->GetRadius();
    const double R1 = std::fabs(r1), R2 = std::fabs(r2);
    const CVektor d = C2 - C1;
    const double D2 = d.SquaredLength();
    // Positive exactly when the centre distance lies strictly between |R1 - R2| and R1 + R2. Equal
    // centres cannot make it positive, so the divisions by D2 below never meet zero.
    const double l = (D2 - (R1 - R2) * (R1 - R2)) * ((R1 + R2) * (R1 + R2) - D2);
    if (l > 0.0) {
        // k is the fraction of the way from C1 to C2 where the common chord crosses, and o times
        // the centre distance is half that chord. Two circles of radius 5 with centres 6 apart
        // along x give l = 2304, k = 0.5 and o = 2/3, so the crossings are at (3, 4) and (3, -4)
        // from C1.
        const double k = (R1 * R1 - R2 * R2) / (2.0 * D2) + 0.5;
        const double o = std::sqrt(l) / (2.0 * D2);
        const CVertex F = C1 + d * k;
        if (r1 * r2 * side < 0.0)
            return CVertex(F.x + o * d.y, F.y - o * d.x, F.z);
        return CVertex(F.x - o * d.y, F.y + o * d.x, F.z);
    }
    if (D2 < R1 * 1e-6) {
        const CVertex mid = LerpPoint(circle1->GetStartPoint(), circle1->GetEndPoint(), 0.5);
        return C1 + Normalized(mid - C1) * R1;
    }
    double D = std::sqrt(D2);
    // With R1 = 0 the concentric test above cannot succeed, so equal centres may arrive here; d is
    // then zero and a divisor of 1 yields the centre.
    if (D < 1e-20)
        D = 1.0;
    // The answer lies on the larger circle, or on circle 2 for equal radii. This also gives the
    // inner touching point when one circle lies within the other.
    if (R1 > R2)
        return C1 + d * (R1 / D);
    return C2 - d * (R2 / D);
}

CVertex SnapPointToGeo(const CGeo* entity, const CVertex& P)
{
    if (!entity)
        return CVertex();
    if (entity->IsVertex())
        return LerpPoint(entity->GetStartPoint(), P, 0.5);
    if (entity->IsEdge())
        return ProjectPointOntoEdgeLine(entity, P);
    if (entity->IsCircle())
        return TangentPointOnCircleOpposite(P, entity);
    return CVertex();
}

CVertex ClosestPointToLine(const CGeo* entity, const Line3D& line)
{
    if (!entity)
        return CVertex();
    if (entity->IsVertex()) {
        const CVertex V = entity->GetStartPoint();
        // The result is the foot on the line, not the vertex itself, and needs a unit direction.
        return line.point + line.dir * Dot(V - line.point, line.dir);
    }
    if (entity->IsEdge())
        return ClosestPointOfTwoLines(EntityLine(*entity), line, 0);
    if (entity->IsCircle())
        return IntersectCircleLine(entity, line, 0.0);
    return CVertex();
}

CVertex ConstructionPoint(const CGeo* entity1, const CGeo* entity2, double side)
{
    if (!entity1 || !entity2)
        return CVertex();
    if (entity2->IsVertex())
        return SnapPointToGeo(entity1, entity2->GetStartPoint());
    if (entity2->IsEdge()) {
        const Line3D line = EntityLine(*entity2);
        // A circle is handled here because ClosestPointToLine would pass a side of 0 and lose the
        // caller's choice.
        if (entity1->IsCircle())
            return IntersectCircleLine(entity1, line, side);
        return ClosestPointToLine(entity1, line);
    }
    if (entity2->IsCircle()) {
        // Swapping the arguments matters: a vertex followed by a circle gives this tangent point,
        // a circle followed by a vertex gives the opposite one through SnapPointToGeo.
        if (entity1->IsVertex())
            return TangentPointOnCircle(entity1->GetStartPoint(), entity2);
        if (entity1->IsEdge())
            return IntersectLineCircle(EntityLine(*entity1), entity2, side);
        if (entity1->IsCircle())
            return IntersectCircles(entity1, entity2, side);
    }
    return CVertex();
}

namespace {

// Cohen-Sutherland over the first `dims` axes: bits 2i (below the minimum)
// and 2i + 1 (above the maximum) of axis i.
bool ClipChord(CVertex p1, CVertex p2, const double* lo, const double* hi, int dims)
{
    auto outcode = [&](const CVertex& p) {
        unsigned code = 0;
        for (int i = 0; i < dims; ++i) {
            if (p[i] < lo[i])
                code |= 1u << (2 * i);
            if (p[i] > hi[i])
                code |= 1u << (2 * i + 1);
        }
        return code;
    };
    unsigned c1 = outcode(p1), c2 = outcode(p2);
    // Every round clears at least one bit of one end for good; the bound
    // only guards against non-finite input.
    for (int round = 0; round < 4 * dims + 2; ++round) {
        if ((c1 | c2) == 0)
            return true;
        if (c1 & c2)
            return false;
        const bool first = c1 != 0;
        const unsigned code = first ? c1 : c2;
        int bit = 0;
        while (!(code & (1u << bit)))
            ++bit;
        const int axis = bit / 2;
        const double bound = (bit & 1) ? hi[axis] : lo[axis];
        // The two ends never share an outside bit here, so they differ on this axis and the
        // divisor is not zero. Bit 3, for example, means axis 1 above its maximum.
        const double t = (p1[axis] - bound) / (p1[axis] - p2[axis]);
        CVertex q = LerpPoint(p1, p2, t);
        // Setting the bound exactly keeps rounding in the interpolation from leaving the same bit
        // set.
        q[axis] = bound;
        if (first) {
            p1 = q;
            c1 = outcode(p1);
        } else {
            p2 = q;
            c2 = outcode(p2);
        }
    }
    return (c1 | c2) == 0;
}

} // namespace

bool IntersectsChord(const BoundingBox& box, const CGeo* entity)
{
    if (!entity)
        return false;
    const double lo[3] = {box.xmin, box.ymin, box.zmin};
    const double hi[3] = {box.xmax, box.ymax, box.zmax};
    return ClipChord(entity->GetStartPoint(), entity->GetEndPoint(), lo, hi, 3);
}

bool IntersectsChord(const BoundingRect& rect, const CGeo* entity)
{
    if (!entity)
        return false;
    const double lo[2] = {rect.xmin, rect.ymin};
    const double hi[2] = {rect.xmax, rect.ymax};
    return ClipChord(entity->GetStartPoint(), entity->GetEndPoint(), lo, hi, 2);
}
