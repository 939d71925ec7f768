// NURBS curve: data model, constructions, comparison and storage. The
// evaluation and knot operations live in CCnurbEval.cpp.

#include "geometry/curves/CCnurb.h"

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CConic.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/JoinCurves.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "platform/CObjectArchive.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>

// Builds rational or polynomial B-spline curves from points, lines, arcs, conics and segment
// chains, and compares, stores and edits them. The constructions fix order and counts first, then
// fill points, weights and knots, and finish with RebuildSegmentTable, because the table is
// derived from the counts. Curves with practically equal weights are reduced to polynomial form,
// so the rational flag and the weight matrix have to change together. During static initialisation
// the converters and the append are registered as callbacks, through which the kernel reaches this
// class without depending on it.
KS_IMPLEMENT_DYNCREATE(CCnurb, CSpline)

namespace {


// Weights within this distance of the first weight make a polynomial curve.
constexpr double kWeightTolerance = 1e-6;

// The first weight is the reference, so the empty matrix has to be answered before front() is
// called.
double MaxWeightDeviation(const CMatrix2D<double>& w)
{
    if (w.elements.empty())
        return 0.0;
    return w.MaxDeviation(w.elements.front());
}

// The point of the conic whose tangent runs along (tx, ty).
CVertex ConicPointWithTangent(const CConic& c, double tx, double ty)
{
    // Solves for the point where the conic's gradient equals s (ty, -tx), which is perpendicular
    // to the direction. Two opposite points qualify; dividing by Q picks one of them whatever the
    // overall sign of the equation. For the unit circle (A = C = 1, F = -1) and direction (0, 1):
    // G = 4, Q = 1, K = 4, s = 2, giving (1, 0), the point passed upwards when running
    // counter-clockwise.
    const double A = c.A(), B = c.B(), C = c.C(), D = c.D(), E = c.E(), F = c.F();
    const double G = 4.0 * A * C - B * B;
    if (std::fabs(G) > 1e-12) {
        const double Q = A * tx * tx + B * tx * ty + C * ty * ty;
        const double K = (A * E * E - B * D * E + C * D * D - G * F) * Q;
        const double s = (std::fabs(Q) > 1e-20 && K > 0.0) ? std::sqrt(K) / Q : 0.0;
        return CVertex((B * E - 2.0 * C * D + (2.0 * C * ty + B * tx) * s) / G,
                       (B * D - 2.0 * A * E - (B * ty + 2.0 * A * tx) * s) / G, 0.0);
    }
    // A parabola: the closed form divides by zero. The points whose
    // gradient is perpendicular to the direction lie on the line
    // a x + b y + e = 0 (parallel to the axis), which meets the parabola once.
    const double a = 2.0 * A * tx + B * ty;
    const double b = B * tx + 2.0 * C * ty;
    const double e = D * tx + E * ty;
    const double n2 = a * a + b * b;
    if (!(n2 > 1e-24))
        return CVertex(std::nan(""), 0.0, 0.0);
    // p0 is the point of that line nearest the origin and d runs along the line; inserting p0 + s
    // d into the conic gives qa s^2 + qb s + qc = 0. For y = x^2 and direction (1, 1): p0 = (0.5,
    // 0), d = (0, 2), qa = 0, qb = -2, qc = 0.25, so s = 0.125 and the point is (0.5, 0.25).
    const CVertex p0(-a * e / n2, -b * e / n2, 0.0);
    const CVektor d(-b, a, 0.0);
    const double qa = A * d.x * d.x + B * d.x * d.y + C * d.y * d.y;
    const double qb = 2.0 * A * p0.x * d.x + B * (p0.y * d.x + p0.x * d.y) + 2.0 * C * p0.y * d.y + D * d.x + E * d.y;
    const double qc = A * p0.x * p0.x + B * p0.x * p0.y + C * p0.y * p0.y + D * p0.x + E * p0.y + F;
    double s;
    // Along a parabola's axis the quadratic term vanishes up to rounding, so the linear equation
    // is solved instead of dividing by a tiny qa.
    if (std::fabs(qa) > 1e-12 * (std::fabs(qb) + 1e-300)) {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc < 0.0)
            return CVertex(std::nan(""), 0.0, 0.0);
        s = (-qb + std::sqrt(disc)) / (2.0 * qa);
    } else {
        if (!(std::fabs(qb) > 1e-300))
            return CVertex(std::nan(""), 0.0, 0.0);
        s = -qc / qb;
    }
    return p0 + s * d;
}

