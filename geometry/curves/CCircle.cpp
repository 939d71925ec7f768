/*
 * Implements a circular arc held as centre, two end points and a signed radius, with its queries,
 * edits, intersections and planar integrals. Two conversions carry much of the work: PointAt turns
 * a parameter into a point and ParamOfPoint turns a point into a parameter. Extents and
 * intersections find candidate points on the full circle, then keep those whose parameter lies on
 * the arc. The end points are stored rather than derived, so a change of centre or radius has to
 * move them too. The integrals cut the arc into pieces monotone in x and sum antiderivative
 * differences.
 */
#include "geometry/curves/CCircle.h"

#include "geometry/core/CTransform.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/core/ConstructionPoints.h"
#include "geometry/curves/SplineWireframeHooks.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

KS_IMPLEMENT_DYNCREATE(CCircle, CGeo)

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Null until SetCircleToNurbsConverter stores a function. Atomic, so installing it may overlap
// with a ToNurbs call on another thread.
std::atomic<CircleToNurbsFn> g_circleToNurbs{nullptr};

// Counter-clockwise angle in [0, 2 pi) from a to b seen from +z.
double CcwAngle(const CVertex& a, const CVertex& b)
{
    double w = CVertex::AngleTo(a, b);
    // The angle alone does not tell the side, so the sign of the XY cross product does. For a =
    // (1, 0) and b = (0, -1) the angle is pi/2 and the cross product -1, which gives 3 pi/2.
    if (a.x * b.y - b.x * a.y < 0.0)
        w = kTwoPi - w;
    return w;
}

// Allows 1e-9 of rounding beyond either end; callers clamp the accepted value to 0..1 afterwards.
// NaN fails both comparisons and is rejected.
inline bool InParamRange(double t) { return t >= -1e-9 && t <= 1.000000001; }

} // namespace

void SetCircleToNurbsConverter(CircleToNurbsFn fn)
{
    g_circleToNurbs.store(fn);
}

// --- construction ---------------------------------------------------------------

CCircle::CCircle(const CVertex& centre, double r) : center(centre), radius(r)
{
    SetFullCircle();
}

CCircle::CCircle(const CVertex& centre, double r, double startAngle, double endAngle) : center(centre), radius(r)
{
    // The setters read center and radius, which the initialiser list has already filled.
    SetStartDirection(UnitVectorAtAngle(startAngle));
    SetEndDirection(UnitVectorAtAngle(endAngle));
}

CCircle::CCircle(const CVertex& centre, const CVertex& startPoint, const CVertex& endPoint, double r)
    : center(centre), start(startPoint), end(endPoint), radius(r)
{
    // The end points are not projected onto the circle here; points off the rim stay off it and
    // IsValid reports them.
    SnapCoordinates();
}

CCircle::CCircle(const CCircle& K, double r) : center(K.center), radius(r)
{
    // A full circle stays full: both calls get the same direction and so compute identical points.
    // The sense of rotation comes from r, not from K.
    SetStartDirection(K.start - K.center);
    SetEndDirection(K.end - K.center);
}

// --- own queries and edits ----------------------------------------------------------

double CCircle::GetSweepAngle() const
{
    // Coinciding ends would measure as angle 0, so the full turn has to be answered before any
    // angle is taken.
    if (start == end)
        return radius < 0.0 ? -kTwoPi : kTwoPi;
    CVertex a = start - center;
    CVertex b = end - center;
    double w;
    // Height differences up to 1e-6 are flattened so that they do not tilt the measured angle.
    if (std::fabs(start.z - center.z) <= 1e-6 && std::fabs(end.z - center.z) <= 1e-6) {
        a.z = 0.0;
        b.z = 0.0;
        w = CcwAngle(a, b);
    } else {
        w = CVertex::AngleTo(a, b);
    }
    // w is the counter-clockwise angle; a clockwise arc covers the rest of the turn, negated. From
    // +x to +y with radius -5, w is pi/2 and the sweep is pi/2 - 2 pi = -3 pi/2.
    return radius >= 0.0 ? w : w - kTwoPi;
}

