/*
 * Implements a piecewise polynomial curve whose segments may differ in degree and are stored as
 * power coefficients over a local parameter from 0 to 1. All coefficients lie in one flat array,
 * and segmentStart tells where each block begins. Evaluation finds the span, converts to the local
 * parameter and runs Horner's scheme on that block. Edits that work on end points or direction
 * switch a block to Bezier points and back. Degrees, counts, knots and coefficients must change
 * together, and BuildSegmentIndex has to run after each change of the degrees.
 */
#include "geometry/curves/CCpoly.h"

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/Bernstein.h"
#include "geometry/curves/BezierSegment.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "platform/CObjectArchive.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

KS_IMPLEMENT_DYNCREATE(CCpoly, CSpline)

// --- basis conversions ---------------------------------------------------------------

void PowerToBezier(int n, CVertex* a)
{
    // Converts in place; other degrees leave the array untouched. A degree of 0 needs no work
    // because a constant is the same in both bases.
    if (n < 1 || n > CCpoly::kMaxDegree)
        return;
    if (n == 1) {
        a[1] = a[0] + a[1];
        return;
    }
    // b_i reads a_0 .. a_i only, so walking down keeps every input intact.
    for (int i = n; i >= 1; --i) {
        CVertex b;
        // Example for n = 2 with coefficients 1, 2, 3: b_2 = 1 + 2 + 3 = 6, b_1 = 1 + 2/2 = 2 and
        // b_0 = 1.
        for (int j = 0; j <= i; ++j)
            b += (Binomial(i, j) / Binomial(n, j)) * a[j];
        a[i] = b;
    }
}

void BezierToPower(int n, CVertex* b)
{
    if (n < 1 || n > CCpoly::kMaxDegree)
        return;
    // Exact inverse of PowerToBezier by alternating differences, also walking down because entry j
    // reads only entries 0 to j. The points 1, 2, 6 give a_2 = 1 - 4 + 6 = 3 and a_1 = 2 * (2 - 1)
    // = 2.
    for (int j = n; j >= 1; --j) {
        CVertex s;
        for (int k = 0; k <= j; ++k)
            s += (((j - k) % 2 == 0) ? 1.0 : -1.0) * Binomial(j, k) * b[k];
        b[j] = Binomial(n, j) * s;
    }
}

void PowerToBezier(int n, CMatrix2D<CVertex>& points)
{
    // Needs n + 1 elements. A negative n passes as 0 here and is then turned away by the overload
    // itself.
    if (points.elements.size() > std::size_t(std::max(n, 0)))
        PowerToBezier(n, points.elements.data());
}

void BezierToPower(int n, CMatrix2D<CVertex>& points)
{
    if (points.elements.size() > std::size_t(std::max(n, 0)))
        BezierToPower(n, points.elements.data());
}

// --- life cycle and constructions ------------------------------------------------------

CCpoly::CCpoly(const CCpoly& other) : CSpline(other), degrees(other.degrees) { BuildSegmentIndex(); }

CCpoly& CCpoly::operator=(const CCpoly& other)
{
    if (this == &other)
        return *this;
    CSpline::operator=(other);
    degrees = other.degrees;
    BuildSegmentIndex();
    return *this;
}

void CCpoly::BuildSegmentIndex()
{
    // Running sum of degree + 1, with one extra entry for the total. Degrees 3, 1, 2 give 0, 4, 6,
    // 9, so the end of segment i can be read at i + 1 even for the last one.
    const std::size_t n = degrees.GetSize();
    segmentStart.resize(n + 1);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        segmentStart[i] = sum;
        sum += degrees[i] + 1u;
    }
    segmentStart[n] = sum;
}

// Returns a new curve the caller owns, or null for too many segments or too high a degree. The
// result can have fewer segments and lower degrees than asked for, since Reduce strips vanishing
// coefficients at the end.
CCpoly* CCpoly::FromCoefficients(const std::vector<CVertex>& coefficients, const COrder& degs, const CKnots& k)
{
    const std::size_t s = degs.GetSize();
    if (s > std::size_t(kMaxSegments))
        return nullptr;
    for (std::uint8_t d : degs.orders)
        if (d > kMaxDegree)
            return nullptr;
    auto* c = new CCpoly();
    c->degrees = degs;
    c->segmentCount = std::int32_t(s);
    // One coefficient more than the degree per segment: degrees 3 and 1 need 2 + 4 = 6.
    c->pointCount = std::int32_t(s) + degs.SumOfOrders();
    c->controlPoints.Resize(std::uint32_t(c->pointCount), 1);
    // Surplus input is ignored, and a short list fills only the front of the array.
    std::copy_n(coefficients.begin(), std::min(coefficients.size(), std::size_t(c->pointCount)),
                c->controlPoints.elements.begin());
    if (k.count == 0) {
        c->ResetUniformKnots();
    } else {
        c->knots = k;
        c->knots.DetectUniform();
    }
    c->BuildSegmentIndex();
    c->Reduce();
    return c;
}

