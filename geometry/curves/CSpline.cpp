/*
 * Handles the work that does not depend on the kind of spline: parameter range, validity check,
 * comparison, access to one segment's points, and storage as a flat byte record or in an object
 * archive. The knots give the parameter range, and end points and tangents come from evaluating
 * the curve at its two limits through the subclass. Segment access goes through the derived start
 * table, which must be filled before it is used. Both loaders read into local objects first and
 * hand the counts, grid, knots and name over together at the end, so a failed read leaves those as
 * they were. IsValid then tells whether the loaded counts, tables and knots agree.
 */
#include "geometry/curves/CSpline.h"

#include "geometry/core/FlatRecordIO.h"
#include "geometry/curves/Utf16Name.h"

#include <algorithm>
#include <cmath>
#include <cstring>

KS_IMPLEMENT_DYNCREATE(CSpline, CGeo)

namespace {

// Control points at or beyond this magnitude mark a broken curve.
constexpr double kCoordinateLimit = 1e20;

// A NaN fails every one of these comparisons and an infinity is not below the limit, so both are
// refused without a test of their own.
bool CoordinatesInRange(const CVertex& p)
{
    return std::fabs(p.x) < kCoordinateLimit && std::fabs(p.y) < kCoordinateLimit &&
           std::fabs(p.z) < kCoordinateLimit;
}

// Flat-record sizes of the parts behind the entity part.
constexpr std::size_t kCountsSize = 8;
// Two 64-bit words stand before the name: the number of UTF-16 units and the size of one unit in
// bytes.
constexpr std::size_t kNameHeaderSize = 16;
constexpr std::size_t kGeoFlatSize = 26;

} // namespace

CSpline::CSpline() = default;

CSpline::CSpline(const CSpline& other)
    : CGeo(other),
      segmentCount(other.segmentCount),
      pointCount(other.pointCount),
      knots(other.knots),
      controlPoints(other.controlPoints),
      name(other.name)
{
}

CSpline& CSpline::operator=(const CSpline& other)
{
    // Without this test, self-assignment would empty the curve's own start table below, and
    // nothing in this operator refills it.
    if (this == &other)
        return *this;
    CGeo::operator=(other);
    // The old offsets belong to the old points and must not outlive them; the wireframe goes for
    // the same reason.
    segmentStart.clear();
    DeleteWireframe();
    segmentCount = other.segmentCount;
    pointCount = other.pointCount;
    name = other.name;
    controlPoints = other.controlPoints;
    knots = other.knots;
    return *this;
}

CSpline::~CSpline() = default;

std::string CSpline::GetName() const { return name; }

void CSpline::SetName(const std::string& text) { name = text; }

// With an explicit vector of order k the first k - 1 knots lie before the curve's range, so
// boundary i is knot k - 1 + i: for order 4, boundary 0 is knot 3 and boundary 2 is knot 5. Order
// 0 means that the list holds the boundaries themselves.
double CSpline::BoundaryParam(int i) const
{
    if (knots.uniform)
        return double(i);
    return knots.GetKnot(knots.order > 0 ? knots.order - 1 + i : i);
}

double CSpline::GetStartParam() const
{
    if (knots.uniform)
        return 0.0;
    return knots.GetKnot(knots.order > 0 ? knots.order - 1 : 0);
}

// Mirrors the start: order 4 with 10 knots ends at knot 6. That equals BoundaryParam(3), as such a
// vector has 10 - 8 + 1 = 3 spans.
double CSpline::GetEndParam() const
{
    if (knots.uniform)
        return double(knots.spans);
    return knots.GetKnot(knots.order > 0 ? knots.count - knots.order : knots.spans);
}

CVertex CSpline::GetStartPoint() const { return PointAt(GetStartParam()); }

CVertex CSpline::GetEndPoint() const { return PointAt(GetEndParam()); }

CVektor CSpline::GetStartTangent() const { return DerivativeAt(GetStartParam()); }

CVektor CSpline::GetEndTangent() const { return DerivativeAt(GetEndParam()); }

bool CSpline::IsClosed(double tolerance) const { return StartEndDistance() < tolerance; }

