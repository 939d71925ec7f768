// Joins, appends and blends of Bezier segment chains.
//
// The knots of a joined chain continue the first chain's parameter range,
// and a connecting straight segment always gets a parameter span of exactly
// 1, so that parameters of the first piece stay valid in the result.

#include "geometry/curves/CCseg.h"

#include "geometry/curves/ArcControlPoints.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Ends closer than this coincide.
constexpr double kJoinTol = 1e-6;

// A chain whose counts, orders, knots and grid agree; anything else is not
// touched by the joins (they would read past its points).
bool IsUsable(const CCseg& c)
{
    // Neighbouring segments share their joint, so a chain has one point more than the sum of its
    // orders: orders 3 and 1 need 5 points.
    return c.segmentCount >= 1 && c.order.GetSize() == std::size_t(c.segmentCount)
           && c.pointCount == c.order.SumOfOrders() + 1 && c.controlPoints.GetRows() == 1
           && c.controlPoints.columns == std::uint32_t(c.pointCount) && c.knots.count >= 1;
}

// Copies the grid of src into dst's single row from column c0 on.
void PastePoints(CCseg& dst, std::uint32_t c0, const CCseg& src)
{
    dst.controlPoints.SetBlock(c0, 0, src.controlPoints);
}

}  // namespace

// Puts a straight segment from q in front of a copy of c. Its knot goes 1 below c's start, so a
// chain over 0 to 2 becomes one over -1 to 2 and c's own parameters keep their meaning. The caller
// owns the result, a plain copy of c when q is within 1e-6 of the start or c is not usable.
CCseg* CCseg::FromPointAndCseg(const CVertex& q, const CCseg& c)
{
    if (!IsUsable(c) || Distance(q, c.GetStartPoint()) < kJoinTol)
        return new CCseg(c);
    auto* out = new CCseg();
    out->SetColor(c.GetColor());
    out->segmentCount = c.segmentCount + 1;
    out->pointCount = c.pointCount + 1;
    out->order.orders.reserve(c.order.GetSize() + 1);
    out->order.orders.push_back(1);
    out->order.orders.insert(out->order.orders.end(), c.order.orders.begin(), c.order.orders.end());
    out->controlPoints = c.controlPoints;
    out->controlPoints.Insert(0, 0, 1, 0, q);
    out->knots = c.knots;
    out->knots.InsertKnot(c.GetStartParam() - 1.0, 1);
    out->BuildSegmentIndex();
    return out;
}

// Counterpart of FromPointAndCseg at the other end: the point goes behind the last column and the
// knot 1 past the end, so no parameter of c shifts.
CCseg* CCseg::FromCsegAndPoint(const CCseg& c, const CVertex& q)
{
    if (!IsUsable(c) || Distance(q, c.GetEndPoint()) < kJoinTol)
        return new CCseg(c);
    auto* out = new CCseg();
    out->SetColor(c.GetColor());
    out->segmentCount = c.segmentCount + 1;
    out->pointCount = c.pointCount + 1;
    out->order = c.order;
    out->order.orders.push_back(1);
    out->controlPoints = c.controlPoints;
    out->controlPoints.Insert(std::uint32_t(c.pointCount), 0, 1, 0, q);
    out->knots = c.knots;
    out->knots.InsertKnot(c.GetEndParam() + 1.0, 1);
    out->BuildSegmentIndex();
    return out;
}

void CCseg::AppendPoint(const CVertex& q)
{
    if (!IsUsable(*this))
        return;
    AppendLineTo(q);
}

