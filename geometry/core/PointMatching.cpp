// Point matching, welding, compaction and coordinate snapping of point lists.
//
// Matching and welding never compare all pairs: the points are sorted once by
// a scalar key whose difference never exceeds the distance of two points (a
// projection on a unit direction, a distance from a fixed point), and only
// the key window that can still hold a closer point is scanned.

#include "geometry/core/CVertexArray.h"
#include "geometry/core/DenseMatrix.h"
#include "geometry/core/Line3D.h"
#include "geometry/core/PointWelding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Key order with the index as tie-break: equal keys may come in any order,
// this one is reproducible.
bool KeyThenIndex(const KeyIndexPair& a, const KeyIndexPair& b)
{
    if (CompareKeyIndexPairs(a, b))
        return true;
    if (CompareKeyIndexPairs(b, a))
        return false;
    return a.index < b.index;
}

// The box diagonal of the points as a unit vector (left as it is when
// shorter than 1e-20).
CVektor UnitBoxDiagonal(const CVertexArray& points)
{
    const BoundingBox b = points.GetBoundingBox();
    return Normalized(CVektor(b.xmax - b.xmin, b.ymax - b.ymin, b.zmax - b.zmin));
}

// The index i of the smallest best distance, the first one on ties (a NaN
// distance never wins against the first entry).
int SmallestEntry(const std::vector<double>& best)
{
    int result = 0;
    for (std::size_t i = 1; i < best.size(); ++i)
        if (best[i] < best[static_cast<std::size_t>(result)])
            result = static_cast<int>(i);
    return result;
}

} // namespace

std::vector<KeyIndexPair> CVertexArray::SortedKeys(int mode, const CVektor& direction) const
{
    CVektor dir = direction;
    if (mode == 7) {
        dir = UnitBoxDiagonal(*this);
        mode = 6;
    }
    std::vector<KeyIndexPair> keys(m_points.size());
    for (std::size_t i = 0; i < m_points.size(); ++i)
        keys[i] = KeyIndexPair{m_points[i].SortKey(mode, dir), static_cast<int32_t>(i)};
    std::sort(keys.begin(), keys.end(), KeyThenIndex);
    return keys;
}

int CVertexArray::MatchNearestPoints(const CVertexArray& other, std::vector<int>& out) const
{
    const std::size_t n = m_points.size();
    if (n == 0)
        return -1;
    const std::size_t m = other.size();
    if (m == 0) {
        out.assign(n, -1);
        return -1;
    }
    const CVektor u = UnitBoxDiagonal(other);
    const std::vector<KeyIndexPair> sorted = other.SortedKeys(6, u);
    const std::vector<CVertex>& q = other.m_points;

    // NaN keys sort last and are never greater than anything: the start
    // search looks only at the numbers before them.
    std::size_t finite = 0;
    while (finite < m && !std::isnan(sorted[finite].key))
        ++finite;
    const std::size_t searchEnd = std::min(finite, m - 1);

    out.resize(n);
    std::vector<double> bestDistance(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CVertex& p = m_points[i];
        const double o = Dot(p, u);
        // First of the entries 0 .. m - 2 with a key greater than o, else m - 1.
        const auto it = std::upper_bound(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(searchEnd), o,
                                         [](double v, const KeyIndexPair& e) { return v < e.key; });
        const std::size_t start = it == sorted.begin() + static_cast<std::ptrdiff_t>(searchEnd)
                                      ? m - 1
                                      : static_cast<std::size_t>(it - sorted.begin());

        int bestIndex = 0;
        double best2 = kInfinity;
        double best = kInfinity;
        auto visit = [&](const KeyIndexPair& e) {
            const double h = SquaredDistance(p, q[static_cast<std::size_t>(e.index)]);
            if (h < best2) {
                best2 = h;
                best = std::sqrt(h);
                bestIndex = e.index;
            }
        };
        // Nothing beats a distance of 0: both scans may stop there.
        for (std::size_t k = start + 1; k-- > 0 && best2 != 0.0;) {
            if (o - sorted[k].key > best)
                break;
            visit(sorted[k]);
        }
        for (std::size_t k = start + 1; k < m && best2 != 0.0; ++k) {
            if (sorted[k].key - o > best)
                break;
            visit(sorted[k]);
        }
        out[i] = bestIndex;
        bestDistance[i] = best2;
    }
    return SmallestEntry(bestDistance);
}

