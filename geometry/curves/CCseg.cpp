// Bezier segment chains: construction from orders and points, the segment
// start table, storage, reversal, splitting and reparametrisation.

#include "geometry/curves/CCseg.h"

#include "geometry/core/FlatRecordIO.h"
#include "geometry/curves/BezierSegment.h"
#include "geometry/curves/SplineWireframeHooks.h"

#include <algorithm>
#include <cmath>

// Keeps four things in step for a chain of Bezier segments: the order bytes, the start table
// derived from them, the shared-joint control points and the breakpoints. The order bytes are the
// source, and BuildSegmentIndex turns them into point offsets, so it has to run again after they
// change and before anything looks up a segment's points. Loading, reversing and splitting
// therefore finish their order changes with a rebuild. IsValid checks what the construction and
// loading paths accept without testing.
KS_IMPLEMENT_DYNCREATE(CCseg, CSpline)

namespace {

// Count and element-size words that precede the order bytes in the flat record.
constexpr std::size_t kOrderHeaderSize = 16;

} // namespace

CCseg::CCseg(const CCseg& other) : CSpline(other), order(other.order)
{
    // The start table is derived data, so it is rebuilt from the copied orders.
    BuildSegmentIndex();
}

CCseg& CCseg::operator=(const CCseg& other)
{
    if (this == &other)
        return *this;
    CSpline::operator=(other);
    order = other.order;
    BuildSegmentIndex();
    return *this;
}

CCseg* CCseg::FromPointsAndOrders(const std::vector<CVertex>& points, const COrder& orders)
{
    // Orders 3 and 1 need 3 + 1 + 1 = 5 points, because the two segments share their joint;
    // surplus points are ignored.
    if (points.size() < std::size_t(orders.SumOfOrders()) + 1)
        return nullptr;
    // A segment of order 0 is a single point: no piece of curve, and the
    // evaluation has no basis for it.
    for (std::uint8_t m : orders.orders)
        if (m < 1 || m > kMaxBezierOrder)
            return nullptr;
    return CCsegFromKnots(points, orders, CKnots());
}

// The range of the orders is not tested here, so an order of 0 or above the maximum only shows up
// in IsValid.
CCseg* CCseg::CCsegFromKnots(const std::vector<CVertex>& points, const COrder& orders, const CKnots& knots)
{
    auto* chain = new CCseg();
    chain->order = orders;
    chain->segmentCount = std::int32_t(orders.GetSize());
    chain->pointCount = orders.SumOfOrders() + 1;
    if (knots.values.empty())
        chain->ResetUniformKnots();
    else
        chain->knots = knots;
    if (points.size() >= std::size_t(chain->pointCount)) {
        chain->controlPoints.Resize(std::uint32_t(chain->pointCount), 1);
        std::copy_n(points.begin(), chain->pointCount, chain->controlPoints.elements.begin());
        chain->BuildSegmentIndex();
    }
    return chain;
}

// Running sum of the orders: 3, 1, 2 gives starts 0, 3, 4, 6. The extra last entry is the index of
// the chain's final point, and an empty chain gets the single entry 0.
void CCseg::BuildSegmentIndex()
{
    const std::size_t n = order.GetSize();
    segmentStart.resize(n + 1);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        segmentStart[i] = sum;
        sum += order[i];
    }
    segmentStart[n] = sum;
}

int CCseg::GetSegmentOrder(int segment) const
{
    // Taking the smaller count keeps the lookup inside the order bytes even when segmentCount
    // disagrees with them. Segment numbers beyond either end answer with the nearest segment's
    // order.
    const int n = std::min<int>(segmentCount, int(order.GetSize()));
    if (n < 1)
        return 0;
    return order[std::size_t(std::clamp(segment, 0, n - 1))];
}

int CCseg::GetOrderAt(double t) const { return GetSegmentOrder(knots.FindSpan(t)); }

bool CCseg::IsValid() const
{
    if (order.GetSize() != std::size_t(std::max(segmentCount, 0)))
        return false;
    // The evaluation keeps its basis values in arrays sized for order 15.
    for (std::uint8_t m : order.orders) {
        if (m < 1 || m > kMaxBezierOrder)
            return false;
    }
    // A chain's knots are its n + 1 breakpoints in ascending order; span
    // search and cutting rely on that, whatever a stored record says.
    if (knots.order != 0 || knots.spans != segmentCount)
        return false;
    for (std::size_t i = 1; i < knots.values.size(); ++i) {
        // Written as a negated comparison so that a NaN knot fails too; equal neighbours pass.
        if (!(knots.values[i - 1] <= knots.values[i]))
            return false;
    }
    return CSpline::IsValid();
}

bool CCseg::IsEqual(const CSpline& other, double distance) const
{
    if (this == &other)
        return true;
    if (!CSpline::IsEqual(other, distance))
        return false;
    // Orders must match exactly, as the distance applies only to the base comparison; a spline of
    // another class is never equal.
    const CCseg* chain = KsDynamicDowncast<CCseg>(&other);
    return chain != nullptr && chain->order == order;
}

void CCseg::Reverse()
{
    std::reverse(order.orders.begin(), order.orders.end());
    BuildSegmentIndex();
    controlPoints.Reverse(0);
    knots.Reverse();
}