// The order of the checks matters: each count or table size is tested before the code that indexes
// with it, and the parameter range comes last because it reads the knots.
bool CSpline::IsValid() const
{
    if (segmentCount < 1 || segmentCount > kMaxSegments)
        return false;
    if (!knots.uniform) {
        if (knots.spans != segmentCount || knots.values.empty())
            return false;
        // A stored knot list that disagrees with its own count would make
        // every knot read leave the list.
        if (knots.values.size() != std::size_t(knots.count))
            return false;
        // Knots that do not ascend (NaN among them) describe no parameter range.
        double largest = 1.0;
        for (std::size_t j = 0; j < knots.values.size(); ++j) {
            if (!std::isfinite(knots.values[j]) || (j > 0 && knots.values[j] < knots.values[j - 1]))
                return false;
            largest = std::max(largest, std::fabs(knots.values[j]));
        }
        // The basis divides by the sums of neighbouring spans: a span of
        // 5e-312 overflows that quotient and the curve evaluates to NaN. No
        // model has a span below 1e-100 of its knots' size (at least 1), far
        // above where the overflow begins: such a span is refused as broken.
        for (std::size_t j = 1; j < knots.values.size(); ++j) {
            // Equal neighbours are allowed, since a repeated knot gives a span of exactly 0. The
            // limit grows with the knots: with a largest knot of 1000, spans between 0 and 1e-97
            // are refused.
            const double span = knots.values[j] - knots.values[j - 1];
            if (span > 0.0 && span < 1e-100 * largest)
                return false;
        }
    }
    const std::size_t n = std::size_t(segmentCount);
    if (IsCseg()) {
        // Neighbouring segments of this kind share their joint point, hence the one extra point:
        // two cubic segments start at 0 and 3, the table ends with 6, and there are 7 points. The
        // sums are 64-bit so that large table values cannot wrap.
        if (segmentStart.size() != n + 1 || std::int64_t(pointCount) != std::int64_t(segmentStart[n]) + 1)
            return false;
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (segmentStart[i] != sum)
                return false;
            sum += GetSegmentOrder(int(i));
        }
    } else if (IsCpoly()) {
        // Here no point is shared: two segments of four coefficients each give the table 0, 4, 8
        // and 8 points.
        if (segmentStart.size() != n + 1 || std::int64_t(pointCount) != std::int64_t(segmentStart[n]))
            return false;
    } else if (IsNurbsCurve()) {
        if (knots.order < 1 || knots.order > 16)
            return false;
        if (IsWeighted() && pointCount != GetWeightCount())
            return false;
    }
    const std::vector<CVertex>& pts = controlPoints.elements;
    if (IsCpoly()) {
        // Segments own their coefficients one after the other, and every one
        // enters the polynomial: a NaN among them makes its segment NaN.
        if (std::size_t(segmentStart[n]) > pts.size())
            return false;
        // Strictly rising starts give each segment at least one coefficient and, with the size
        // check above, keep every index of the next loop inside the grid.
        for (std::size_t i = 0; i < n; ++i)
            if (segmentStart[i] >= segmentStart[i + 1])
                return false;
        for (std::size_t k = segmentStart[0]; k < std::size_t(segmentStart[n]); ++k)
            if (!CoordinatesInRange(pts[k]))
                return false;
    } else {
        // The sign is tested first because the cast would turn -1 into 4294967295. Outside the
        // power-basis kind, the count, the columns and the stored elements must match exactly.
        if (pointCount < 0 || std::uint32_t(pointCount) != controlPoints.columns || pts.size() != controlPoints.columns)
            return false;
        for (const CVertex& p : pts) {
            if (!CoordinatesInRange(p))
                return false;
        }
    }
    // The strict comparison also refuses a range of zero length, for example when all knots are
    // equal.
    return GetStartParam() < GetEndParam();
}

// Points are compared pairwise in storage order, so the same shape run backwards generally counts
// as different. The name takes no part.
bool CSpline::IsEqual(const CSpline& other, double distance) const
{
    if (this == &other)
        return true;
    if (GetType() != other.GetType() || segmentCount != other.segmentCount || pointCount != other.pointCount ||
        controlPoints.columns != other.controlPoints.columns ||
        controlPoints.elements.size() != other.controlPoints.elements.size())
        return false;
    const double d2 = distance * distance;
    for (std::size_t i = 0; i < controlPoints.elements.size(); ++i) {
        // Squaring loses the sign, so a negative distance is tested on its own; otherwise -0.5
        // would act like 0.5.
        if (distance < 0.0 || SquaredDistance(controlPoints.elements[i], other.controlPoints.elements[i]) > d2)
            return false;
    }
    return knots.IsEqual(other.knots);
}