double DistanceXY(const CVertex& a, const CVertex& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The converters and the append the kernel calls without knowing this class.
CGeo* CsegToNurbs(const CCseg& c) { return CCnurb::FromCseg(c); }
CGeo* CircleToNurbs(const CCircle& c) { return CCnurb::FromCircle(c); }
CGeo* LineToNurbs(const CGeo& line) { return CCnurb::FromLineEntity(line); }
CGeo* ConicToNurbs(const CConic& c) { return CCnurb::FromConic(c); }

bool AppendNurbs(CGeo* curve, const CGeo* other)
{
    // The casts turn null or a curve of another class into a null pointer, so both cases end in
    // false. Consistency is tested before Append touches any array.
    auto* a = dynamic_cast<CCnurb*>(curve);
    const auto* b = dynamic_cast<const CCnurb*>(other);
    if (!a || !b || !a->IsConsistent() || !b->IsConsistent())
        return false;
    return a->Append(*b);
}

// The geometry layer is linked whole, so this runs before main.
struct NurbsHooksRegistrar {
    NurbsHooksRegistrar()
    {
        SetCsegToNurbsConverter(&CsegToNurbs);
        SetCircleToNurbsConverter(&CircleToNurbs);
        SetLineToNurbsConverter(&LineToNurbs);
        SetConicToNurbsConverter(&ConicToNurbs);
        // Read, change one entry, write back: the services registered by others stay in place.
        SCurveServices s = GetCurveServices();
        s.appendNurbs = &AppendNurbs;
        SetCurveServices(s);
    }
};
const NurbsHooksRegistrar g_nurbsHooks;

}  // namespace

// --- life cycle ---------------------------------------------------------------------

CCnurb::CCnurb() = default;

// The base part is copied first because RebuildSegmentTable reads the segment and point counts
// from it.
CCnurb::CCnurb(const CCnurb& other)
    : CSpline(other), order(other.order), rational(other.rational), spareFlag(other.spareFlag), weights(other.weights)
{
    RebuildSegmentTable();
}

CCnurb& CCnurb::operator=(const CCnurb& other)
{
    if (this == &other)
        return *this;
    CSpline::operator=(other);
    weights = CMatrix2D<double>();
    order = other.order;
    rational = other.rational;
    spareFlag = other.spareFlag;
    weights = other.weights;
    RebuildSegmentTable();
    return *this;
}

CCnurb::~CCnurb() = default;

// Spans are counted between the knot at index k - 1 and the one at index count - k, zero-length
// ones included. Ten values of order 3 give 10 - 6 + 1 = 5 spans, matching a curve of 7 points.
// The size is read before the values are moved away.
CKnots CCnurb::FullKnotVector(int k, std::vector<double> values)
{
    CKnots v;
    v.uniform = false;
    v.order = static_cast<std::uint8_t>(k);
    v.count = static_cast<std::int32_t>(values.size());
    // Order 0 is a plain list of breakpoints.
    v.spans = k == 0 ? v.count - 1 : v.count - 2 * k + 1;
    v.values = std::move(values);
    return v;
}

// Consecutive spans start one control point apart, but the closing entry is the last point's
// index, not n. Seven points of order 3 have five spans and the table 0, 1, 2, 3, 4, 6. A negative
// count is treated as zero, leaving a single entry.
void CCnurb::RebuildSegmentTable()
{
    const std::int32_t n = std::max(segmentCount, 0);
    segmentStart.assign(std::size_t(n) + 1, 0);
    for (std::int32_t i = 0; i < n; ++i)
        segmentStart[std::size_t(i)] = std::uint32_t(i);
    segmentStart[std::size_t(n)] = std::uint32_t(std::max(pointCount - 1, 0));
}