double CCircle::GetStartAngle() const
{
    const CVertex d(start.x - center.x, start.y - center.y, 0.0);
    const double w = CVertex::AngleTo(kAxisX, d);
    return d.y < 0.0 ? kTwoPi - w : w;
}

double CCircle::AngleOf(const CVertex& p) const
{
    const CVektor d = p - center;
    const double w = CVertex::AngleTo(kAxisX, d);
    return d.y < 0.0 ? kTwoPi - w : w;
}

void CCircle::SetRadius(double r)
{
    // The radius must be stored first, because the setters scale to its absolute value. Each
    // setter changes just its own point, so the second direction is still the old one. A point
    // sitting on the centre has no direction and goes to +x.
    radius = r;
    SetStartDirection(start - center);
    SetEndDirection(end - center);
}

void CCircle::SetFullCircle()
{
    start = center + CVertex(std::fabs(radius), 0.0, 0.0);
    // Copying the point, rather than computing it again, guarantees the exact equality that marks
    // a full circle.
    end = start;
}

void CCircle::SetStartDirection(const CVektor& d)
{
    const double len = d.Length();
    // For d = (3, 4, 0) and radius -10 the length is 5 and the factor 2, so the start lies at
    // centre + (6, 8, 0). The radius sign never moves the point to the other side.
    start = len > 0.0 ? center + d * (std::fabs(radius) / len) : center + CVertex(std::fabs(radius), 0.0, 0.0);
}

void CCircle::SetEndDirection(const CVektor& d)
{
    const double len = d.Length();
    end = len > 0.0 ? center + d * (std::fabs(radius) / len) : center + CVertex(std::fabs(radius), 0.0, 0.0);
}

void CCircle::SnapCoordinates()
{
    // The order matters: the centre is settled first because the end points are then compared with
    // it, and the end is matched to the start last. An end within 1e-6 of the start in x and y
    // thus takes the same x and y, and with equal z the arc counts as a full circle.
    if (std::fabs(center.x) < 1e-6)
        center.x = 0.0;
    if (std::fabs(center.y) < 1e-6)
        center.y = 0.0;
    for (CVertex* p : {&start, &end}) {
        if (std::fabs(p->x - center.x) < 1e-6)
            p->x = center.x;
        if (std::fabs(p->y - center.y) < 1e-6)
            p->y = center.y;
    }
    if (std::fabs(end.x - start.x) < 1e-6)
        end.x = start.x;
    if (std::fabs(end.y - start.y) < 1e-6)
        end.y = start.y;
}

CVertex CCircle::GetTangentApex() const
{
    // By symmetry both tangents meet on the bisector of the two radii, so one tangent is enough.
    // With start (1, 0) and end (0, 1) about the origin, the diagonal meets x = 1 at (1, 1). The
    // radii must not be opposite, since their sum would then give no direction.
    const Line3D bisector(center, Normalized((end - center) + (start - center)));
    const Line3D tangent(start, Normalized(CVektor(-(start.y - center.y), start.x - center.x, 0.0)));
    return ClosestPointOfTwoLines(bisector, tangent, 0);
}

// --- validity, transforms, direction ----------------------------------------------------

bool CCircle::IsValid() const
{
    const double R = std::fabs(radius);
    // The tests are written as negated comparisons so that NaN fails them as well.
    if (!(R >= 1e-6))
        return false;
    if (!(std::fabs(Distance(start, center) - R) <= 0.001) || !(std::fabs(Distance(end, center) - R) <= 0.001))
        return false;
    // A centre coordinate must be exactly 0 or at least 1e-6 in size, the state SnapCoordinates
    // leaves behind. A centre x of 5e-7 is rejected.
    for (double v : {center.x, center.y})
        if (v != 0.0 && !(std::fabs(v) >= 1e-6))
            return false;
    return GetLength() >= 1e-6;
}

