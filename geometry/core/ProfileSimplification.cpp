/*
 * Rewrites a profile of (x, area) points in place, in one of two separate ways. The first walks
 * the points once and stretches each straight piece as far as its area-matched chord stays near
 * the input heights. The second turns areas into circle radii and sums, segment by segment, the
 * length lying at or above each radius level.
 */
#include "geometry/core/ProfileSimplification.h"

#include "geometry/core/NaNOrder.h"

#include <algorithm>
#include <cmath>

void SimplifyAreaPreserving(std::vector<CVertex>& p)
{
    const std::size_t n = p.size();
    if (n <= 2)
        return;
    double ymax = -HUGE_VAL;
    for (const CVertex& v : p)
        ymax = std::max(ymax, v.y);
    const double tol = 1e-4 * std::max(ymax, 0.0);

    std::vector<CVertex> out;
    out.push_back(p[0]);
    std::size_t a = 0;
    double xa = p[0].x, ya = p[0].y;
    double area = 0.0;
    out.emplace_back();  // the candidate end of the current piece
    for (std::size_t k = 1; k < n;) {
        area += (p[k - 1].y + p[k].y) / 2.0 * (p[k].x - p[k - 1].x);
        double o = p[k].y;
        bool fits = true;
        if (k > a + 1) {
            const double dx = p[k].x - xa;
            if (dx == 0.0) {
                fits = false;
            } else {
                // Solves (ya + o) / 2 * dx = area for the end height. Heights 0, 2, 2 at x = 0, 1,
                // 2 give area 3 and o = 3; the middle point then lies 0.5 off the chord, beyond
                // tol = 0.0002, so k is refused.
                o = 2.0 * area / dx - ya;
                fits = o >= 0.0;
                for (std::size_t l = a + 1; fits && l <= k; ++l)
                    if (std::fabs(p[l].y - (ya + (o - ya) * (p[l].x - xa) / dx)) > tol)
                        fits = false;
            }
        }
        if (fits) {
            out.back() = CVertex(p[k].x, std::max(o, 0.0), 0.0);
            ++k;
            continue;
        }
        // The piece ends at k - 1; the next one starts there from the input
        // height, and k is its first point.
        a = k - 1;
        xa = p[a].x;
        ya = p[a].y;
        // Drops the refused segment from the sum; k stays put, so the next pass adds it afresh and
        // accepts it untested as k == a + 1, which keeps the loop advancing.
        area = 0.0;
        out.emplace_back();
    }
    p = std::move(out);
}

void ToRadiusDistribution(std::vector<CVertex>& p)
{
    const std::size_t n = p.size();
    std::vector<double> r(n);
    for (std::size_t i = 0; i < n; ++i)
        r[i] = std::sqrt(p[i].y / M_PI);

    // NaN radii sort last, so a bad area cannot break the sort.
    std::vector<double> levels(r);
    levels.push_back(0.0);
    std::sort(levels.begin(), levels.end(), AscendingNaNLast);
    const double largest = levels.back();
    // Held back from unique, so a largest radius shared by several points stays twice: radii 1, 1
    // give levels 0, 1, 1.
    levels.pop_back();
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    levels.push_back(largest);

    std::vector<double> length(levels.size(), 0.0);
    for (std::size_t k = 1; k < n; ++k) {
        const double x0 = p[k - 1].x, x1 = p[k].x;
        const double dx = std::fabs(x1 - x0);
        if (dx == 0.0)
            continue;
        const double r0 = r[k - 1], r1 = r[k];
        const double rmin = std::min(r0, r1), rmax = std::max(r0, r1);
        const double xmaxEnd = r1 > r0 ? x1 : x0;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const double level = levels[i];
            if (level <= rmin) {
                length[i] += dx;
            } else if (level < rmax) {
                double t = x0;
                if (r0 != r1 && x0 != x1) {
                    // The radius, not the area, runs linearly: from 1 to 3 over x = 0 to 2, level
                    // 2 is crossed at t = 1, adding length 1.
                    const double h = (level - r0) / (r1 - r0);
                    t = x0 * (1.0 - h) + x1 * h;
                }
                length[i] += std::fabs(xmaxEnd - t);
            }
        }
    }

    std::vector<CVertex> out;
    out.reserve(levels.size() + 1);
    for (std::size_t i = 0; i < levels.size(); ++i)
        out.emplace_back(levels[i], length[i], 0.0);
    out.emplace_back(largest, 0.0, 0.0);
    p = std::move(out);
}
