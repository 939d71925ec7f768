#include "geometry/core/IntersectIntervalLists.h"

#include <algorithm>

int IntersectIntervalLists(const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& out)
{
    // Work on a copy when out aliases an input, which callers do to narrow a
    // list in place.
    if (&out == &a || &out == &b) {
        std::vector<double> result;
        const int n = IntersectIntervalLists(a, b, result);
        out = std::move(result);
        return n;
    }
    out.clear();
    const std::size_t na = a.size() / 2, nb = b.size() / 2;
    std::size_t i = 0, j = 0;
    while (i < na && j < nb) {
        const double aEnd = a[2 * i + 1], bEnd = b[2 * j + 1];
        const double lo = std::max(a[2 * i], b[2 * j]);
        const double hi = std::min(aEnd, bEnd);
        if (lo < hi) {
            out.push_back(lo);
            out.push_back(hi);
        }
        const bool nextA = hi >= aEnd;
        const bool nextB = hi >= bEnd;
        // A NaN end satisfies neither test; step both so the walk still ends.
        if (nextA || !nextB)
            ++i;
        if (nextB || !nextA)
            ++j;
    }
    return static_cast<int>(out.size());
}