CCpoly* CCpoly::FromUniformDegree(int s, const std::vector<CVertex>& coefficients, int degree, const CKnots& k)
{
    // The range is tested before the casts below, where a degree of 256 would wrap to 0.
    if (s < 0 || s > kMaxSegments || degree < 0 || degree > kMaxDegree)
        return nullptr;
    return FromCoefficients(coefficients, COrder(std::size_t(s), std::uint8_t(degree)), k);
}

CCpoly* CCpoly::FromBezierSegments(const CCseg& cseg)
{
    if (!cseg.IsValid())
        return nullptr;
    auto* c = new CCpoly();
    c->SetColor(cseg.GetColor());
    c->degrees = cseg.order;
    c->segmentCount = cseg.segmentCount;
    c->pointCount = cseg.segmentCount + cseg.order.SumOfOrders();
    c->knots = cseg.knots;
    c->name = cseg.name;
    // Must come before the loop, which takes each target position from segmentStart.
    c->BuildSegmentIndex();
    c->controlPoints.Resize(std::uint32_t(c->pointCount), 1);
    for (int i = 0; i < c->segmentCount; ++i) {
        const int n = cseg.order[std::size_t(i)];
        CVertex* dst = c->controlPoints.elements.data() + c->segmentStart[std::size_t(i)];
        std::copy_n(cseg.controlPoints.elements.begin() + cseg.segmentStart[std::size_t(i)], n + 1, dst);
        BezierToPower(n, dst);
    }
    return c;
}

void CCpoly::ScaleByParameterLength(bool divide)
{
    for (int i = 0; i < segmentCount; ++i) {
        if (!SegmentOk(i))
            return;
        // With t = L * u, a term in t^j gains the factor L^j when written in u. For L = 2 the
        // coefficients are multiplied by 1, 2, 4 and so on, or divided by them on the way back.
        const double L = BoundaryParam(i + 1) - BoundaryParam(i);
        double f = 1.0;
        for (int j = 0; j <= degrees[std::size_t(i)]; ++j, f *= L)
            controlPoints.elements[segmentStart[std::size_t(i)] + std::size_t(j)] *= divide ? 1.0 / f : f;
    }
}

void CCpoly::ScaleToLocalParameter() { ScaleByParameterLength(false); }

void CCpoly::ScaleToGlobalParameter() { ScaleByParameterLength(true); }

// --- checks and storage ----------------------------------------------------------------

bool CCpoly::SegmentOk(int i) const
{
    // Also requires the entry after i in the index, so callers may read the end of the block as
    // well as its start.
    if (i < 0 || i >= segmentCount || std::size_t(i) >= degrees.GetSize() || std::size_t(i) + 1 >= segmentStart.size())
        return false;
    return std::size_t(segmentStart[std::size_t(i)]) + degrees[std::size_t(i)] < controlPoints.elements.size();
}

bool CCpoly::IsValid() const
{
    if (degrees.GetSize() != std::size_t(std::max(segmentCount, 0)))
        return false;
    for (std::uint8_t d : degrees.orders)
        if (d > kMaxDegree)
            return false;
    // Blocks lie one behind the other, so if the last one fits into the array, the earlier ones do
    // too.
    return CSpline::IsValid() && (segmentCount < 1 || SegmentOk(segmentCount - 1));
}

bool CCpoly::IsEqual(const CSpline& other, double distance) const
{
    const auto* o = dynamic_cast<const CCpoly*>(&other);
    return o && CSpline::IsEqual(other, distance) && degrees == o->degrees;
}

