// Arcs from geometric constraints: tangent arcs and fillets between points,
// lines and circles.
//
// Every construction works in XY; z values follow the given points and
// lines through the vector formulas. Signed radii: positive runs
// counter-clockwise from start to end (seen from +z), negative clockwise;
// a fillet's sign chooses which of the possible solutions is built.

#include "geometry/curves/CCircle.h"

#include "geometry/core/Line3D.h"
#include "geometry/curves/CRoundedPolygon.h"
#include "geometry/core/ConstructionPoints.h"

#include <cmath>

namespace {


// Zero counts as positive, so a product with this sign never vanishes.
double SignOf(double v) { return v < 0.0 ? -1.0 : 1.0; }

// A quarter turn counter-clockwise in XY. The z part is dropped, and the length is that of v in
// XY.
CVektor Left(const CVektor& v) { return CVektor(-v.y, v.x, 0.0); }

// The circle data of any entity answering GetCenter and the signed
// GetRadius, as a temporary circle for the intersection helpers.
CCircle CircleOf(const CGeo& k)
{
    // Fields are written directly so that nothing is snapped. The radius keeps its sign, which the
    // fillets rely on, and the end points give Concentric its directions.
    CCircle c;
    c.center = k.GetCenter();
    c.radius = k.GetRadius();
    c.start = k.GetStartPoint();
    c.end = k.GetEndPoint();
    return c;
}

// A vertex's point. Its start point is its point; the vertex entity does not
// answer GetCenter with it.
CVertex VertexPoint(const CGeo& v) { return v.GetStartPoint(); }

Line3D LineOf(const CGeo& g) { return Line3D(g.GetStartPoint(), g.GetStartTangent()); }

// The line parallel to L at distance |rho|, on L's left for rho > 0.
Line3D Offset(const Line3D& l, double rho)
{
    Line3D o;
    // A counter-clockwise arc touching a line in its direction has its centre on the left, a
    // clockwise one on the right. The centre of a fillet of signed radius rho therefore lies on
    // this parallel for either sign. The direction must have unit length for the distance to hold.
    o.point = l.point + rho * Left(l.dir);
    o.dir = l.dir;
    return o;
}

// Needs a unit direction, as the projection is not divided by its squared length.
CVertex FootOnLine(const Line3D& l, const CVertex& p) { return l.point + Dot(p - l.point, l.dir) * l.dir; }

// Callers snap before deriving the end points from the centre, so those points stay at the radius
// from it.
void SnapCentre(CVertex& c)
{
    if (std::fabs(c.x) < 1e-6)
        c.x = 0.0;
    if (std::fabs(c.y) < 1e-6)
        c.y = 0.0;
}


// Tangent arcs have no finite circle when the chord runs along the tangent;
// they answer null then instead of an infinite or undefined radius.
CCircle* MakeTangentArc(const CVertex& c, const CVertex& s, const CVertex& e, double r)
{
    if (!std::isfinite(r) || !c.IsFinite() || !s.IsFinite() || !e.IsFinite())
        return nullptr;
    return CCircle::NewExact(c, s, e, r);
}

CVektor LeftUnit(const CVektor& d) { return Normalized(Left(d)); }

// Arc from P along D touching the circle K (and the mirrored form with the
// end point given): the centre and signed radius, or false when none.
bool TangentCircleCentre(const CVertex& p, const CVektor& d, const CCircle& k, CVertex& centre, double& r)
{
    const CVektor t = Normalized(d);
    const CVektor e(k.center.x - p.x, k.center.y - p.y, 0.0);
    // Positive when p lies inside K in XY. Together with g, the distance of K's centre from the
    // tangent line, it selects one of three cases.
    const double q = k.radius * k.radius - (e.x * e.x + e.y * e.y);
    const double g = DistancePointToLine(Line3D(p, t), k.center);
    const double RK = std::fabs(k.radius);
    double m = 0.0;
    double l = 0.0;
    // The tangent line misses K, so the arc must bend towards K's centre. Equal senses of rotation
    // make it enclose K (l = -1), opposite ones touch from outside (l = 1).
    if (g > RK) {
        m = ((k.center.x - p.x) * t.y - (k.center.y - p.y) * t.x > 0.0) ? -1.0 : 1.0;
        // From inside K the arc turns in K's own sense and touches the rim from within.
        l = (m * k.radius > 0.0) ? -1.0 : 1.0;
    } else if (q > 0.0) {
        m = k.radius;
        l = -1.0;
    } else {
        m = -k.radius;
        l = 1.0;
    }
    const CVektor n = m >= 0.0 ? Left(t) : -Left(t);
    // Solves |e - |r| n| = | |r| + l RK | for the radius; the squares of r cancel. With p at the
    // origin, t along +x and K of radius 1 at (0, 4), q is -15 and r = -7.5 / -3 = 2.5, a circle
    // reaching y = 5 around K. With K's radius -1, r = -7.5 / -5 = 1.5, touching at y = 3.
    r = SignOf(m) * q / 2.0 / (-Dot(n, e) - l * RK);
    centre = p + std::fabs(r) * n;
    return std::isfinite(r) && centre.IsFinite();
}

}  // namespace