void CCseg::SplitAt(double t, int multiplicity)
{
    (void)multiplicity;  // a chain has no knot multiplicities
    const int n = segmentCount;
    // The negated comparisons also turn away a NaN. The ends and existing knots are excluded
    // because a cut there would create a segment of zero parameter length.
    if (n < 1 || !(t > BoundaryParam(0)) || !(t < BoundaryParam(n)) || knots.IsAtKnot(t))
        return;
    const int s = knots.FindSpan(t);
    if (!SegmentInGrid(s))
        return;
    const std::uint8_t k = order[std::size_t(s)];
    const std::size_t p = segmentStart[std::size_t(s)];
    // Both halves keep order k, so the byte is doubled and k more points are needed. With k = 3
    // and p = 3 the segment's points 3 to 6 become 3 to 9, the middle one being the new joint.
    order.orders.insert(order.orders.begin() + s, k);
    controlPoints.Insert(std::uint32_t(p + k), 0, k, 0, CVertex());
    pointCount += k;
    segmentCount += 1;
    // The local parameter must be taken before the knot is inserted, while span s still covers the
    // whole old segment.
    SplitBezierInPlace(controlPoints.elements.data() + p, k, knots.ToLocal(t, s));
    knots.InsertKnot(t, 1);
    BuildSegmentIndex();
}

void CCseg::ReparametrizeByLength()
{
    const int n = segmentCount;
    if (n < 1)
        return;
    // Breakpoints become the fraction of length reached: segments of length 2 and 6 give 0, 0.25,
    // 1. Control points are untouched, so the shape stays.
    std::vector<double> cumulative(std::size_t(n) + 1, 0.0);
    for (int i = 0; i < n; ++i)
        cumulative[std::size_t(i) + 1] = cumulative[std::size_t(i)] + SegmentLength(i);
    const double total = cumulative.back();
    // A chain without length has no length parameterisation: keep its knots.
    if (!(total > 0.0) || !std::isfinite(total))
        return;
    for (double& v : cumulative)
        v /= total;
    CKnots k;
    k.values = std::move(cumulative);
    k.uniform = false;
    k.order = 0;
    k.spans = n;
    k.count = n + 1;
    k.Tidy();
    k.DetectUniform();
    knots = std::move(k);
}

BoundingBox CCseg::GetBoundingBox() const
{
    const SSplineWireframeHooks& hooks = SplineWireframeHooks();
    if (const CWireframe* wire = GetWireframe(); wire && hooks.bounds)
        return hooks.bounds(*wire);
    BoundingBox box;
    // Without a wireframe or a bounds hook the control points are boxed instead; this encloses the
    // curve but can be larger than it.
    for (const CVertex& p : controlPoints.elements)
        box.Grow(p);
    return box;
}

// --- storage -----------------------------------------------------------------

void CCseg::Serialize(CObjectArchive& ar)
{
    CSpline::Serialize(ar);
    if (ar.IsStoring()) {
        // Exactly segmentCount bytes are written, padded with 0 when orders are short, because the
        // reader takes that many.
        for (std::int32_t i = 0; i < segmentCount; ++i)
            ar << (std::size_t(i) < order.GetSize() ? order[std::size_t(i)] : std::uint8_t(0));
        return;
    }
    // Each segment needs one byte, so a count above the remaining bytes is refused before memory
    // is allocated for it.
    if (segmentCount < 0 || std::size_t(segmentCount) > ar.Remaining())
        throw CObjectArchiveException("segment count exceeds the archive");
    order.orders.assign(std::size_t(segmentCount), 0);
    for (std::uint8_t& m : order.orders)
        ar >> m;
    BuildSegmentIndex();
}

std::size_t CCseg::SaveFlat(std::size_t size, unsigned char* buffer) const
{
    const std::size_t splineSize = CSpline::SaveFlat(0, nullptr);
    const std::size_t needed = splineSize + kOrderHeaderSize + order.GetSize();
    // A null or too small buffer is left unwritten and the required size returned, so a caller can
    // ask for the size first.
    if (buffer == nullptr || size < needed)
        return needed;
    CSpline::SaveFlat(size, buffer);
    unsigned char* p = buffer + splineSize;
    flatio::PutU64(p, order.GetSize());
    flatio::PutU64(p + 8, 1);
    std::copy(order.orders.begin(), order.orders.end(), p + kOrderHeaderSize);
    return needed;
}

std::size_t CCseg::LoadFlat(const unsigned char* buffer, std::size_t size)
{
    // Read into a scratch chain first so that a refused record leaves this
    // one as it was.
    CCseg scratch;
    const std::size_t splineSize = scratch.CSpline::LoadFlat(buffer, size);
    if (splineSize == 0 || size - splineSize < kOrderHeaderSize)
        return 0;
    const unsigned char* p = buffer + splineSize;
    const std::uint64_t count = flatio::GetU64(p);
    const std::uint64_t elem = flatio::GetU64(p + 8);
    const std::size_t left = size - splineSize - kOrderHeaderSize;
    // The count is compared in 64 bits before it is narrowed or used as a length. With a count of
    // 0 the element size does not matter.
    if (count != 0 && (elem != 1 || count > left))
        return 0;
    const std::size_t bytes = count == 0 ? 0 : std::size_t(count);
    CSpline::LoadFlat(buffer, size);
    order.orders.assign(p + kOrderHeaderSize, p + kOrderHeaderSize + bytes);
    BuildSegmentIndex();
    return splineSize + kOrderHeaderSize + bytes;
}