void CCpoly::Serialize(CObjectArchive& ar)
{
    CSpline::Serialize(ar);
    if (ar.IsStoring()) {
        // Writes exactly segmentCount bytes, with 0 for missing degrees, because reading expects
        // one byte per segment.
        for (std::int32_t i = 0; i < segmentCount; ++i)
            ar << (std::size_t(i) < degrees.GetSize() ? degrees[std::size_t(i)] : std::uint8_t(0));
        return;
    }
    // Each segment still needs one byte, so a count above the remaining bytes cannot be right.
    // Checking first avoids a huge allocation from a damaged count.
    if (segmentCount < 0 || std::size_t(segmentCount) > ar.Remaining())
        throw CObjectArchiveException("segment count exceeds the archive");
    degrees.orders.assign(std::size_t(segmentCount), 0);
    for (std::uint8_t& d : degrees.orders)
        ar >> d;
    BuildSegmentIndex();
}

void CCpoly::DumpControlPoints() const
{
    // Diagnostic only: formatted into a fixed buffer and dropped.
    char buffer[256];
    for (std::size_t i = 0; i < controlPoints.elements.size(); ++i) {
        const CVertex& v = controlPoints.elements[i];
        fmt::format_to_n(buffer, sizeof buffer - 1, "{}: {:f}, {:f}, {:f}\n", i, v.x, v.y, v.z);
    }
}

// --- evaluation -------------------------------------------------------------------------

int CCpoly::GetSegmentOrder(int segment) const
{
    // Returns the degree itself, not degree + 1. Segments out of range are clamped to the first or
    // last, and an empty curve gives 0.
    const int n = std::min<int>(segmentCount, int(degrees.GetSize()));
    if (n < 1)
        return 0;
    return degrees[std::size_t(std::clamp(segment, 0, n - 1))];
}

int CCpoly::GetOrderAt(double t) const { return GetSegmentOrder(knots.FindSpan(t)); }

int CCpoly::SpanOf(double t, double& u) const
{
    const int i = std::clamp(knots.FindSpan(t), 0, std::max(segmentCount - 1, 0));
    u = knots.ToLocal(t, i);
    return i;
}

CVektor CCpoly::Evaluate(int i, double u, int d) const
{
    if (!SegmentOk(i))
        return CVektor();
    const int n = degrees[std::size_t(i)];
    const CVertex* a = controlPoints.elements.data() + segmentStart[std::size_t(i)];
    // Horner over the d-th derivative's coefficients j (j-1) .. (j-d+1) a_j.
    CVektor r;
    // Example with coefficients 1, 2, 3, d = 1 and u = 2: j = 2 gives 6, then j = 1 gives 6 * 2 +
    // 2 = 14, which equals 2 + 6u. If d exceeds the degree the loop does not run and the result is
    // zero.
    for (int j = n; j >= d; --j) {
        double f = 1.0;
        for (int m = 0; m < d; ++m)
            f *= double(j - m);
        r = r * u;
        r += f * a[j];
    }
    return r;
}

CVertex CCpoly::PointAt(double t) const
{
    double u;
    const int i = SpanOf(t, u);
    return Evaluate(i, u, 0);
}

CVektor CCpoly::DerivativeAt(double t) const
{
    double u;
    const int i = SpanOf(t, u);
    // The derivative is taken by the local parameter u; no factor for the segment's parameter
    // length is applied.
    return Evaluate(i, u, 1);
}

CVektor CCpoly::SecondDerivativeAt(double t) const
{
    double u;
    const int i = SpanOf(t, u);
    return Evaluate(i, u, 2);
}

void CCpoly::GetDerivatives(double t, int span, std::array<CVektor, 2>& out) const
{
    // The caller picks the segment, so at a knot the derivatives of either side can be asked for.
    const int i = std::clamp(span, 0, std::max(segmentCount - 1, 0));
    const double u = knots.ToLocal(t, i);
    out = {Evaluate(i, u, 1), Evaluate(i, u, 2)};
}

void CCpoly::GetDerivatives(double t, std::array<CVektor, 2>& out) const
{
    double u;
    GetDerivatives(t, SpanOf(t, u), out);
}

BoundingBox CCpoly::GetBoundingBox() const
{
    BoundingBox box;
    for (int i = 0; i < segmentCount; ++i)
        if (SegmentOk(i))
            box.Grow(controlPoints.elements[segmentStart[std::size_t(i)]]);
    return box;
}