// ---- circle through three points ---------------------------------------------

CCircle* CCircle::FromThreePoints(const CVertex& p1, const CVertex& p2, const CVertex& p3)
{
    const double x21 = p2.x - p1.x, y21 = p2.y - p1.y;
    const double x31 = p3.x - p1.x, y31 = p3.y - p1.y;
    const double turn = y31 * x21 - x31 * y21;
    // Collinear (or coinciding) points have parallel bisectors: no circle.
    const double scale = std::hypot(x21, y21) * std::hypot(x31, y31);
    // The limit scales with the chords, so it bounds the sine of the angle between them whatever
    // the size of the figure. Coinciding points give 0 > 0 and fail too.
    if (!(std::fabs(turn) > 1e-12 * scale))
        return nullptr;
    // The centre is where the perpendicular bisectors of p1p2 and p1p3 meet.
    const Line3D b1(CVertex(p1.x + 0.5 * x21, p1.y + 0.5 * y21, 0.5 * (p1.z + p2.z)), CVektor(-y21, x21, 0.0));
    const Line3D b2(CVertex(p1.x + 0.5 * x31, p1.y + 0.5 * y31, 0.5 * (p1.z + p3.z)), CVektor(-y31, x31, 0.0));
    const CVertex c = ClosestPointOfTwoLines(b1, b2, 0);
    const double R = Distance(p1, c);
    if (!std::isfinite(R) || !c.IsFinite())
        return nullptr;
    // The sense follows the order of the points: (1, 0), (0, 1), (-1, 0) have turn 2 and give
    // radius +1. The result is a full circle starting at +x of the centre, not at p1.
    return new CCircle(c, turn < 0.0 ? -R : R);
}

// ---- tangent arcs ----------------------------------------------------------------

CCircle* CCircle::FromPointTangentToPoint(const CVertex& p, const CVektor& d, const CVertex& q)
{
    const CVektor n = LeftUnit(d);
    const CVektor ch = q - p;
    const double den = Dot(n, ch);
    const double chord2 = ch.x * ch.x + ch.y * ch.y;
    if (!(std::fabs(den) > 1e-12 * std::sqrt(chord2)))
        return nullptr;
    // The centre p + r n must be as far from q as from p, which leaves chord^2 = 2 r (n . chord).
    // From the origin along +x to (1, 1): 2 / 2 / 1 = 1, centre (0, 1). A target on the right of
    // the tangent gives a negative radius.
    const double r = chord2 / 2.0 / den;
    return MakeTangentArc(p + r * n, p, q, r);
}

CCircle* CCircle::FromPointToPointTangent(const CVertex& p, const CVertex& q, const CVektor& d)
{
    const CVektor n = LeftUnit(d);
    const CVektor ch = q - p;
    // The tangent belongs to q here, so the centre is q + r n and the chord is taken from q back
    // to p.
    const double den = Dot(n, p - q);
    const double chord2 = ch.x * ch.x + ch.y * ch.y;
    if (!(std::fabs(den) > 1e-12 * std::sqrt(chord2)))
        return nullptr;
    const double r = chord2 / 2.0 / den;
    return MakeTangentArc(q + r * n, p, q, r);
}

