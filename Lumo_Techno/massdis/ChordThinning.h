#pragma once
// Thinning of a dense polyline: points are left out where a chord between
// two kept points passes every point between them within a tolerance
// along x and along y (the point's distance to the chord's line measured
// along either axis), each of them lying between the chord's ends along
// it. An envelope across either axis, a function of the other, then moves
// by no more than the tolerance where the thinned polyline stands for the
// points, and so do the column means read from it.
//
// The chords are found by trying: from a kept point, the chord to the
// point as many points on as the last chord spanned (a little more), and
// half as many where a point between lies too far from it. Each try is one
// pass of plain arithmetic over the points it spans, a few operations a
// point without a square root or a wait on the point before.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

// Thins points 0 .. n - 1, read as `at(i)` (an x, y pair), calling keep(i)
// for every kept one in order, the first and the last among them. False,
// with keep called part way, where a kept point is not finite (a point
// that is not finite fails every chord that spans it, so it is kept).
template <class At, class Keep>
bool ThinAlongChords(std::size_t n, double tolerance, const At& at, const Keep& keep)
{
    if (n == 0)
        return true;
    constexpr double kLeast = std::numeric_limits<double>::min();
    constexpr double kMost = std::numeric_limits<double>::max();
    const double t2 = tolerance * tolerance;
    // A tolerance whose square leaves the normal range leaves out nothing
    // (every chord below is then refused).
    const bool usable = t2 >= kLeast && t2 <= kMost;
    std::size_t from = 0;
    auto [ax, ay] = at(0);
    if (!(std::isfinite(ax) && std::isfinite(ay)))
        return false;
    keep(std::size_t(0));
    std::size_t span = 8;
    while (from + 1 < n) {
        const std::size_t to = std::min(n - 1, from + span);
        const auto [bx, by] = at(to);
        const double vx = bx - ax, vy = by - ay;
        const double vv = vx * vx + vy * vy;
        const double limit = t2 * std::min(vx * vx, vy * vy);
        // The test below decides only where its squares stay in the
        // normal range: a chord of no length (a polyline through one point
        // twice) passes every point, and so do products that overflow or
        // round to 0, however far the point lies. Such a chord stands for
        // no point. A chord along an axis (limit 0) keeps the points off
        // its line; long enough against the tolerance, no product of one of
        // them rounds to 0 unless it lies far within the tolerance.
        const bool measurable = usable && vv >= kLeast && vv <= kMost && limit <= kMost &&
                                (limit >= kLeast || ((vx == 0.0 || vy == 0.0) && vv * t2 >= kLeast));
        bool near = true;
        for (std::size_t m = from + 1; m < to; ++m) {
            const auto [px, py] = at(m);
            const double ux = px - ax, uy = py - ay;
            const double cross = vx * uy - vy * ux;
            const double along = ux * vx + uy * vy;
            near &= (cross * cross <= limit) & (along >= 0.0) & (along <= vv);
        }
        // A chord to the next point leaves nothing out. (A chord that
        // cannot be measured is rare: its points are read all the same,
        // and the loop stays branch-free.)
        near = (near && measurable) || to == from + 1;
        if (!near) {
            span = std::max<std::size_t>(1, (to - from) / 2);
            continue;
        }
        if (!(std::isfinite(bx) && std::isfinite(by)))
            return false;
        keep(to);
        span = (to - from) + (to - from) / 4 + 1;
        from = to;
        ax = bx;
        ay = by;
    }
    return true;
}
