/*
 * Builds, edits, searches and stores a list of points held in one vector, m_points. Lookup by
 * coordinate relies on the caller keeping the list in ascending order of that coordinate; nothing
 * here sorts or checks it. The profile and crossing operations pass the vector on to free
 * functions, so their algorithms stay outside the class. Loading fills a separate vector and moves
 * it in last, so a failed read leaves the old points in place.
 */
#include "geometry/core/CVertexArray.h"

#include "geometry/core/AxisLineChords.h"
#include "geometry/core/CPoint2DArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/ProfileSimplification.h"
#include "platform/CObjectArchive.h"

#include <algorithm>
#include <cfloat>
#include <stdexcept>

KS_IMPLEMENT_DYNCREATE(CVertexArray, CObject)

CVertexArray::CVertexArray(const CVertexMatrix& matrix)
{
    std::size_t total = 0;
    for (int r = 0; r < matrix.GetSize(); ++r) total += matrix[r].size();
    m_points.reserve(total);
    for (int r = 0; r < matrix.GetSize(); ++r) Append(matrix[r]);
}

CVertexArray::CVertexArray(const CPoint2DArray& curve)
{
    m_points.reserve(curve.size());
    for (const CPoint2D& p : curve.Points()) m_points.emplace_back(p.x, p.y, 0.0);
}

CVertexArray::CVertexArray(const BoundingRect& r)
    : m_points{{r.xmin, r.ymin, 0}, {r.xmax, r.ymin, 0}, {r.xmax, r.ymax, 0}, {r.xmin, r.ymax, 0}, {r.xmin, r.ymin, 0}}
{
}

CVertexArray::CVertexArray(const BoundingBox& b) : CVertexArray(BoundingRect(b.xmin, b.xmax, b.ymin, b.ymax)) {}

std::size_t CVertexArray::Checked(int i) const
{
    // A negative index turns into a huge one, which at() refuses.
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i));
}

int CVertexArray::Add(const CVertex& p)
{
    m_points.push_back(p);
    return GetSize() - 1;
}

void CVertexArray::InsertAt(int i, const CVertex& p)
{
    if (i < 0 || i > GetSize()) throw std::out_of_range("CVertexArray::InsertAt: index outside the list");
    m_points.insert(m_points.begin() + i, p);
}

void CVertexArray::RemoveAt(int i, int count)
{
    // An empty range returns before the index is looked at, so a count of 0 does not throw for any
    // i. The sum below is formed in long long because i + count can overflow int.
    if (count <= 0) return;
    if (i < 0 || static_cast<long long>(i) + count > GetSize())
        throw std::out_of_range("CVertexArray::RemoveAt: range outside the list");
    m_points.erase(m_points.begin() + i, m_points.begin() + i + count);
}

double CVertexArray::EndGap() const
{
    if (m_points.size() < 2) return 0.0;
    return Distance(m_points.front(), m_points.back());
}

void CVertexArray::Reverse()
{
    std::reverse(m_points.begin(), m_points.end());
}

void CVertexArray::SwapXY()
{
    for (CVertex& p : m_points) std::swap(p.x, p.y);
}

void CVertexArray::ScaleAxes(const CVertex& f)
{
    for (CVertex& p : m_points) {
        p.x *= f.x;
        p.y *= f.y;
        p.z *= f.z;
    }
}

void CVertexArray::ProjectToAxes(AxisCode a, AxisCode b)
{
    const int ia = AxisOfCode(a);
    const int ib = AxisOfCode(b);
    for (CVertex& p : m_points) {
        // Built apart from p because p is still being read: with a = y and b = x, writing p.x
        // first would lose the x that p.y needs.
        CVertex q;
        if (ia >= 0) q.x = p[ia];
        if (ib >= 0) q.y = p[ib];
        p = q;
    }
}