namespace {

// Centre and signed radius of the arc through p (tangent d there) that
// touches the line l; foot is where it touches.
bool TangentLineCentre(const CVertex& p, const CVektor& d, const Line3D& l, CVertex& centre, double& r,
                       CVertex& foot)
{
    const CVektor dn = Normalized(d);
    const CVertex x = ClosestPointOfTwoLines(Line3D(p, dn), l, 0);
    // The centre lies on the normal at p and on the bisector of the angle where the tangent meets
    // l. Using dn - l.dir picks the bisector for which the arc follows the direction of l. With l
    // the x axis, p = (-1, 1) and d = (0, -1), the lines meet at (-1, 0) and the centre is (0, 1).
    centre = ClosestPointOfTwoLines(Line3D(p, Left(dn)), Line3D(x, dn - l.dir), 0);
    // Positive when p lies left of l. The arc lies on that side, and leaving or joining l with the
    // centre on its left means counter-clockwise.
    const double side = (p.y - l.point.y) * l.dir.x - (p.x - l.point.x) * l.dir.y;
    r = SignOf(side) * Distance(p, centre);
    foot = FootOnLine(l, centre);
    return std::isfinite(r) && centre.IsFinite() && foot.IsFinite();
}

}  // namespace

CCircle* CCircle::FromPointTangentToLine(const CVertex& p, const CVektor& d, const Line3D& l)
{
    CVertex c, foot;
    double r = 0.0;
    if (!TangentLineCentre(p, d, l, c, r, foot))
        return nullptr;
    return MakeTangentArc(c, p, foot, r);
}

CCircle* CCircle::FromLineToPointTangent(const Line3D& l, const CVertex& q, const CVektor& d)
{
    CVertex c, foot;
    double r = 0.0;
    // The helper's bisector is the same line whichever end carries the tangent, so only the order
    // of the end points differs from FromPointTangentToLine.
    if (!TangentLineCentre(q, d, l, c, r, foot))
        return nullptr;
    return MakeTangentArc(c, foot, q, r);
}

CCircle* CCircle::FromPointTangentToCircle(const CVertex& p, const CVektor& d, const CGeo& k)
{
    const CCircle kc = CircleOf(k);
    CVertex c;
    double r = 0.0;
    if (!TangentCircleCentre(p, d, kc, c, r))
        return nullptr;
    // The finished circle touches K at one point, which becomes the free end. The sense of
    // rotation is already in r.
    const CCircle tmp(c, r);
    const CVertex end = IntersectCircles(&kc, &tmp, 0.0);
    return MakeTangentArc(c, p, end, r);
}

CCircle* CCircle::FromPointTangentCircle(const CGeo& k, const CVertex& q, const CVektor& d)
{
    const CCircle kc = CircleOf(k);
    CVertex c;
    double r = 0.0;
    if (!TangentCircleCentre(q, d, kc, c, r))
        return nullptr;
    const CCircle tmp(c, r);
    // Here the touching point is the start, since the arc runs from K to q.
    const CVertex start = IntersectCircles(&kc, &tmp, 0.0);
    return MakeTangentArc(c, start, q, r);
}

CCircle* CCircle::FromPointTangentTo(const CVertex& p, const CVektor& d, const CGeo& e)
{
    if (e.IsVertex())
        return FromPointTangentToPoint(p, d, VertexPoint(e));
    if (e.IsEdge())
        return FromPointTangentToLine(p, d, LineOf(e));
    if (e.IsCircle())
        return FromPointTangentToCircle(p, d, e);
    return new CCircle();
}

CCircle* CCircle::FromTargetToPointTangent(const CGeo& e, const CVertex& q, const CVektor& d)
{
    if (e.IsVertex())
        return FromPointToPointTangent(VertexPoint(e), q, d);
    if (e.IsEdge())
        return FromLineToPointTangent(LineOf(e), q, d);
    if (e.IsCircle())
        return FromPointTangentCircle(e, q, d);
    return new CCircle();
}

// ---- fillets ------------------------------------------------------------------------

CCircle* CCircle::FromPointPointFillet(const CVertex& p1, const CVertex& p2, double rho)
{
    // The centre is sought where the perpendicular bisector of the chord meets the circle of
    // radius |rho| about p1. The bisector's direction carries rho as a factor, so changing the
    // sign turns the line round.
    const Line3D m(LerpPoint(p1, p2, 0.5), CVektor(rho * (p2.y - p1.y), -rho * (p2.x - p1.x), 0.0));
    const CCircle about(p1, rho);
    const CVertex c = IntersectLineCircle(m, &about, 0.0);
    return CCircle::NewExact(c, p1, p2, rho);
}