int CVertexArray::MatchNearestPointsSampled(const CVertexArray& other, std::vector<int>& out) const
{
    const std::size_t n = m_points.size();
    if (n == 0)
        return -1;
    const std::size_t m = other.size();
    if (m == 0) {
        out.assign(n, -1);
        return -1;
    }
    const std::size_t stride = std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(double(m / 2))));
    const std::vector<CVertex>& q = other.m_points;

    out.resize(n);
    std::vector<double> bestDistance(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CVertex& p = m_points[i];
        std::size_t e = 0;
        double best2 = kInfinity;
        for (std::size_t k = 0; k < m; k += stride) {
            const double h = SquaredDistance(p, q[k]);
            if (h < best2) {
                best2 = h;
                e = k;
            }
        }
        std::size_t found = e;
        if (stride >= 2) {
            const std::size_t lo = e + 1 >= stride ? e + 1 - stride : 0;
            const std::size_t hi = std::min(e + stride, m);
            for (std::size_t k = lo; k < hi; ++k) {
                if (k == e)
                    continue;
                const double h = SquaredDistance(p, q[k]);
                if (h < best2) {
                    best2 = h;
                    found = k;
                }
            }
        }
        out[i] = static_cast<int>(found);
        bestDistance[i] = best2;
    }
    return SmallestEntry(bestDistance);
}

int CVertexArray::MergeClosePoints(std::vector<int>& map, double tol) const
{
    // One entry per point, so an empty list leaves no stale entries behind.
    map.resize(m_points.size());
    if (m_points.empty())
        return 0;
    static_assert(std::is_same_v<int, int32_t>, "the welding core writes the map as int32_t");
    return kest::weld::MergePoints(m_points.data(), m_points.size(), tol, map.data());
}

void CVertexArray::CompactByMap(std::vector<int>& map)
{
    const std::size_t n = m_points.size();
    if (map.size() != n)
        throw std::out_of_range("CVertexArray::CompactByMap: the map does not fit the list");
    bool allRepresentatives = true;
    for (std::size_t i = 0; i < n; ++i) {
        const int r = map[i];
        if (r < 0 || static_cast<std::size_t>(r) >= n)
            throw std::out_of_range("CVertexArray::CompactByMap: map entry outside the list");
        if (map[static_cast<std::size_t>(r)] != r)
            throw std::invalid_argument("CVertexArray::CompactByMap: map entry names a merged point");
        if (r != static_cast<int>(i))
            allRepresentatives = false;
    }
    if (allRepresentatives)
        return;

    std::vector<int> newIndex(n, -1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (map[i] != static_cast<int>(i))
            continue;
        newIndex[i] = static_cast<int>(kept);
        m_points[kept++] = m_points[i];
    }
    m_points.resize(kept);
    for (int& r : map)
        r = newIndex[static_cast<std::size_t>(r)];
}

void CVertexArray::SnapNearlyEqualCoordinates(double tol)
{
    for (int axis = 0; axis < 2; ++axis) {
        const std::vector<KeyIndexPair> sorted = SortedKeys(axis);
        const std::size_t n = sorted.size();
        for (std::size_t start = 0; start < n;) {
            const double c = sorted[start].key;
            std::size_t end = start + 1;
            while (end < n && sorted[end].key - c <= tol)
                ++end;
            // The longest run of exactly equal values; the first one on ties.
            std::size_t runStart = start, runLength = 0;
            for (std::size_t k = start; k < end;) {
                std::size_t l = k + 1;
                while (l < end && sorted[l].key == sorted[k].key)
                    ++l;
                if (l - k > runLength) {
                    runLength = l - k;
                    runStart = k;
                }
                k = l;
            }
            if (runLength < end - start) {
                double e = sorted[runStart].key;
                if (std::fabs(e) < tol)
                    e = 0.0;
                for (std::size_t k = start; k < end; ++k)
                    m_points[static_cast<std::size_t>(sorted[k].index)][axis] = e;
            }
            start = end;
        }
    }
}

CPlane CVertexArray::BestFitPlane() const
{
    return BestFitPlaneOfPoints(m_points.data(), m_points.size());
}