double CCpoly::SegmentArea(int i, double g, double h) const
{
    if (!SegmentOk(i) || h == g)
        return 0.0;
    const int n = degrees[std::size_t(i)];
    const CVertex* a = controlPoints.elements.data() + segmentStart[std::size_t(i)];
    // Integrates y times dx/du term by term, each product of powers having the antiderivative
    // u^(k+j) / (k+j). Starting j at 1 skips the constant, which has no derivative, and keeps the
    // divisor above zero. For x = y = u over 0 to 1 the sum is 1/2.
    double sum = 0.0;
    for (int k = 0; k <= n; ++k)
        for (int j = 1; j <= n; ++j)
            sum += a[k].y * j * a[j].x * (std::pow(h, k + j) - std::pow(g, k + j)) / (k + j);
    return sum;
}

double CCpoly::AreaIntegral() const
{
    double sum = 0.0;
    for (int i = 0; i < segmentCount; ++i)
        sum += SegmentArea(i, 0.0, 1.0);
    return sum;
}

double CCpoly::AreaIntegral(double a, double b) const
{
    if (segmentCount < 1)
        return 0.0;
    const int first = knots.FindSpan(a), last = knots.FindSpan(b);
    double sum = 0.0;
    for (int i = first; i <= last; ++i) {
        const double g = i == first ? knots.ToLocal(a, i) : 0.0;
        const double h = i == last ? knots.ToLocal(b, i) : 1.0;
        sum += SegmentArea(i, g, h);
    }
    return sum;
}

// --- editing -----------------------------------------------------------------------------

void CCpoly::SetStartPoint(const CVertex& p)
{
    if (!SegmentOk(0))
        return;
    DeleteWireframe();
    const int n = degrees[0];
    CVertex* a = controlPoints.elements.data();
    // In Bezier form only the first control point moves and the segment's end stays. Changing a[0]
    // among the power coefficients would shift the whole segment.
    PowerToBezier(n, a);
    a[0] = p;
    BezierToPower(n, a);
}

void CCpoly::SetEndPoint(const CVertex& p)
{
    const int i = segmentCount - 1;
    if (!SegmentOk(i))
        return;
    DeleteWireframe();
    const int n = degrees[std::size_t(i)];
    CVertex* a = controlPoints.elements.data() + segmentStart[std::size_t(i)];
    if (n == 0) {
        a[0] = p;
        return;
    }
    // The end point is the sum of all power coefficients, but a single control point in Bezier
    // form.
    PowerToBezier(n, a);
    a[n] = p;
    BezierToPower(n, a);
}

void CCpoly::Transform(const CTransform& t)
{
    DeleteWireframe();
    for (int i = 0; i < segmentCount; ++i) {
        if (!SegmentOk(i))
            return;
        CVertex* a = controlPoints.elements.data() + segmentStart[std::size_t(i)];
        // Only a[0] is a position; the other coefficients are directions. Moving them as points
        // would add the translation once more for each of them.
        TransformPoint(a[0], t);
        for (int j = 1; j <= degrees[std::size_t(i)]; ++j)
            TransformVector(a[j], t);
    }
}

void CCpoly::Reverse()
{
    if (!IsValid())
        return;
    DeleteWireframe();
    for (int i = 0; i < segmentCount; ++i) {
        const int n = degrees[std::size_t(i)];
        CVertex* a = controlPoints.elements.data() + segmentStart[std::size_t(i)];
        // Reversing the order of Bezier points reverses the direction of travel, which does not
        // hold for power coefficients.
        PowerToBezier(n, a);
        std::reverse(a, a + n + 1);
        BezierToPower(n, a);
    }
    // Whole segments swap places; their coefficient blocks are reversed
    // as blocks by reversing everything and then each block back.
    std::reverse(controlPoints.elements.begin(), controlPoints.elements.begin() + pointCount);
    std::reverse(degrees.orders.begin(), degrees.orders.end());
    // The blocks have new positions once the degrees are reversed, and the loop below needs them.
    // With degrees 2 and 1, the blocks abc, de become edcba, and turning each block back gives de,
    // abc.
    BuildSegmentIndex();
    for (int i = 0; i < segmentCount; ++i) {
        auto first = controlPoints.elements.begin() + segmentStart[std::size_t(i)];
        std::reverse(first, first + degrees[std::size_t(i)] + 1);
    }
    knots.Reverse();
}