void CCircle::Transform(const CTransform& t)
{
    DeleteWireframe();
    // The direction of travel has to be captured before the points move; it is the reference for
    // the new radius sign.
    CVertex before = GetStartTangent();
    TransformVector(before, t);
    TransformPoint(center, t);
    TransformPoint(start, t);
    TransformPoint(end, t);
    // The new size is the length of the transformed x-axis radius, so the transform is expected to
    // scale x and y alike.
    CVertex r(radius, 0.0, 0.0);
    TransformVector(r, t);
    const double R = r.Length();
    radius = R;
    // With a positive radius GetStartTangent gives the counter-clockwise tangent at the moved
    // start; if it opposes the transformed one, the arc runs clockwise. Mirroring x for start (2,
    // 0), radius 2 about the origin keeps the tangent (0, 2), but the start becomes (-2, 0) with
    // tangent (0, -2), so the radius becomes -2.
    if (Dot(before, GetStartTangent()) < 0.0)
        radius = -R;
    SnapCoordinates();
}

void CCircle::Reverse()
{
    // Both changes are needed together. An arc from +x to +y with radius 5 sweeps pi/2; swapped
    // and negated it sweeps 3 pi/2 - 2 pi = -pi/2. Swapping alone would select the other 270
    // degrees.
    radius = -radius;
    std::swap(start, end);
}

// --- points and tangents ------------------------------------------------------------------

CVektor CCircle::GetStartTangent() const
{
    const double s = Sign();
    // The radius vector turned a quarter left, or right for a clockwise arc. Its length is that of
    // the radius vector in XY, so callers needing a unit tangent must normalise.
    return CVektor(-(start.y - center.y) * s, (start.x - center.x) * s, 0.0);
}

CVektor CCircle::GetEndTangent() const
{
    const double s = Sign();
    return CVektor(-(end.y - center.y) * s, (end.x - center.x) * s, 0.0);
}

CVertex CCircle::PointAt(double t) const
{
    // The ends return the stored points, free of rounding from the trigonometry.
    if (t == 0.0)
        return start;
    if (t == 1.0)
        return end;
    const double e = AngleOf(start);
    const double f = AngleOf(end);
    double v = f - e;
    // Both angles lie within one turn, so their difference may have the wrong sign for the
    // direction of travel. From 270 to 90 degrees counter-clockwise, -180 becomes 180. Equal
    // angles get a whole turn, which covers the full circle.
    if (radius > 0.0 && e >= f)
        v += kTwoPi;
    else if (radius < 0.0 && e <= f)
        v -= kTwoPi;
    const double g = e + v * t;
    double c = std::cos(g), s = std::sin(g);
    // cos(pi/2) comes out near 6e-17 instead of 0; clearing such remainders puts quarter points
    // exactly level with the centre.
    if (std::fabs(c) < 1e-12)
        c = 0.0;
    if (std::fabs(s) < 1e-12)
        s = 0.0;
    const double R = std::fabs(radius);
    return CVertex(center.x + R * c, center.y + R * s, center.z);
}

CVektor CCircle::DerivativeAt(double t) const
{
    const CVertex q = PointAt(t);
    const double s = Sign();
    return CVektor(-(q.y - center.y) * s, (q.x - center.x) * s, 0.0);
}

void CCircle::SetStartPoint(const CVertex& p)
{
    SetStartDirection(p - center);
}

void CCircle::SetEndPoint(const CVertex& p)
{
    SetEndDirection(p - center);
}

void CCircle::TrimStart(double t)
{
    // The parameter refers to the arc as it is now, and trimming rescales it. On a 0 to 90 degree
    // arc, TrimStart(0.5) followed by TrimEnd(0.5) ends at 67.5 degrees.
    SetStartPoint(PointAt(t));
}

void CCircle::TrimEnd(double t)
{
    SetEndPoint(PointAt(t));
}

void CCircle::MoveStartTo(const CVertex& p)
{
    // A point at or beyond the end is replaced by the end, so the start cannot be dragged past it.
    // MoveEndTo does the same at the start.
    SetStartPoint(ParamOfPoint(p) >= 1.0 ? end : p);
}

void CCircle::MoveEndTo(const CVertex& p)
{
    SetEndPoint(ParamOfPoint(p) <= 0.0 ? start : p);
}