void CCnurb::UpdateRationalFlag()
{
    if (weights.GetColumns() != 0 && weights.GetRows() != 0) {
        // A factor common to all weights cancels in the rational blend, so weights 2, 2, 2
        // describe the same curve as no weights at all.
        if (MaxWeightDeviation(weights) < kWeightTolerance) {
            weights = CMatrix2D<double>();
            rational = false;
        } else {
            rational = true;
        }
    } else {
        rational = false;
    }
}

// The later tests build on the earlier ones: once order and counts agree, the array sizes are
// measured against pointCount. Arrays may be longer than needed but not shorter, and a uniform
// knot vector need not store its values.
bool CCnurb::IsConsistent() const
{
    if (order < 1 || order > kMaxOrder || pointCount < order || segmentCount != pointCount - order + 1)
        return false;
    if (knots.order != order || knots.count != pointCount + order || knots.spans != segmentCount)
        return false;
    if (!knots.uniform && knots.values.size() != std::size_t(knots.count))
        return false;
    if (controlPoints.elements.size() < std::size_t(pointCount))
        return false;
    if (rational && weights.elements.size() < std::size_t(pointCount))
        return false;
    return true;
}

bool CCnurb::IsValid() const
{
    // A weight that is not a positive number spoils the evaluation of its
    // spans (NaN, or a division by a vanishing sum); written so NaN fails too.
    if (rational)
        for (double w : weights.elements)
            if (!(w > 0.0 && w <= DBL_MAX))
                return false;
    return IsConsistent() && CSpline::IsValid();
}

// A weighted curve answers to both GT_CNURB and GT_CNURB_RATIONAL, although GetType reports only
// the latter.
bool CCnurb::IsType(GeoType type) const
{
    if (type == GT_SPLINE_FAMILY || type == GT_CNURB)
        return true;
    return type == GT_CNURB_RATIONAL && IsWeighted();
}

// The spline family counts segment order as the degree, so a curve of order 3 reports 2 here.
int CCnurb::GetSegmentOrder(int) const { return order - 1; }

int CCnurb::GetOrderAt(double) const { return order - 1; }

CGeo* CCnurb::ToNurbs() const { return Clone(); }

// --- constructions ------------------------------------------------------------------

CCnurb* CCnurb::FromControlPoints(int k, const CMatrix2D<CVertex>& points, const CKnots& knotVector)
{
    // No curve of order 0 (nor of fewer points than its order, nor with a
    // knot vector of another length) exists: its evaluation would read past
    // the knots and its answers would be made up.
    const auto n = std::int64_t(points.GetColumns());
    // A curve of order 4 through 6 points needs exactly 10 knots. The comparison is made in 64
    // bits, so a huge column count cannot wrap before it is refused.
    if (k < 1 || k > kMaxOrder || n < k || std::int64_t(knotVector.count) != n + k)
        return nullptr;
    auto* c = new CCnurb();
    c->order = k;
    c->pointCount = static_cast<std::int32_t>(points.GetColumns());
    c->segmentCount = c->pointCount - k + 1;
    c->rational = false;
    c->controlPoints = points;
    c->knots = knotVector;
    c->knots.DetectUniform();
    c->RebuildSegmentTable();
    return c;
}

CCnurb* CCnurb::FromControlPoints(int k, const CMatrix2D<CVertex>& points, const CMatrix2D<double>& w,
                                  const CKnots& knotVector)
{
    CCnurb* c = FromControlPoints(k, points, knotVector);
    if (!c)
        return nullptr;
    // An empty matrix leaves the polynomial curve of the first overload as it is.
    if (!w.IsEmpty()) {
        // Weights that are not all positive numbers (all zero among them)
        // describe no curve: refused, not read as a polynomial one.
        const bool usable = w.elements.size() >= std::size_t(c->pointCount) &&
                            std::all_of(w.elements.begin(), w.elements.end(),
                                        [](double x) { return x > 0.0 && x <= DBL_MAX; });
        if (!usable) {
            // The curve already exists at this point and is still owned here, so it must be freed
            // before null is returned.
            delete c;
            return nullptr;
        }
        c->weights = w;
        c->rational = true;
        if (w.MaxDeviation(w.elements.front()) < kWeightTolerance) {
            c->weights = CMatrix2D<double>();
            c->rational = false;
        }
    }
    return c;
}

