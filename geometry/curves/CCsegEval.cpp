// Evaluation and editing of Bezier segment chains: points, derivatives,
// curvature, parts, order elevation, straight extensions, transforms,
// comparison and conversion. Evaluation allocates nothing.

#include "geometry/core/CTransform.h"
#include "geometry/curves/BezierSegment.h"
#include "geometry/curves/CCseg.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

// Set from outside through SetCsegToNurbsConverter. While it is null, ToNurbs returns null.
CsegToNurbsFn g_csegToNurbs = nullptr;

} // namespace

void SetCsegToNurbsConverter(CsegToNurbsFn fn) { g_csegToNurbs = fn; }

// Guards the raw pointer arithmetic of the evaluation: the segment needs an order, a start entry
// with another after it, and its last point inside the grid. A cubic starting at point 3 needs at
// least 7 points.
bool CCseg::SegmentInGrid(int segment) const
{
    if (segment < 0 || segment >= segmentCount || std::size_t(segment) >= order.GetSize() ||
        std::size_t(segment) + 1 >= segmentStart.size())
        return false;
    return std::size_t(segmentStart[std::size_t(segment)]) + order[std::size_t(segment)] <
           controlPoints.elements.size();
}

// Returns the segment for t, with u as the parameter inside it and h as its width in chain
// parameters.
int CCseg::LocalParam(double t, double& u, double& h) const
{
    const int i = knots.FindSpan(t);
    u = knots.ToLocal(t, i);
    h = BoundaryParam(i + 1) - BoundaryParam(i);
    return i;
}

// BezierDerivative works in the local parameter, so the chain rule divides by h, and by h squared
// for the second derivative. A segment of width 2 thus halves the first and quarters the second.
// Nothing is checked here; callers test SegmentInGrid first.
CVektor CCseg::FirstDerivativeOn(int segment, double u, double h) const
{
    const CVertex* cp = controlPoints.elements.data() + segmentStart[std::size_t(segment)];
    const CVertex d = BezierDerivative(cp, order[std::size_t(segment)], u);
    return CVektor(d.x / h, d.y / h, d.z / h);
}

CVektor CCseg::SecondDerivativeOn(int segment, double u, double h) const
{
    const CVertex* cp = controlPoints.elements.data() + segmentStart[std::size_t(segment)];
    const CVertex d = BezierSecondDerivative(cp, order[std::size_t(segment)], u);
    const double h2 = h * h;
    return CVektor(d.x / h2, d.y / h2, d.z / h2);
}

bool CCseg::LocateSegment(double t, int& segment, double& u, double& h) const
{
    if (segmentCount < 1)
        return false;
    segment = LocalParam(t, u, h);
    return SegmentInGrid(segment);
}

// If t leads to no usable segment, the result is a default vertex; the derivatives likewise return
// a default vector.
CVertex CCseg::PointAt(double t) const
{
    int i;
    double u, h;
    if (!LocateSegment(t, i, u, h))
        return CVertex();
    return BezierPoint(controlPoints.elements.data() + segmentStart[std::size_t(i)], order[std::size_t(i)], u);
}

CVektor CCseg::DerivativeAt(double t) const
{
    int i;
    double u, h;
    if (!LocateSegment(t, i, u, h))
        return CVektor();
    return FirstDerivativeOn(i, u, h);
}

CVektor CCseg::SecondDerivativeAt(double t) const
{
    int i;
    double u, h;
    if (!LocateSegment(t, i, u, h))
        return CVektor();
    return SecondDerivativeOn(i, u, h);
}

// At a knot, k picks the side. If t falls on the start of segment 1 and k is 0, the result is
// taken at the end of segment 0. Away from knots k has no effect.
CVektor CCseg::DerivativeAtSide(double t, int k) const
{
    if (segmentCount < 1)
        return CVektor();
    double u, h;
    int i = LocalParam(t, u, h);
    if (knots.IsAtKnot(t)) {
        if (std::fabs(u) < 1e-6 && k < i && i > 0) {
            --i;
            u = 1.0;
        } else if (std::fabs(u - 1.0) < 1e-6 && i < segmentCount - 1 && i < k) {
            ++i;
            u = 0.0;
        }
        // The neighbour may have another width, and the derivative must be scaled with its own.
        h = BoundaryParam(i + 1) - BoundaryParam(i);
    }
    if (!SegmentInGrid(i))
        return CVektor();
    return FirstDerivativeOn(i, u, h);
}

void CCseg::GetDerivatives(double t, int span, std::array<CVektor, 2>& out) const
{
    out[0] = CVektor();
    out[1] = CVektor();
    if (segmentCount < 1)
        return;
    // The caller's span is used without searching for t, so a joint can be evaluated from either
    // neighbour.
    const int k = std::clamp(span, 0, segmentCount - 1);
    if (!SegmentInGrid(k))
        return;
    const double u = knots.ToLocal(t, k);
    const double h = BoundaryParam(k + 1) - BoundaryParam(k);
    out[0] = FirstDerivativeOn(k, u, h);
    // Below order 2 the second derivative stays the zero vector set above.
    if (order[std::size_t(k)] >= 2)
        out[1] = SecondDerivativeOn(k, u, h);
}

void CCseg::GetDerivatives(double t, std::array<CVektor, 2>& out) const
{
    GetDerivatives(t, knots.FindSpan(t), out);
}

double CCseg::GetMaxCurvature() const
{
    double best = 0.0;
    for (int i = 0; i < segmentCount; ++i) {
        // Each curved segment is sampled once, in the middle of its span. Straight ones are
        // skipped, so a chain of lines gives 0.
        if (GetSegmentOrder(i) > 1)
            best = std::max(best, CurvatureAt(knots.SpanMid(i)));
    }
    return best;
}