// Grows this chain in place, bridging ends that lie 1e-6 or more apart with a straight segment. If
// either chain is unusable or the knot orders differ, nothing changes and the caller is not told.
void CCseg::Append(const CCseg& other)
{
    if (!IsUsable(*this) || !IsUsable(other) || knots.order != other.knots.order)
        return;
    // Appending a chain to itself reads the source while growing it.
    const CCseg copy(other);
    const CCseg& d = copy;
    const CVertex e = GetEndPoint();
    const bool shared = Distance(e, d.GetStartPoint()) < kJoinTol;
    // Kept because pointCount is overwritten before the paste column is worked out from the old
    // count.
    const std::int32_t oldPoints = pointCount;

    segmentCount += d.segmentCount;
    pointCount = oldPoints + d.pointCount;
    // A shared joint is stored once: 4 and 2 points give 5. Across a gap both ends stay, giving 6
    // points for orders 3, 1, 1.
    if (shared) {
        pointCount -= 1;
    } else {
        segmentCount += 1;
        order.orders.push_back(1);
    }
    order.orders.insert(order.orders.end(), d.order.orders.begin(), d.order.orders.end());
    controlPoints.Resize(std::uint32_t(pointCount), 1);
    const std::uint32_t p = std::uint32_t(shared ? oldPoints - 1 : oldPoints);
    PastePoints(*this, p, d);
    // The paste has put d's start over the joint; writing the old end back keeps this chain's last
    // segment exact.
    if (shared)
        controlPoints(p, 0) = e;
    knots.Join(d.knots, shared);
    BuildSegmentIndex();
}

// Joins two chains at the pair of ends that lies closest, turning b round if needed; a is never
// reversed. Modes 3 and 4 go to Blend, where tolerance serves as the blend size and null can come
// back. The caller owns the result.
CCseg* CCseg::FromJoin(const CCseg* a, const CCseg* b, int mode, double tolerance)
{
    if (a && b && mode == 3)
        return Blend(*a, *b, tolerance);
    if (a && b && mode == 4)
        return Blend(*a, *b, 0.0);
    if (!a && !b)
        return nullptr;
    if (!b || (a && !IsUsable(*b)))
        return new CCseg(*a);
    if (!a || !IsUsable(*a))
        return new CCseg(*b);

    const CVertex as = a->GetStartPoint(), ae = a->GetEndPoint();
    const CVertex bs = b->GetStartPoint(), be = b->GetEndPoint();
    const double dAeBs = Distance(ae, bs), dAeBe = Distance(ae, be);
    const double dAsBs = Distance(as, bs), dAsBe = Distance(as, be);

    // Ties keep a first and b as it runs.
    const CCseg* first = a;
    const CCseg* second = b;
    std::unique_ptr<CCseg> reversed;
    // Here a's start is the nearer end, so b must run first, and is reversed if its start is what
    // lies there. With a from x = 0 to 1 and b from 0 to -1, b is turned to run from -1 to 0 and a
    // follows.
    if (std::min(dAeBs, dAeBe) > std::min(dAsBs, dAsBe)) {
        first = b;
        second = a;
        if (dAsBe > dAsBs) {
            reversed = std::make_unique<CCseg>(*b);
            reversed->Reverse();
            first = reversed.get();
        }
    } else if (dAeBs > dAeBe) {
        reversed = std::make_unique<CCseg>(*b);
        reversed->Reverse();
        second = reversed.get();
    }
    if (first->knots.order != second->knots.order)
        return new CCseg(*a);

    const CVertex fe = first->GetEndPoint();
    const CVertex ss = second->GetStartPoint();
    const bool shared = Distance(fe, ss) < tolerance;

    auto* out = new CCseg();
    out->segmentCount = first->segmentCount + second->segmentCount + (shared ? 0 : 1);
    out->pointCount = first->pointCount + second->pointCount - (shared ? 1 : 0);
    out->order = first->order;
    if (!shared)
        out->order.orders.push_back(1);
    out->order.orders.insert(out->order.orders.end(), second->order.orders.begin(), second->order.orders.end());
    out->controlPoints.Resize(std::uint32_t(out->pointCount), 1);
    PastePoints(*out, 0, *first);
    // With a shared joint this is first's last column, so second's start overwrites it and the
    // joint must be written after both pastes.
    const std::uint32_t col = std::uint32_t(out->pointCount - second->pointCount);
    PastePoints(*out, col, *second);
    if (shared) {
        // The choice follows running order, not argument order, since first may be b: mode 1 takes
        // second's start, mode 2 the midpoint, other modes first's end.
        CVertex joint = fe;
        if (mode == 1)
            joint = ss;
        else if (mode == 2)
            joint = LerpPoint(fe, ss, 0.5);
        out->controlPoints(col, 0) = joint;
    }
    out->knots = first->knots;
    out->knots.Join(second->knots, shared);
    out->BuildSegmentIndex();
    return out;
}