CCnurb* CCnurb::FromTwoPoints(const CVertex& a, const CVertex& b)
{
    auto* c = new CCnurb();
    c->order = 2;
    c->segmentCount = 1;
    c->pointCount = 2;
    c->controlPoints.Resize(2, 1);
    c->controlPoints.elements[0] = a;
    c->controlPoints.elements[1] = b;
    // Takes no arguments, so order and counts have to be in place before the call.
    c->ResetUniformKnots();
    c->RebuildSegmentTable();
    return c;
}

CCnurb* CCnurb::FromLineEntity(const CGeo& entity)
{
    return FromTwoPoints(entity.GetStartPoint(), entity.GetEndPoint());
}

CCnurb* CCnurb::FromCseg(const CCseg& cseg)
{
    auto* c = new CCnurb();
    const int n = cseg.segmentCount;
    // An unusable chain yields an empty curve of order 0 rather than null; callers have to test
    // its consistency, not the pointer.
    if (n < 1 || !cseg.IsValid())
        return c;
    // Elevation changes the chain, so it works on a copy and the caller's chain stays as it was.
    CCseg raised(cseg);
    int m = 0;
    for (int i = 0; i < n; ++i)
        m = std::max(m, raised.GetSegmentOrder(i));
    for (int i = 0; i < n; ++i)
        raised.ElevateSegmentOrder(i, m);
    // The highest order is taken again from what the elevation reached, since the counts below
    // must fit the raised points.
    m = 0;
    for (int i = 0; i < n; ++i)
        m = std::max(m, raised.GetSegmentOrder(i));

    c->order = m + 1;
    c->rational = false;
    // Neighbouring segments share an end point, so n segments of degree m have m n + 1 points. Two
    // cubic segments give 7 points of order 4 and 3 (2 - 1) + 1 = 4 spans, the zero-length ones at
    // the joint included.
    c->segmentCount = m * (n - 1) + 1;
    c->pointCount = raised.pointCount;
    c->name = cseg.GetName();
    c->controlPoints = raised.controlPoints;
    c->knots = cseg.knots;
    c->knots.MakePiecewiseBezier(m + 1);
    c->knots.DetectUniform();
    c->RebuildSegmentTable();
    return c;
}

// The sign of the sweep carries the direction: a negative one makes the end angle the smaller, and
// FromArc then reverses the arc. The result is null whenever FromArc refuses the angles.
CCnurb* CCnurb::FromCircle(const CCircle& circle)
{
    CVertex centre = circle.GetCenter();
    centre.z = 0.0;
    const double a = circle.GetStartAngle();
    const double sweep = circle.GetSweepAngle();
    return FromArc(centre, a, a + sweep, std::fabs(circle.GetRadius()));
}