void CCpoly::SplitAt(double t)
{
    // Ends, existing knots and NaN are ignored, so GetPart can call this for both limits without
    // checking them.
    if (segmentCount < 1 || !(t > GetStartParam()) || !(t < GetEndParam()) || knots.IsAtKnot(t))
        return;
    double u;
    const int i = SpanOf(t, u);
    if (!SegmentOk(i))
        return;
    DeleteWireframe();
    const int n = degrees[std::size_t(i)];
    const std::size_t s = segmentStart[std::size_t(i)];
    controlPoints.Insert(std::uint32_t(s + std::size_t(n) + 1), 0, std::uint32_t(n + 1), 0, CVertex());
    // Fetched after the insertion, which may move the array to other memory.
    CVertex* a = controlPoints.elements.data() + s;
    if (n > 0) {
        // De Casteljau on the Bezier points: the halves share point n.
        std::vector<CVertex> q(std::size_t(2 * n + 1));
        PowerToBezier(n, a);
        std::copy_n(a, n, q.begin());
        // The last point goes to slot 2n, leaving room between for the split. For n = 3 the seven
        // entries then hold the halves as 0 to 3 and 3 to 6, with the shared point stored twice on
        // copying back.
        q[std::size_t(2 * n)] = a[n];
        SplitBezierInPlace(q.data(), n, u);
        std::copy_n(q.begin(), n + 1, a);
        std::copy_n(q.begin() + n, n + 1, a + n + 1);
        BezierToPower(n, a);
        BezierToPower(n, a + n + 1);
    } else {
        a[1] = a[0];
    }
    degrees.orders.insert(degrees.orders.begin() + i + 1, std::uint8_t(n));
    pointCount += n + 1;
    segmentCount += 1;
    knots.InsertKnot(t, 1);
    BuildSegmentIndex();
}

void CCpoly::SplitAt(double t, int) { SplitAt(t); }

void CCpoly::GetPart(double a, double b)
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (segmentCount < 1 || (std::fabs(lo - GetStartParam()) < 1e-12 && std::fabs(hi - GetEndParam()) < 1e-12))
        return;
    SplitAt(lo);
    SplitAt(hi);
    // Looked up only after both splits, because splitting at lo shifts the boundary number of hi.
    const int e = knots.NearestBoundary(lo), f = knots.NearestBoundary(hi);
    if (e >= f || (e == 0 && f == segmentCount) || !SegmentOk(f - 1))
        return;
    DeleteWireframe();
    // Both offsets must be read before the crop and the new degrees make the index outdated.
    const std::size_t first = segmentStart[std::size_t(e)];
    const std::size_t last = segmentStart[std::size_t(f)];
    controlPoints.Crop(std::uint32_t(first), 0, std::uint32_t(last - first), 1);
    degrees.orders = std::vector<std::uint8_t>(degrees.orders.begin() + e, degrees.orders.begin() + f);
    segmentCount = f - e;
    pointCount = std::int32_t(last - first);
    knots.Extract(e, f);
    BuildSegmentIndex();
}

void CCpoly::Reduce()
{
    if (!IsValid())
        return;
    // Walking backwards, a removal only moves blocks already handled, so the start offsets of
    // earlier segments stay right.
    for (int i = segmentCount - 1; i >= 0; --i) {
        const int n = degrees[std::size_t(i)];
        const std::size_t s = segmentStart[std::size_t(i)];
        int top = 0;
        for (int j = n; j >= 1 && top == 0; --j)
            if (controlPoints.elements[s + std::size_t(j)].Length() > 1e-8)
                top = j;
        // Only the constant is left, so the segment is a single point and goes together with its
        // knot span. A curve made only of such segments ends up empty.
        if (top == 0) {
            controlPoints.Remove(std::uint32_t(s), 0, std::uint32_t(n + 1));
            degrees.orders.erase(degrees.orders.begin() + i);
            knots.RemoveKnots(i, 1);
            segmentCount -= 1;
            pointCount -= n + 1;
        } else if (top < n) {
            // Drops the vanishing top coefficients: a cubic whose a_3 and a_2 are below the limit
            // becomes a line and loses two entries.
            controlPoints.Remove(std::uint32_t(s + std::size_t(top) + 1), 0, std::uint32_t(n - top));
            degrees[std::size_t(i)] = std::uint8_t(top);
            pointCount -= n - top;
        }
        BuildSegmentIndex();
    }
    BuildSegmentIndex();
}

CGeo* CCpoly::ToNurbs() const
{
    // The conversion goes through a temporary Bezier chain that is freed on return. If the chain
    // cannot be built, the result is null.
    const std::unique_ptr<CCseg> chain(CCseg::FromCpoly(*this));
    return chain ? CCnurb::FromCseg(*chain) : nullptr;
}