CCircle* CCircle::FromPointLineFillet(const CVertex& p, const Line3D& l, double rho)
{
    const CCircle about(p, rho);
    const CVertex c = IntersectCircleLine(&about, Offset(l, rho), 0.0);
    // The centre is |rho| from p and on the offset line. Going back by rho along the left normal
    // gives the touching point: centre (3, 2), rho 2 and the x axis give (3, 0).
    return CCircle::NewExact(c, p, c - rho * Left(l.dir), rho);
}

CCircle* CCircle::FromPointCircleFillet(const CVertex& p, const CGeo& k, double rho)
{
    const CCircle kc = CircleOf(k);
    const CCircle about(p, -rho);
    // Signed radii cover both kinds of contact. For K of radius 5, rho = 2 puts the centre at
    // distance 3, inside K, and rho = -2 at distance 7, outside.
    const CCircle shifted = CCircle::Concentric(kc, kc.radius - rho);
    const CVertex c = IntersectCircles(&about, &shifted, rho);
    // Tells whether the contact lies away from K's centre or towards it, seen from c. Radius 5
    // with rho 2 gives +1, away; rho -2, or radius 2 with rho 5, gives -1.
    const double s = SignOf(rho * (kc.radius - rho));
    // p is a placeholder for the end; SetEndDirection replaces it and needs centre and radius to
    // be in place.
    CCircle* arc = CCircle::NewExact(c, p, p, rho);
    arc->SetEndDirection(s * (c - kc.center));
    return arc;
}

CCircle* CCircle::FromLinePointFillet(const Line3D& l, const CVertex& q, double rho)
{
    const CCircle about(q, rho);
    const CVertex c = IntersectLineCircle(Offset(l, rho), &about, 0.0);
    // The start is the foot of the centre on l, and q is kept exactly as given.
    return CCircle::NewExact(c, FootOnLine(l, c), q, rho);
}

CCircle* CCircle::FromLineLineFillet(const Line3D& l1, const Line3D& l2, double rho)
{
    CVertex c = ClosestPointOfTwoLines(Offset(l1, rho), Offset(l2, rho), 0);
    SnapCentre(c);
    // For the x axis followed by the line x = 10 going up, rho 2 gives the offsets y = 2 and x =
    // 8, centre (8, 2), start (8, 0) and end (10, 2).
    return CCircle::NewExact(c, c - rho * Left(l1.dir), c - rho * Left(l2.dir), rho);
}

CCircle* CCircle::FromLineCircleFillet(const Line3D& l, const CGeo& k, double rho)
{
    const CCircle kc = CircleOf(k);
    const CCircle shifted = CCircle::Concentric(kc, kc.radius - rho);
    const CVertex c = IntersectLineCircle(Offset(l, rho), &shifted, rho);
    const CVertex start = c - rho * Left(l.dir);
    const CVektor v = (SignOf(kc.radius - rho) * rho) * (c - kc.center);
    CCircle* arc = CCircle::NewExact(c, start, start, rho);
    // If the centre falls on K's centre there is no contact direction. The end then stays on the
    // start instead of jumping to the +x default.
    if (!(v.Length() < 1e-10))
        arc->SetEndDirection(v);
    return arc;
}

CCircle* CCircle::FromCirclePointFillet(const CGeo& k, const CVertex& q, double rho)
{
    const CCircle kc = CircleOf(k);
    const CCircle shifted = CCircle::Concentric(kc, kc.radius - rho);
    const CCircle about(q, -rho);
    // The circles are passed in travel order, K first, the reverse of FromPointCircleFillet.
    const CVertex c = IntersectCircles(&shifted, &about, rho);
    const double s = SignOf(rho * (kc.radius - rho));
    CCircle* arc = CCircle::NewExact(c, q, q, rho);
    arc->SetStartDirection(s * (c - kc.center));
    return arc;
}

CCircle* CCircle::FromCircleLineFillet(const CGeo& k, const Line3D& l, double rho)
{
    const CCircle kc = CircleOf(k);
    const CCircle shifted = CCircle::Concentric(kc, kc.radius - rho);
    const CVertex c = IntersectCircleLine(&shifted, Offset(l, rho), rho);
    // The line fixes the end; the start is then turned towards the contact with K, with the end as
    // placeholder.
    const CVertex end = c - rho * Left(l.dir);
    const CVektor v = (SignOf(kc.radius - rho) * rho) * (c - kc.center);
    CCircle* arc = CCircle::NewExact(c, end, end, rho);
    if (!(v.Length() < 1e-10))
        arc->SetStartDirection(v);
    return arc;
}