CCnurb* CCnurb::FromArc(const CVertex& centre, double a, double b, double r)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    // The small allowance keeps rounding from adding a piece: a sweep a hair over a full turn
    // still gives 4 quarter pieces, not 5.
    const double pieces = std::ceil((std::fabs(hi - lo) - 1e-6) / (std::numbers::pi / 2.0));
    // Angles from a file must not decide an unbounded allocation.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(pieces) || pieces > double(kMaxSegments / 2))
        return nullptr;
    // A sweep of zero still gets one piece, so the divisions by k are defined and the curve has
    // its three points.
    const int k = pieces <= 0.0 ? 1 : static_cast<int>(pieces);
    const double step = (hi - lo) / k;
    const double half = step / 2.0;
    // A circular piece with end weights 1 needs the cosine of half its angle as middle weight,
    // about 0.7071 for 90 degrees.
    const double w = std::cos(half);
    const double t = std::tan(half);

    auto* c = new CCnurb();
    c->order = 3;
    c->rational = true;
    // Pieces share their end points: a full circle with k = 4 has 9 points, 7 spans and 2 k + 4 =
    // 12 knots.
    c->segmentCount = 2 * k - 1;
    c->pointCount = 2 * k + 1;
    c->controlPoints.Resize(std::uint32_t(c->pointCount), 1);
    c->weights.Resize(std::uint32_t(c->pointCount), 1);
    std::vector<double> kv;
    kv.reserve(std::size_t(2 * k + 4));
    kv.push_back(lo);
    const CVertex zAxis(0.0, 0.0, 1.0);
    for (int j = 0; j <= k; ++j) {
        // The last angle is hi itself, not a sum of steps, so the end point and end knots carry no
        // accumulated rounding.
        const double angle = j == k ? hi : lo + j * step;
        const std::size_t i = std::size_t(2 * j);
        c->controlPoints.elements[i] = CVertex(r, 0.0, 0.0).RotateAboutAxis(zAxis, angle);
        c->weights.elements[i] = 1.0;
        if (j >= 1) {
            // The middle point lies on the tangent at q, a distance r tan(half) along it. With r =
            // 1, q = (1, 0) and a 90 degree piece it is (1, 1). Using q as its own radius vector
            // works only because the arc is still centred on the origin.
            const CVertex& q = c->controlPoints.elements[i - 2];
            c->controlPoints.elements[i - 1] = CVertex(q.x - t * q.y, q.y + t * q.x, q.z);
            c->weights.elements[i - 1] = w;
        }
        // Each piece boundary becomes a double knot; the extra lo and hi pushed outside the loop
        // make the two ends triple. One piece gives lo, lo, lo, hi, hi, hi.
        kv.push_back(angle);
        kv.push_back(angle);
    }
    kv.push_back(hi);
    c->knots = FullKnotVector(3, std::move(kv));
    c->knots.DetectUniform();
    c->RebuildSegmentTable();
    // The arc was built upwards from lo to hi, so a descending request is met by turning points,
    // weights and knots together.
    if (a > b) {
        c->controlPoints.Reverse(0);
        c->RebuildSegmentTable();
        c->weights.Reverse(0);
        c->knots.Reverse();
    }
    c->Translate(CVektor(centre));
    return c;
}