// Connects a's end to b's start by one cubic. The loop finds the touching points, then each chain
// is trimmed back or lengthened by a straight piece to reach its point. Returns null when an input
// or an adjusted piece is unusable.
CCseg* CCseg::Blend(const CCseg& a, const CCseg& b, double x)
{
    if (!IsUsable(a) || !IsUsable(b))
        return nullptr;
    const double aStart = a.GetStartParam(), aEnd = a.GetEndParam();
    const double bStart = b.GetStartParam(), bEnd = b.GetEndParam();
    double d = aEnd;
    double e = bStart;
    CVertex sa = a.PointAt(d);
    CVertex sb = b.PointAt(e);
    for (int round = 0; round < 50; ++round) {
        const CVertex pa = a.PointAt(d);
        const CVektor ta = Normalized(a.DerivativeAt(d));
        const CVertex pb = b.PointAt(e);
        const CVektor tb = Normalized(b.DerivativeAt(e));
        const CVertex corner = ClosestPointOfTwoLines(Line3D(pa, ta), Line3D(pb, tb), 0);
        // Tangent length of a fillet of radius x: for x = 2 and a 90 degree turn it is 2 * tan(45
        // degrees) = 2. With x = 0 both points fall on the corner.
        const double c = x * std::tan(CVertex::AngleTo(ta, tb) / 2.0);
        sa = corner - c * ta;
        sb = corner + c * tb;
        // The parameters stop at the facing ends, while sa and sb may lie beyond them; that
        // difference later decides between lengthening and trimming.
        const double d2 = std::min(a.ProjectPoint(d, sa), aEnd);
        const double e2 = std::max(b.ProjectPoint(e, sb), bStart);
        const bool done = std::fabs(e2 - e) + std::fabs(d2 - d) < 1e-6;
        d = d2;
        e = e2;
        if (done)
            break;
    }

    std::unique_ptr<CCseg> pa;
    if (d >= aEnd && Distance(sa, a.GetEndPoint()) > kJoinTol) {
        pa.reset(FromCsegAndPoint(a, sa));
    } else {
        pa = std::make_unique<CCseg>(a);
        pa->GetPart(aStart, d);
    }
    std::unique_ptr<CCseg> pb;
    if (e <= bStart && Distance(sb, b.GetStartPoint()) > kJoinTol) {
        pb.reset(FromPointAndCseg(sb, b));
    } else {
        pb = std::make_unique<CCseg>(b);
        pb->GetPart(e, bEnd);
    }
    if (!IsUsable(*pa) || !IsUsable(*pb))
        return nullptr;

    CMatrix2D<CVertex> cubic(4, 1);
    cubic(0, 0) = sa;
    cubic(3, 0) = sb;
    FitCubicArcTangents(cubic, pa->DerivativeAt(pa->GetEndParam()), pb->DerivativeAt(pb->GetStartParam()), 0);

    auto* out = new CCseg();
    out->segmentCount = pa->segmentCount + pb->segmentCount + 1;
    // The cubic adds only its two inner points, as its ends are already in pa and pb: two straight
    // lines give 2 + 2 + 2 = 6 points for orders 1, 3, 1.
    out->pointCount = pa->pointCount + pb->pointCount + 2;
    out->order = pa->order;
    out->order.orders.push_back(3);
    out->order.orders.insert(out->order.orders.end(), pb->order.orders.begin(), pb->order.orders.end());
    out->controlPoints.Resize(std::uint32_t(out->pointCount), 1);
    PastePoints(*out, 0, *pa);
    out->controlPoints(std::uint32_t(pa->pointCount), 0) = cubic(1, 0);
    out->controlPoints(std::uint32_t(pa->pointCount) + 1, 0) = cubic(2, 0);
    PastePoints(*out, std::uint32_t(pa->pointCount) + 2, *pb);
    out->ResetUniformKnots();
    out->BuildSegmentIndex();
    return out;
}