double CCircle::ParamOfPoint(const CVertex& P) const
{
    // NaN fails the range tests of the callers, so a failed intersection point counts as not on
    // the arc.
    if (!P.IsFinite())
        return std::numeric_limits<double>::quiet_NaN();
    const CVektor a = start - center;
    const CVektor b = end - center;
    const CVektor p = P - center;
    double w = CcwAngle(a, b);
    if (radius < 0.0)
        w = kTwoPi - w;
    // A full circle (start on end) sweeps the whole turn wherever it starts.
    const bool full = std::fabs(w) < 1e-20 || start == end;
    if (full) {
        // Measured from the start in the direction of travel, in [0, 1):
        // the nearest-end rule below would put half the circle beyond 1.
        double u = CcwAngle(a, p);
        // Clockwise travel measures the rest of the turn. The check on u keeps the start itself at
        // 0 instead of turning it into 1.
        if (radius < 0.0 && u > 0.0)
            u = kTwoPi - u;
        return u / kTwoPi;
    }
    // The point is measured from the nearer end, so positions off the arc get a value just outside
    // 0..1 on the proper side. On a quarter arc from +x to +y, a point at -45 degrees gives -0.5
    // and one at 135 degrees gives 1.5.
    const double ds = (P.x - start.x) * (P.x - start.x) + (P.y - start.y) * (P.y - start.y);
    const double de = (P.x - end.x) * (P.x - end.x) + (P.y - end.y) * (P.y - end.y);
    if (ds < de) {
        const double v = CVertex::AngleTo(a, p) / w;
        // Cross product times radius is negative when the point lies against the direction of
        // travel, for either sense of rotation.
        return (a.x * p.y - a.y * p.x) * radius < 0.0 ? -v : v;
    }
    const double v = CVertex::AngleTo(b, p) / w;
    return 1.0 + ((b.x * p.y - b.y * p.x) * radius < 0.0 ? -v : v);
}

double CCircle::GetLength() const
{
    // Sweep and radius share their sign, so the product is not negative: -pi/2 times -2 gives pi.
    return GetSweepAngle() * radius;
}

double CCircle::DistanceTo(const CVertex& p) const
{
    return Distance(p, center) - std::fabs(radius);
}

// --- extents ------------------------------------------------------------------------------

namespace {

// The ends are excluded because callers then use the end coordinates, which are exact there.
inline bool StrictlyInside(double t) { return t > 0.0 && t < 1.0; }

} // namespace

// The extreme test points lie at the centre's height: an arc away from z = 0
// would otherwise be measured against a tilted direction.
double CCircle::GetMinY() const
{
    const double R = std::fabs(radius);
    // The circle's lowest point counts only if the arc runs through it. On a quarter arc from +x
    // to +y its parameter is -1, so the lower end point decides. A full circle starting at the
    // bottom gives 0, and the start supplies the same value.
    if (StrictlyInside(ParamOfPoint(CVertex(center.x, center.y - R, center.z))))
        return center.y - R;
    return std::min(start.y, end.y);
}

double CCircle::GetMaxY() const
{
    const double R = std::fabs(radius);
    if (StrictlyInside(ParamOfPoint(CVertex(center.x, center.y + R, center.z))))
        return center.y + R;
    return std::max(start.y, end.y);
}

BoundingBox CCircle::GetBoundingBox() const
{
    const double R = std::fabs(radius);
    BoundingBox box;
    box.xmax = StrictlyInside(ParamOfPoint(CVertex(center.x + R, center.y, center.z))) ? center.x + R
                                                                                      : std::max(start.x, end.x);
    box.xmin = StrictlyInside(ParamOfPoint(CVertex(center.x - R, center.y, center.z))) ? center.x - R
                                                                                      : std::min(start.x, end.x);
    box.ymin = GetMinY();
    box.ymax = GetMaxY();
    box.zmin = box.zmax = center.z;
    if (box.xmin > box.xmax)
        std::swap(box.xmin, box.xmax);
    if (box.ymin > box.ymax)
        std::swap(box.ymin, box.ymax);
    return box;
}

double CCircle::MaxDistanceToLine(const Line3D& line) const
{
    double best = std::max(DistancePointToLine(line, start), DistancePointToLine(line, end));
    // The points of a circle farthest from a line lie on the diameter perpendicular to it, so both
    // ends of that diameter are tried if the arc contains them. This needs a unit line direction.
    // A negative radius merely swaps the two candidates.
    const CVertex n(-line.dir.y * radius, line.dir.x * radius, 0.0);
    for (const CVertex& q : {center + n, CVertex(center.x - n.x, center.y - n.y, center.z)}) {
        const double t = ParamOfPoint(q);
        if (t >= 0.0 && t <= 1.0)
            best = std::max(best, DistancePointToLine(line, q));
    }
    return best;
}