namespace {

// Bisection on the key axis of a list ordered by that key; the other of x
// and y is interpolated, z comes from the lower neighbour.
bool PointAtKey(const std::vector<CVertex>& pts, double key, int axis, CVertex& out)
{
    const int other = 1 - axis;
    const std::size_t n = pts.size();
    if (n == 0) return false;
    if (key < pts[0][axis] || key > pts[n - 1][axis]) return false;
    // NaN passes the range test; it has no place in the list.
    if (key != key) return false;
    // Halves the range while keeping pts[lo] <= key <= pts[hi], until the two are neighbours. For
    // stored keys 0, 1, 2, 4 and key 3, lo goes 0, 1, 2 while hi stays 3, and d below becomes (3 -
    // 2) / (4 - 2) = 0.5.
    std::size_t lo = 0, hi = n - 1;
    while (hi - lo >= 2) {
        const std::size_t mid = (lo + hi) / 2;
        if (pts[mid][axis] <= key)
            lo = mid;
        else
            hi = mid;
    }
    if (key == pts[lo][axis]) {
        out = pts[lo];
        return true;
    }
    if (key == pts[hi][axis]) {
        out = pts[hi];
        return true;
    }
    const CVertex& a = pts[lo];
    const CVertex& b = pts[hi];
    CVertex r;
    r[axis] = key;
    r.z = a.z;
    // Equal keys would divide by zero, and equal values are copied because the weighted sum could
    // round away from them.
    if (a[other] != b[other] && a[axis] != b[axis]) {
        const double d = (key - a[axis]) / (b[axis] - a[axis]);
        r[other] = (1.0 - d) * a[other] + d * b[other];
    } else {
        r[other] = a[other];
    }
    out = r;
    return true;
}

}  // namespace

bool CVertexArray::PointAtX(double x, CVertex& out) const
{
    return PointAtKey(m_points, x, 0, out);
}

bool CVertexArray::PointAtY(double y, CVertex& out) const
{
    return PointAtKey(m_points, y, 1, out);
}

CVertexArray* CVertexArray::ExtractCyclicRange(int start, int end) const
{
    if (start == end) return nullptr;
    const int n = GetSize();
    if (start < 0 || start >= n || end < 0 || end >= n)
        throw std::out_of_range("CVertexArray::ExtractCyclicRange: index outside the list");
    // Number of points to copy. In a closed list of 5 points, 1 to 3 gives 3 points; 3 to 1 gives
    // 1 - 3 + 5 = 3, namely 3, 4 and 1, since point 4 already stands for point 0.
    const int m = end > start ? end - start + 1 : end - start + n;
    auto* out = new CVertexArray;
    out->m_points.reserve(static_cast<std::size_t>(m));
    int i = start;
    for (int k = 0; k < m; ++k) {
        if (i >= n) i = n > 1 ? 1 : 0;  // skip the repeated closing point
        out->m_points.push_back(m_points[static_cast<std::size_t>(i)]);
        ++i;
    }
    return out;
}

int CVertexArray::AddUniquePoint(const CVertex& p, double tol)
{
    int best = -1;
    double bestDist = DBL_MAX;
    for (int i = 0; i < GetSize(); ++i) {
        const double d = Distance(m_points[static_cast<std::size_t>(i)], p);
        // The strict comparison keeps the lowest index on ties; a distance equal to tol still
        // counts as a match below.
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    if (best >= 0 && bestDist <= tol) return best;
    return Add(p);
}

BoundingBox CVertexArray::GetBoundingBox() const
{
    return BoundingBox::FromPoints(m_points);
}

void CVertexArray::Serialize(CObjectArchive& ar)
{
    if (ar.IsStoring()) {
        const std::int32_t n = static_cast<std::int32_t>(m_points.size());
        // The second number follows from the count (3 for 5 points) and loading discards it, but
        // both sides must keep it or the points are read from the wrong position.
        ar << n << static_cast<std::uint32_t>((static_cast<std::uint32_t>(n) + 1) / 2);
        for (const CVertex& p : m_points) ar << p.x << p.y << p.z;
        return;
    }
    // Each point takes three 8-byte doubles, hence the 24 below. A negative stored count reads as
    // a huge unsigned one and fails the same test.
    std::uint32_t n = 0, skipped = 0;
    ar >> n >> skipped;
    // A count beyond the data left is refused before anything is allocated.
    if (n > ar.Remaining() / 24) throw CObjectArchiveException("point list: more points than data left");
    std::vector<CVertex> read(n);
    for (CVertex& p : read) ar >> p.x >> p.y >> p.z;
    m_points = std::move(read);
}

// The :: in the body selects the free function; the member of the same name would otherwise hide
// it.
void CVertexArray::SimplifyAreaPreserving()
{
    ::SimplifyAreaPreserving(m_points);
}

void CVertexArray::ToRadiusDistribution()
{
    ::ToRadiusDistribution(m_points);
}

int CVertexArray::AxisLineCrossings(AxisCode axis, double value, std::vector<double>& out) const
{
    return ::AxisLineCrossings(m_points, axis, value, out);
}