CCnurb* CCnurb::FromConic(const CConic& conic)
{
    const CVertex ps = conic.GetStartPoint();
    const CVertex pe = conic.GetEndPoint();
    // Coinciding ends have equal tangents, whose angle reads as zero although an ellipse makes a
    // full turn; the first test below replaces it.
    const bool closed = Distance(ps, pe) < 1e-6;

    // Piece ends sit at even indices; the tangent list runs parallel.
    std::vector<CVertex> pts{ps, CVertex(), pe};
    std::vector<CVektor> tangents{conic.TangentAt(ps.x, ps.y), CVektor(), conic.TangentAt(pe.x, pe.y)};
    const CVertex zAxis(0.0, 0.0, 1.0);
    bool firstTest = true;
    bool split = true;
    while (split && pts.size() != 9) {
        split = false;
        // The size is read anew each round, so the second half of a fresh split is tested in the
        // same pass. A full ellipse goes from 3 points to 5 and 7 in the first pass and to 9 in
        // the second, ending as four pieces of 90 degrees of tangent turn.
        for (std::size_t i = 2; i <= pts.size() - 1; i += 2) {
            const CVektor& ta = tangents[i - 2];
            const CVektor& tb = tangents[i];
            // The cross product extends the angle to a full turn: from (1, 0) to (0, -1) the plain
            // angle is 90 degrees, the cross product is negative, and h becomes 270 degrees.
            double h = CVertex::AngleTo(ta, tb);
            if (Cross(ta, tb).z < 0.0)
                h = 2.0 * std::numbers::pi - h;
            double phi = conic.kind == CConic::kEllipse ? h : 2.0 * std::numbers::pi - h;
            if (firstTest && closed && conic.kind == CConic::kEllipse)
                phi = 2.0 * std::numbers::pi;
            // The full turn belongs to the undivided curve only; after a split the pieces have
            // distinct ends and are measured by their tangents.
            firstTest = false;
            if (!(phi > 2.0 * std::numbers::pi / 3.0) || pts.size() >= 9)
                continue;
            // Both tm and q are values computed before the inserts, which may move the vector's
            // storage and invalidate ta and tb.
            const CVektor tm = ta.RotateVectorAboutAxis(zAxis, phi / 2.0);
            const CVertex q = ConicPointWithTangent(conic, tm.x, tm.y);
            // A split point the conic cannot give (a direction along a
            // parabola's axis) leaves the piece whole.
            if (!q.IsFinite())
                continue;
            // Two slots go in at once: the split point at the even index i and, after it, the
            // still empty middle point of the second half. This keeps ends at even and middle
            // points at odd indices.
            pts.insert(pts.begin() + std::ptrdiff_t(i), 2, CVertex());
            tangents.insert(tangents.begin() + std::ptrdiff_t(i), 2, CVektor());
            pts[i] = q;
            tangents[i] = tm;
            split = true;
        }
    }

    auto* c = new CCnurb();
    c->order = 3;
    c->rational = true;
    c->pointCount = static_cast<std::int32_t>(pts.size());
    c->segmentCount = c->pointCount - 2;
    c->weights.ResizeFill(std::uint32_t(c->pointCount), 1, 1.0);
    for (std::size_t i = 1; i < pts.size(); i += 2) {
        const Line3D l1(pts[i - 1], tangents[i - 1]);
        const Line3D l2(pts[i + 1], tangents[i + 1]);
        // The middle control point of a quadratic piece is where its two end tangents meet.
        pts[i] = ClosestPointOfTwoLines(l1, l2, 0);
        const CVertex M = LerpPoint(pts[i - 1], pts[i + 1], 0.5);
        const CVertex S = conic.IntersectRay(M, Normalized(pts[i] - M));
        const double sp = DistanceXY(S, pts[i]);
        // With end weights 1, the middle weight is the ratio in which the conic divides the way
        // from chord midpoint M to the control point. A quarter of the unit circle has M = (0.5,
        // 0.5), control point (1, 1) and S = (0.7071, 0.7071), so 0.2929 / 0.4142 = 0.7071. The
        // fixed large weight avoids dividing by zero when S falls on the control point.
        c->weights.elements[i] = sp <= 1e-20 ? 1000000.0 : DistanceXY(M, S) / sp;
    }
    c->controlPoints.Resize(std::uint32_t(c->pointCount), 1);
    std::copy(pts.begin(), pts.end(), c->controlPoints.elements.begin());

    // Nine points have 7 spans and 4 pieces, so the loop adds 0.25, 0.5 and 0.75 twice each; with
    // three knots at either end that makes the 12 required. A single piece adds none.
    const int pieces = (c->segmentCount - 1) / 2 + 1;
    std::vector<double> kv{0.0, 0.0, 0.0};
    for (int i = 1; i <= c->segmentCount / 2; ++i) {
        kv.push_back(double(i) / pieces);
        kv.push_back(double(i) / pieces);
    }
    kv.insert(kv.end(), 3, 1.0);
    c->knots = FullKnotVector(3, std::move(kv));
    c->knots.Tidy();
    c->RebuildSegmentTable();
    return c;
}

// --- comparison and storage ---------------------------------------------------------