void CCseg::GetPart(double a, double b)
{
    if (segmentCount < 1)
        return;
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (std::fabs(BoundaryParam(0) - lo) > 1e-12)
        SplitAt(lo, 1);
    // The split at lo may have added a segment, so segmentCount is read again.
    if (std::fabs(BoundaryParam(segmentCount) - hi) > 1e-12)
        SplitAt(hi, 1);
    const int p = knots.NearestBoundary(lo);
    const int q = knots.NearestBoundary(hi);
    if (q < p)
        return;  // unsorted knots (refused by IsValid): no range to keep
    if (p > 0 || q < segmentCount) {
        // Taken from the old index, before the orders shift. Keeping segments 1 and 2 of orders 1,
        // 3, 2, 1 gives first = 1, orders 3 and 2, and 6 points.
        const std::size_t first = segmentStart[std::size_t(p)];
        std::move(order.orders.begin() + p, order.orders.begin() + q, order.orders.begin());
        order.orders.resize(std::size_t(std::max(q - p, 0)));
        segmentCount = std::int32_t(order.GetSize());
        pointCount = order.SumOfOrders() + 1;
        controlPoints.Crop(std::uint32_t(first), 0, std::uint32_t(pointCount), 1);
        BuildSegmentIndex();
        knots.Extract(p, q);
    }
    // The part was cut in ascending order; a > b asks for the opposite direction.
    if (a > b)
        Reverse();
}

bool CCseg::ElevateSegmentOrder(int segment, int m)
{
    if (segment < 0 || segment >= segmentCount || !SegmentInGrid(segment))
        return false;
    const int k0 = order[std::size_t(segment)];
    // Orders above the evaluation limit could not be evaluated afterwards.
    if (m <= k0 || m > kMaxBezierOrder)
        return false;
    const int c = m - k0;
    const std::size_t s = segmentStart[std::size_t(segment)];
    controlPoints.Insert(std::uint32_t(s), 0, std::uint32_t(c), 2, CVertex());
    // Each step starts one slot nearer the front with the order one higher. From order 1 to 3 it
    // runs at s + 1 with order 1, then at s with order 2.
    for (int step = 0; step < c; ++step)
        ElevateBezierInPlace(controlPoints.elements.data() + s + std::size_t(c - step - 1), k0 + step);
    pointCount += c;
    order[std::size_t(segment)] = std::uint8_t(m);
    // Later segments now start c points further on, so the index must be rebuilt.
    BuildSegmentIndex();
    return true;
}

namespace {

// Appends a straight segment of parameter length 1 from the chain's end to p.
void AppendStraightSegment(CCseg& chain, const CVertex& p)
{
    // Read before the new knot moves the end. The grid, orders, counts and knots all grow by one
    // segment before the index is rebuilt.
    const double end = chain.GetEndParam();
    chain.order.orders.push_back(1);
    chain.controlPoints.Insert(chain.controlPoints.columns, 0, 1, 0, p);
    chain.pointCount += 1;
    chain.segmentCount += 1;
    chain.knots.InsertKnot(end + 1.0, 1);
    chain.BuildSegmentIndex();
}

} // namespace

void CCseg::CloseWithLine(double tolerance)
{
    const CVertex start = GetStartPoint();
    // A gap equal to the tolerance still gets a line.
    if (tolerance > Distance(start, GetEndPoint()))
        return;
    AppendStraightSegment(*this, start);
}

void CCseg::PrependLineFrom(const CVertex& p)
{
    if (Distance(p, GetStartPoint()) < 1e-6)
        return;
    const double start = GetStartParam();
    order.orders.insert(order.orders.begin(), 1);
    controlPoints.Insert(0, 0, 1, 0, p);
    pointCount += 1;
    segmentCount += 1;
    // The new knot lies 1 before the old start, so the parameters of the existing segments do not
    // change.
    knots.InsertKnot(start - 1.0, 1);
    BuildSegmentIndex();
}

void CCseg::AppendLineTo(const CVertex& p)
{
    if (Distance(p, GetEndPoint()) < 1e-6)
        return;
    AppendStraightSegment(*this, p);
}

void CCseg::SetStartPoint(const CVertex& p)
{
    if (!controlPoints.elements.empty())
        controlPoints.elements.front() = p;
}

void CCseg::SetEndPoint(const CVertex& p)
{
    // The last point is found through the column count, as the grid may hold further rows.
    if (controlPoints.columns > 0 && controlPoints.elements.size() >= controlPoints.columns)
        controlPoints.elements[controlPoints.columns - 1] = p;
}

void CCseg::Transform(const CTransform& t)
{
    DeleteWireframe();
    controlPoints.Transform(t);
}

CGeo* CCseg::ToBezier(double tolerance) const
{
    (void)tolerance;  // a chain is already in Bezier form
    // The caller gets a new object and owns it.
    return new CCseg(*this);
}

CGeo* CCseg::ToNurbs() const { return g_csegToNurbs ? g_csegToNurbs(*this) : nullptr; }

void CCseg::DumpControlPoints() const
{
    // Diagnostic only: each line is formatted into a fixed buffer and
    // dropped, as the trace output it once fed no longer exists.
    char buffer[256];
    fmt::format_to_n(buffer, sizeof buffer - 1, "{}\n", pointCount);
    for (std::size_t i = 0; i < controlPoints.elements.size(); ++i) {
        const CVertex& v = controlPoints.elements[i];
        fmt::format_to_n(buffer, sizeof buffer - 1, "{}: {:f}, {:f}, {:f}\n", i, v.x, v.y, v.z);
    }
}