// --- intersections ------------------------------------------------------------------------

double CCircle::RayIntersectParam(const Line3D& ray) const
{
    const double R = std::fabs(radius);
    const double d = DistancePointToLine(ray, center);
    double bestT = -1.0;
    double bestAlong = 0.0;
    bool found = false;
    auto consider = [&](double side) {
        const CVertex X = IntersectLineCircle(ray, this, side);
        const double t = ParamOfPoint(X);
        // Distance from the ray's origin in units of its direction; hits behind the origin are
        // negative and dropped. The nearest hit wins, but what is returned is its parameter on the
        // arc.
        const double along = Dot(X - ray.point, ray.dir);
        if (InParamRange(t) && along >= 0.0 && (!found || along < bestAlong)) {
            found = true;
            bestAlong = along;
            bestT = t;
        }
    };
    if (d < R) {
        consider(-1.0);
        consider(1.0);
    } else if (d - R < 1e-6) {
        consider(0.0);
    }
    if (!found)
        return -1.0;
    return std::clamp(bestT, 0.0, 1.0);
}

double CCircle::PlaneIntersectParam(const CPlane& plane) const
{
    // The plane's trace in the plane of the arc (the centre's height).
    const Line3D L = IntersectTwoPlanes(plane, CPlane(CVertex(0.0, 0.0, center.z), kAxisZ));
    // A plane parallel to the arc's plane leaves no trace line to intersect.
    if (!(L.dir.SquaredLength() > 0.0))
        return -1.0;
    if (!(DistancePointToLine(L, center) < std::fabs(radius)))
        return -1.0;
    double best = -1.0;
    for (double side : {-1.0, 1.0}) {
        const double t = ParamOfPoint(IntersectLineCircle(L, this, side));
        if (!InParamRange(t))
            continue;
        // Clamping before comparing keeps accepted values at 0 or above, so a negative best can
        // mean nothing found. Unlike the ray test, the smallest parameter wins.
        const double c = std::clamp(t, 0.0, 1.0);
        if (best < 0.0 || c < best)
            best = c;
    }
    return best;
}

// --- comparison and polylines -------------------------------------------------------------

double CCircle::MatchCost(const CGeo* curve) const
{
    // An unsupported or null curve costs 0, the same as a perfect match, so callers cannot tell
    // the two apart.
    if (!curve || (!curve->IsEdge() && !curve->IsCircle()))
        return 0.0;
    const bool line = curve->IsEdge();
    const CVektor lineStep = line ? CVektor(curve->GetStartTangent() * 0.1) : CVektor();
    CVertex prev = start;
    CVertex otherPrev = curve->GetStartPoint();
    double sum = 0.0;
    for (int i = 1; i <= 10; ++i) {
        const double t = i / 10.0;
        const CVertex q = PointAt(t);
        const CVektor D = q - prev;
        prev = q;
        CVektor F = lineStep;
        if (!line) {
            const CVertex oq = curve->PointAt(t);
            F = oq - otherPrev;
            otherPrev = oq;
        }
        const double lD = std::hypot(D.x, D.y);
        const double lF = std::hypot(F.x, F.y);
        if (!(lD > 0.0) || !(lF > 0.0))
            continue;  // no direction to compare
        // Ten steps at equal parameters are compared by direction, weighted by length. Parallel
        // steps add nothing; perpendicular steps of length 1 and 3 add 4, which the final halving
        // makes 2, their mean length. Curves travelled in opposite directions therefore cost most.
        sum += (1.0 - Dot(D, F) / (lD * lF)) * (lD + lF);
    }
    return 0.5 * std::max(0.0, sum);
}