CCircle* CCircle::FromTwoCirclesFillet(const CGeo& k1, const CGeo& k2, double rho)
{
    const CCircle a = CircleOf(k1);
    const CCircle b = CircleOf(k2);
    // Radius and directions are both negated compared with the single-circle fillets, so the
    // contact points follow the same rule. A circle of radius 1 with rho 5 lies at distance 4 and
    // s1 is +1: the contact is beyond its centre, at 4 + 1 = 5.
    const CCircle sa = CCircle::Concentric(a, rho - a.radius);
    const CCircle sb = CCircle::Concentric(b, rho - b.radius);
    const CVertex c = IntersectCircles(&sa, &sb, rho);
    const double s1 = SignOf(rho * (rho - a.radius));
    const double s2 = SignOf(rho * (rho - b.radius));
    CCircle* arc = CCircle::NewExact(c, c, c, rho);
    arc->SetStartDirection(s1 * (a.center - c));
    arc->SetEndDirection(s2 * (b.center - c));
    return arc;
}

CCircle* CCircle::FromCornerFillet(const QPoint& a, const QPoint& b, const QPoint& c)
{
    const CVertex A(a.x, a.y, a.z), B(b.x, b.y, b.z), C(c.x, c.y, c.z);
    const double rad = b.effectiveRadius;
    const CVektor u1 = Normalized(B - A);
    const CVektor u2 = Normalized(C - B);
    Line3D l1, l2;
    l1.point = A + rad * Left(u1);
    l1.dir = u1;
    // Offsets the edges A to B and B to C by the corner radius; their crossing is the centre. A
    // zero radius shifts nothing, so centre, start and end all fall on the corner.
    l2.point = B + rad * Left(u2);
    l2.dir = u2;
    CVertex m = ClosestPointOfTwoLines(l1, l2, 0);
    SnapCentre(m);
    return CCircle::NewExact(m, m - rad * Left(u1), m - rad * Left(u2), rad);
}

// ---- dispatching forms ----------------------------------------------------------------

CCircle* CCircle::FromPointAndTangentTo(const CVertex& p, const CGeo& e, double rho)
{
    if (e.IsVertex())
        return FromPointPointFillet(p, e.GetStartPoint(), rho);
    if (e.IsEdge())
        return FromPointLineFillet(p, LineOf(e), rho);
    if (e.IsCircle())
        return FromPointCircleFillet(p, e, rho);
    return new CCircle();
}

CCircle* CCircle::FromLineAndTangentTo(const Line3D& l, const CGeo& e, double rho)
{
    if (e.IsVertex())
        return FromLinePointFillet(l, e.GetStartPoint(), rho);
    if (e.IsEdge())
        return FromLineLineFillet(l, LineOf(e), rho);
    if (e.IsCircle())
        return FromLineCircleFillet(l, e, rho);
    return new CCircle();
}

CCircle* CCircle::FromEdgeAndTangentTo(const CGeo& g, const CGeo& e, double rho)
{
    // The type of g is not tested: its start point and start tangent are used as a line, so the
    // caller must know it is an edge.
    return FromLineAndTangentTo(LineOf(g), e, rho);
}

CCircle* CCircle::FromTwoLinesFillet(const CGeo& g1, const CGeo& g2, double rho)
{
    return FromLineLineFillet(LineOf(g1), LineOf(g2), rho);
}

CCircle* CCircle::FromCircleAndTangentTo(const CGeo& k, const CGeo& e, double rho)
{
    if (e.IsVertex())
        return FromCirclePointFillet(k, e.GetStartPoint(), rho);
    if (e.IsEdge())
        return FromCircleLineFillet(k, LineOf(e), rho);
    if (e.IsCircle())
        return FromTwoCirclesFillet(k, e, rho);
    return new CCircle();
}

CCircle* CCircle::FromTangentToBoth(const CGeo& e1, const CGeo& e2, double rho)
{
    // The first element fixes the start of the arc and the second its end. This level settles the
    // first, and the form it calls settles the second: an edge and a circle go through
    // FromLineAndTangentTo to FromLineCircleFillet.
    if (e1.IsVertex())
        return FromPointAndTangentTo(e1.GetStartPoint(), e2, rho);
    if (e1.IsEdge())
        return FromLineAndTangentTo(LineOf(e1), e2, rho);
    if (e1.IsCircle())
        return FromCircleAndTangentTo(e1, e2, rho);
    return new CCircle();
}