bool CCnurb::IsEqual(const CSpline& other, double distance) const
{
    if (this == &other)
        return true;
    if (!CSpline::IsEqual(other, distance))
        return false;
    const auto* o = dynamic_cast<const CCnurb*>(&other);
    // The flag byte counts only as zero or not zero, so different nonzero values compare equal.
    if (!o || order != o->order || IsWeighted() != o->IsWeighted() || (spareFlag != 0) != (o->spareFlag != 0))
        return false;
    if (weights.GetColumns() != o->weights.GetColumns() || weights.elements.size() != o->weights.elements.size())
        return false;
    // The distance goes to the base comparison only; weights must match exactly, and a NaN weight
    // equals nothing, not even another NaN. The sizes were matched above, so the index fits both
    // arrays.
    for (std::size_t i = 0; i < weights.elements.size(); ++i) {
        if (!(weights.elements[i] == o->weights.elements[i]))
            return false;
    }
    return true;
}

void CCnurb::Serialize(CObjectArchive& ar)
{
    // The spline part carries counts, knots, name and points, so the record
    // restores a curve on its own; the NURBS record follows it.
    CSpline::Serialize(ar);
    if (ar.IsStoring()) {
        // The order of writing is the format: order, rational flag, spare byte, weights if
        // rational, then points. The loading branch below must read in the same sequence and
        // widths.
        ar << std::int16_t(order) << std::uint8_t(rational ? 1 : 0) << spareFlag;
        if (rational) {
            // A missing weight is written as 1, so the record holds exactly pointCount weights, as
            // the loader expects.
            for (std::int32_t i = 0; i < pointCount; ++i)
                ar << (std::size_t(i) < weights.elements.size() ? weights.elements[std::size_t(i)] : 1.0);
        }
        for (std::int32_t i = 0; i < pointCount; ++i) {
            const CVertex& v = controlPoints.elements[std::size_t(i)];
            ar << v.x << v.y << v.z;
        }
        return;
    }
    std::int16_t k = 0;
    std::uint8_t flag = 0, spare = 0;
    ar >> k >> flag >> spare;
    // The point count comes from the spline part just loaded; the NURBS record does not repeat it.
    const std::size_t n = std::size_t(std::max(pointCount, 0));
    // Eight bytes per weight and three doubles per point: 9 rational points need 72 + 216 = 288
    // bytes. The test comes before the arrays are sized, so a false count cannot cause a large
    // allocation.
    const std::size_t need = (flag ? 8 : 0) * n + 24 * n;
    if (need > ar.Remaining())
        throw CObjectArchiveException("NURBS curve record exceeds the archive");
    // Weights and points are read into locals and moved in at the end, so an exception on the way
    // leaves the members set below untouched.
    CMatrix2D<double> w;
    if (flag) {
        w.Resize(std::uint32_t(n), 1);
        for (double& x : w.elements)
            ar >> x;
    }
    CMatrix2D<CVertex> grid(std::uint32_t(n), 1);
    for (CVertex& v : grid.elements)
        ar >> v.x >> v.y >> v.z;
    order = k;
    rational = flag != 0;
    spareFlag = spare;
    weights = std::move(w);
    controlPoints = std::move(grid);
    RebuildSegmentTable();
}

// --- simple editing ---------------------------------------------------------------

void CCnurb::Transform(const CTransform& t)
{
    // Affine maps commute with the rational blend: mapping the control
    // points maps the curve.
    DeleteWireframe();
    controlPoints.Transform(t);
}

void CCnurb::SetStartPoint(const CVertex& p)
{
    DeleteWireframe();
    if (!controlPoints.elements.empty())
        controlPoints.elements.front() = p;
}

void CCnurb::SetEndPoint(const CVertex& p)
{
    DeleteWireframe();
    // The last point is found through pointCount, not back(), because the matrix may hold more
    // points than the curve uses.
    if (pointCount > 0 && controlPoints.elements.size() >= std::size_t(pointCount))
        controlPoints.elements[std::size_t(pointCount) - 1] = p;
}

// The box may be larger than the curve: points (0, 0), (1, 2), (2, 0) of a single quadratic piece
// give a box up to y = 2, while the curve reaches only y = 1.
BoundingBox CCnurb::GetBoundingBox() const
{
    // The curve lies in the hull of its control points (positive weights).
    BoundingBox box;
    for (const CVertex& p : controlPoints.elements)
        box.Grow(p);
    return box;
}