CVertexArray* CCircle::ToPolyline(int count, double, double) const
{
    const double sweep = GetSweepAngle();
    const double w = std::fabs(sweep);
    // The divisor is 3 degrees in radians and the quotient is cut off: 100 degrees give 33 pieces.
    // A larger count refines the polyline, a smaller one has no effect.
    const int b = static_cast<int>(w / 0.05235987755982988);
    const int k = std::max(count, b);
    std::vector<CVertex> pts;
    pts.reserve(std::size_t(std::max(k, 1)) + 1);
    pts.push_back(start);
    if (k > 0) {
        const double piece = (sweep < 0.0 ? -w : w) / k;
        const CVertex rel = start - center;
        for (int i = 1; i < k; ++i)
            pts.push_back(center + rel.RotateAboutAxis(kAxisZ, i * piece));
    }
    pts.push_back(end);
    return new CVertexArray(std::move(pts));
}

void CCircle::GenWireframe()
{
    DeleteWireframe();
    // A count of -1 leaves the choice to the 3 degree rule. The polyline is freed on return, so
    // the hook must not keep a reference to it.
    const std::unique_ptr<CVertexArray> poly(ToPolyline(-1, 0.01, 1000.0));
    const SSplineWireframeHooks& hooks = SplineWireframeHooks();
    if (poly && hooks.fromPolyline)
        AddAttachment(hooks.fromPolyline(*poly));
}

CGeo* CCircle::ToBezier(double) const
{
    return CCseg::FromCircle(*this);
}

CGeo* CCircle::ToNurbs() const
{
    // Loaded once, so the pointer tested is also the one called.
    const CircleToNurbsFn fn = g_circleToNurbs.load();
    return fn ? fn(*this) : nullptr;
}

// --- planar integrals ---------------------------------------------------------------------

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The arc integrals split arcs at the circle's leftmost and rightmost points, whose
// x comes back from the trigonometry a few ulps inside the rim. asin has an infinite
// slope there, so such a point would lose about 1e-7 of the area: put it on the rim.
double SnapToRim(double X, double R)
{
    if (R - std::fabs(X) <= 1e-10 * R)
        return std::copysign(R, X);
    return X;
}

} // namespace

double CCircle::AreaAntiderivative(double x, double half) const
{
    const double R = std::fabs(radius);
    const double X = SnapToRim(std::clamp(x - center.x, -R, R), R);
    // No cut-off near the rim: the root term cancels the steep asin term
    // there, so dropping it alone (for radii below 1, between the snap above
    // and 1e-10) lost some 1e-5 R^2 of area.
    const double q = std::max(R * R - X * X, 0.0);
    const double w = R > 0.0 ? std::clamp(X / R, -1.0, 1.0) : 0.0;
    // Integral of the height centre y + half * sqrt(R^2 - X^2). For the upper half of a unit
    // circle about the origin, the values at 1 and -1 are pi/4 and -pi/4; their difference pi/2 is
    // the half disc.
    return (center.x + X) * center.y + half * 0.5 * (X * std::sqrt(q) + R * R * std::asin(w));
}

double CCircle::VolumeAntiderivative(double x, double half) const
{
    const double R = std::fabs(radius);
    if (!(R > 0.0))
        return 0.0;
    const double X = SnapToRim(std::clamp((x - center.x) / R, -1.0, 1.0), 1.0);
    const double g2 = 1.0 - X * X;
    const double g = g2 > 0.0 ? std::sqrt(g2) : 0.0;
    const double k = center.y / R;
    // Integral of pi y^2, the solid swept about the x axis, computed on the unit circle and scaled
    // by R^3. The upper half of a circle centred on the axis gives pi R^3 (2/3 + 2/3), the
    // sphere's volume.
    return kPi * R * R * R * ((k * k + 1.0 - X * X / 3.0) * X + half * k * (std::asin(X) + g * X));
}

