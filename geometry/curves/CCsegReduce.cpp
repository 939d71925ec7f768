// Structural edits of a Bezier segment chain that keep its shape: lowering
// segment orders the geometry does not need and merging collinear straight
// segments; and the chord-distance search that corner rounding starts from.

#include "geometry/curves/CCseg.h"

#include "geometry/core/CMatrix2D.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCsegPoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// 0.01 degree: straight segments meeting at a smaller angle are one line.
constexpr double kCollinearAngle = 0.00017453292519943296;

// Lowers the order of the segment whose points start at index s in place
// when its higher forward differences vanish (to 1e-4 of its chord);
// returns the new order.
int ReduceSegment(std::vector<CVertex>& p, std::size_t s, int m)
{
    constexpr int kScratch = 16;
    if (m < 2 || m > kScratch || s + static_cast<std::size_t>(m) >= p.size())
        return m;
    const double e = 1e-8 * SquaredDistance(p[s + static_cast<std::size_t>(m)], p[s]);
    std::array<CVektor, kScratch> d;
    for (int j = 0; j < m; ++j)
        d[static_cast<std::size_t>(j)] = p[s + static_cast<std::size_t>(j) + 1] - p[s + static_cast<std::size_t>(j)];
    int r = m;
    for (int k = 2; k <= m; ++k) {
        bool small = true;
        for (int j = 0; j <= m - k; ++j) {
            const std::size_t jj = static_cast<std::size_t>(j);
            d[jj] = d[jj + 1] - d[jj];
            if (d[jj].SquaredLength() > e)
                small = false;
        }
        if (small) {
            r = k - 1;
            break;
        }
    }
    if (r == m)
        return m;
    // Undo the degree elevations from the left; the end points stay.
    std::vector<CVertex> q(p.begin() + static_cast<std::ptrdiff_t>(s),
                           p.begin() + static_cast<std::ptrdiff_t>(s) + m + 1);
    for (int l = m; l > r; --l)
        for (int i = 1; i <= r - 1; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i);
            q[ii] = (1.0 / (l - i)) * (l * q[ii] - i * q[ii - 1]);
        }
    for (int i = 1; i <= r - 1; ++i)
        p[s + static_cast<std::size_t>(i)] = q[static_cast<std::size_t>(i)];
    p.erase(p.begin() + static_cast<std::ptrdiff_t>(s) + r, p.begin() + static_cast<std::ptrdiff_t>(s) + m);
    return r;
}

}  // namespace

void CCseg::Reduce()
{
    const int n = std::min<int>(segmentCount, static_cast<int>(order.GetSize()));
    if (n < 1 || segmentStart.size() < static_cast<std::size_t>(n))
        return;
    std::vector<CVertex> p = ChainControlPoints(*this);

    bool changed = false;
    for (int i = n - 1; i >= 0; --i) {
        const int m = order[static_cast<std::size_t>(i)];
        if (m <= 1)
            continue;
        const int r = ReduceSegment(p, segmentStart[static_cast<std::size_t>(i)], m);
        if (r != m) {
            order[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r);
            changed = true;
        }
    }
    if (changed) {
        p.resize(static_cast<std::size_t>(order.SumOfOrders()) + 1);
        SetChainControlPoints(*this, p);
        BuildSegmentIndex();
    }

    // Merge runs of collinear straight segments, from the end backwards so
    // that the start indices of the joints still to visit stay valid.
    if (segmentCount < 2)
        return;
    bool merged = false;
    for (int j = segmentCount - 1; j >= 1; --j) {
        const std::size_t jj = static_cast<std::size_t>(j);
        if (order[jj - 1] != 1 || order[jj] != 1)
            continue;
        const std::size_t s = segmentStart[jj];
        if (s < 1 || s + 1 >= p.size())
            continue;
        // Tangent directions of straight segments: their point differences
        // (the span widths only scale them).
        const CVektor left = p[s] - p[s - 1];
        const CVektor right = p[s + 1] - p[s];
        if (CVertex::AngleTo(left, right) >= kCollinearAngle)
            continue;
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(s));
        order.orders.erase(order.orders.begin() + static_cast<std::ptrdiff_t>(j));
        knots.RemoveKnots(j, 1);
        knots.uniform = false;
        --segmentCount;
        merged = true;
    }
    if (merged) {
        SetChainControlPoints(*this, p);
        BuildSegmentIndex();
    }
}

double CCseg::ParamAtChordDistance(double t0, double s) const { return ParamAtDistance(t0, s); }