// The caller owns the grid and must pass a segment that the start table covers, as nothing is
// checked here. In a chain of cubics, segment 1 starts at point 3 and yields points 3 to 6, both
// joints included.
CMatrix2D<CVertex>* CSpline::GetSegmentPoints(int segment) const
{
    const int k = GetSegmentOrder(segment);
    auto* grid = new CMatrix2D<CVertex>();
    grid->Resize(std::uint32_t(k + 1), 1);
    const std::size_t first = segmentStart[std::size_t(segment)];
    for (int j = 0; j <= k; ++j)
        grid->elements[std::size_t(j)] = controlPoints.elements[first + std::size_t(j)];
    return grid;
}

// Where neighbours share a joint, writing one segment also moves the end of the next: setting
// segment 0 of two cubics writes points 0 to 3, and point 3 starts segment 1. The grid passed in
// must hold at least k + 1 points.
void CSpline::SetSegmentPoints(int segment, const CMatrix2D<CVertex>& points)
{
    const int k = GetSegmentOrder(segment);
    const std::size_t first = segmentStart[std::size_t(segment)];
    for (int j = 0; j <= k; ++j)
        controlPoints.elements[first + std::size_t(j)] = points.elements[std::size_t(j)];
}

void CSpline::ResetUniformKnots()
{
    CKnots k;
    k.uniform = true;
    // The knot order is one more than the segment order, so a cubic NURBS curve gets 4; 0 marks a
    // plain list of boundaries.
    k.order = std::uint8_t(IsNurbsCurve() ? GetSegmentOrder(0) + 1 : 0);
    k.count = GetKnotCount();
    // Ten knots of order 4 leave 10 - 8 + 1 = 3 spans; a chain with 4 boundaries has 3 as well.
    k.spans = k.order != 0 ? k.count - 2 * k.order + 1 : k.count - 1;
    // The new vector is assigned only when complete, so the virtual calls above still see the old
    // knots.
    knots = k;
}

// --- flat record --------------------------------------------------------

std::size_t CSpline::SaveFlat(std::size_t size, unsigned char* buffer) const
{
    const std::size_t geoSize = GetType() == GT_GEO ? 0 : kGeoFlatSize;
    const std::size_t gridSize = controlPoints.SaveFlat(0, nullptr);
    const std::size_t knotSize = knots.SaveFlat(0, nullptr);
    const std::u16string wide = Utf8ToUtf16(name);
    const std::size_t nameSize = kNameHeaderSize + 2 * wide.size();
    const std::size_t needed = geoSize + kCountsSize + gridSize + knotSize + nameSize;
    // A null buffer turns the call into a size query. A buffer that is too small is left untouched
    // and gets the same answer, so the caller must compare the result with its size.
    if (buffer == nullptr || size < needed)
        return needed;

    unsigned char* p = buffer;
    if (geoSize != 0)
        CGeo::SaveFlat(size, p);
    p += geoSize;
    flatio::PutI32(p, segmentCount);
    flatio::PutI32(p + 4, pointCount);
    p += kCountsSize;
    controlPoints.SaveFlat(gridSize, p);
    p += gridSize;
    knots.SaveFlat(knotSize, p);
    p += knotSize;
    flatio::PutU64(p, wide.size());
    flatio::PutU64(p + 8, 2);
    p += kNameHeaderSize;
    for (char16_t c : wide) {
        // The low byte goes first whatever the machine's own byte order: U+20AC is stored as AC
        // 20.
        p[0] = static_cast<unsigned char>(c & 0xFF);
        p[1] = static_cast<unsigned char>(c >> 8);
        p += 2;
    }
    return needed;
}