template <class F>
void CCircle::ForEachMonotonePiece(F&& f) const
{
    const double R = std::fabs(radius);
    if (!(R > 0.0))
        return;
    const double a0 = GetStartAngle();
    const double sweep = GetSweepAngle();
    const double a1 = a0 + sweep;
    const double dir = sweep < 0.0 ? -1.0 : 1.0;
    // Multiples of pi strictly between the start and end angles, in travel
    // order: there x turns back.
    double angle = a0;
    double x = start.x;
    // First multiple strictly past the start in travel direction: from angle 0 counter-clockwise k
    // is 1, from pi/2 clockwise it is 0. At most two fit inside one turn; the guard merely bounds
    // the loop.
    long k = dir > 0.0 ? long(std::floor(a0 / kPi)) + 1 : long(std::ceil(a0 / kPi)) - 1;
    for (int guard = 0; guard < 8; ++guard, k += long(dir)) {
        const double turn = double(k) * kPi;
        if (dir * (a1 - turn) <= 0.0)
            break;
        // No piece crosses the x axis through the centre, so the sine at its middle angle tells
        // the half for the whole piece.
        const double mid = 0.5 * (angle + turn);
        const double nextX = (k % 2 == 0) ? center.x + R : center.x - R;
        f(x, nextX, std::sin(mid) >= 0.0 ? 1.0 : -1.0);
        angle = turn;
        x = nextX;
    }
    const double mid = 0.5 * (angle + a1);
    f(x, end.x, std::sin(mid) >= 0.0 ? 1.0 : -1.0);
}

bool CCircle::HasIntegrableArc() const
{
    const double R = std::fabs(radius);
    if (!(R > 0.0 && R <= DBL_MAX))
        return false;
    for (const CVertex* p : {&center, &start, &end})
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z))
            return false;
    // Relative to the radius, unlike the fixed 0.001 of IsValid, so the two can disagree on very
    // small or very large arcs.
    const double tol = 1e-4 * R;
    return std::fabs(Distance(start, center) - R) <= tol && std::fabs(Distance(end, center) - R) <= tol;
}

// An arc that is none, or bounds that are no numbers, answer NaN rather than
// a plausible area or volume.

double CCircle::AreaIntegral() const
{
    if (!HasIntegrableArc())
        return kNaN;
    double sum = 0.0;
    ForEachMonotonePiece([&](double x0, double x1, double half) {
        // A counter-clockwise unit circle from +x runs back along the upper half (-pi/2) and
        // forward along the lower (-pi/2), giving -pi; clockwise gives +pi.
        sum += AreaAntiderivative(x1, half) - AreaAntiderivative(x0, half);
    });
    return sum;
}

double CCircle::VolumeIntegral() const
{
    if (!HasIntegrableArc())
        return kNaN;
    double sum = 0.0;
    ForEachMonotonePiece([&](double x0, double x1, double half) {
        sum += VolumeAntiderivative(x1, half) - VolumeAntiderivative(x0, half);
    });
    return sum;
}

double CCircle::AreaIntegral(double a, double b) const
{
    if (!HasIntegrableArc() || std::isnan(a) || std::isnan(b))
        return kNaN;
    const double lo = std::min(a, b), hi = std::max(a, b);
    double sum = 0.0;
    ForEachMonotonePiece([&](double x0, double x1, double half) {
        // Each piece is clipped to the bounds and integrated towards larger x, so the direction of
        // travel plays no part here. A full unit circle centred at y = 3 over -1..1 gives (6 +
        // pi/2) + (6 - pi/2) = 12.
        const double l = std::max(lo, std::min(x0, x1));
        const double h = std::min(hi, std::max(x0, x1));
        if (h > l)
            sum += AreaAntiderivative(h, half) - AreaAntiderivative(l, half);
    });
    return a <= b ? sum : -sum;
}

double CCircle::VolumeIntegral(double a, double b) const
{
    if (!HasIntegrableArc() || std::isnan(a) || std::isnan(b))
        return kNaN;
    const double lo = std::min(a, b), hi = std::max(a, b);
    double sum = 0.0;
    ForEachMonotonePiece([&](double x0, double x1, double half) {
        const double l = std::max(lo, std::min(x0, x1));
        const double h = std::min(hi, std::max(x0, x1));
        if (h > l)
            sum += VolumeAntiderivative(h, half) - VolumeAntiderivative(l, half);
    });
    return a <= b ? sum : -sum;
}

CCircle* CCircle::NewExact(const CVertex& centre, const CVertex& s, const CVertex& e, double r)
{
    // Built empty and filled field by field because the constructor taking these four values would
    // snap them.
    auto* a = new CCircle();
    a->center = centre;
    a->start = s;
    a->end = e;
    a->radius = r;
    return a;
}