std::size_t CSpline::LoadFlat(const unsigned char* buffer, std::size_t size)
{
    // The record comes from outside: every length is checked against the
    // bytes that remain, and nothing is changed unless the whole spline part
    // reads cleanly.
    if (buffer == nullptr || size < kGeoFlatSize + kCountsSize)
        return 0;
    const unsigned char* base = buffer;
    const unsigned char* p = base + kGeoFlatSize;
    // The value left must shrink with every advance of p, since each later length check relies on
    // it.
    std::size_t left = size - kGeoFlatSize;

    const std::int32_t segs = flatio::GetI32(p);
    const std::int32_t pts = flatio::GetI32(p + 4);
    p += kCountsSize;
    left -= kCountsSize;

    CMatrix2D<CVertex> grid;
    const std::size_t gridSize = grid.LoadFlat(left, p);
    if (gridSize == 0)
        return 0;
    p += gridSize;
    left -= gridSize;

    CKnots k;
    const std::size_t knotSize = k.LoadFlat(left, p);
    if (knotSize == 0)
        return 0;
    p += knotSize;
    left -= knotSize;

    if (left < kNameHeaderSize)
        return 0;
    const std::uint64_t len = flatio::GetU64(p);
    const std::uint64_t elem = flatio::GetU64(p + 8);
    p += kNameHeaderSize;
    left -= kNameHeaderSize;
    // Halving the remaining bytes avoids doubling len, which could wrap: a length of 2^63 doubled
    // is 0 in 64 bits and would pass.
    if (elem != 2 || len > left / 2)
        return 0;
    std::u16string wide(std::size_t(len), u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    p += 2 * wide.size();

    // The entity part comes first in the record but is read last, because this call changes the
    // object itself; by now every other part has been read into locals.
    if (CGeo::LoadFlat(base, size) == 0)
        return 0;
    segmentCount = segs;
    pointCount = pts;
    controlPoints = std::move(grid);
    knots = std::move(k);
    name = Utf16ToUtf8(wide);
    return std::size_t(p - base);
}

// --- object archive -------------------------------------------------------

void CSpline::Serialize(CObjectArchive& ar)
{
    if (ar.IsStoring()) {
        ar << segmentCount << pointCount;
        // The range and the closed flag follow from the knots and points, so the reading branch
        // skips them. They still hold a place in the archive, and both branches must keep the same
        // order.
        ar << GetStartParam() << GetEndParam();
        ar << std::int16_t(IsClosed(1e-6) ? 1 : 0);
        ar << m_color;
        const std::u16string wide = Utf8ToUtf16(name);
        ar.WriteCount(wide.size());
        for (char16_t c : wide)
            ar << std::uint16_t(c);
        knots.Serialize(ar);
        for (std::int32_t i = 0; i < pointCount; ++i) {
            const CVertex& v = controlPoints.elements[std::size_t(i)];
            ar << v.x << v.y << v.z;
        }
        return;
    }
    std::int32_t segs = 0, pts = 0;
    double skipped = 0.0;
    std::int16_t closed = 0;
    ar >> segs >> pts;
    // The segment count sizes the subclasses' segment tables; no valid
    // spline has more than kMaxSegments.
    if (segs < 0 || segs > kMaxSegments)
        throw CObjectArchiveException("spline segment count out of range");
    ar >> skipped >> skipped >> closed;
    ar >> m_color;
    std::u16string wide(ar.ReadCount(2), u'\0');
    for (char16_t& c : wide) {
        std::uint16_t v = 0;
        ar >> v;
        c = char16_t(v);
    }
    CKnots k;
    k.Serialize(ar);
    // An explicit vector without knots has no parameter range to read; it
    // means the same as the empty uniform form, as for surfaces.
    if (!k.uniform && k.count == 0)
        k.uniform = true;
    // The point count decides an allocation: it must fit the bytes that follow.
    if (pts < 0 || std::size_t(pts) > ar.Remaining() / 24)
        throw CObjectArchiveException("spline point count exceeds the archive");
    CMatrix2D<CVertex> grid;
    grid.Resize(std::uint32_t(pts), 1);
    for (CVertex& v : grid.elements)
        ar >> v.x >> v.y >> v.z;
    segmentCount = segs;
    pointCount = pts;
    name = Utf16ToUtf8(wide);
    knots = std::move(k);
    controlPoints = std::move(grid);
}
