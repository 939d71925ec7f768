#include "geometry/core/AxisLineChords.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/IntersectIntervalLists.h"
#include "geometry/core/NaNOrder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The next line position away from a vertex: 1e-10 further, or one step of
// the number itself where 1e-10 is below its resolution.
double Step(double v, double dir)
{
    const double next = v + dir * 1e-10;
    return next != v ? next : std::nextafter(v, dir * HUGE_VAL);
}

// Moves v in direction dir until no point has coordinate c exactly at it.
double OffVertices(const std::vector<CVertex>& loop, int c, double v, double dir, bool& shifted)
{
    shifted = false;
    // Every step passes at least one point's coordinate, so n + 1 steps end it.
    for (std::size_t guard = 0; guard <= loop.size(); ++guard) {
        const bool hit = std::any_of(loop.begin(), loop.end(), [&](const CVertex& p) { return p[c] == v; });
        if (!hit)
            break;
        v = Step(v, dir);
        shifted = true;
    }
    return v;
}

void CrossingsAt(const std::vector<CVertex>& loop, int c, double v, std::vector<double>& out)
{
    const int o = 1 - c;
    for (std::size_t i = 1; i < loop.size(); ++i) {
        const CVertex& a = loop[i - 1];
        const CVertex& b = loop[i];
        const int sa = v < a[c] ? 1 : -1;
        const int sb = v < b[c] ? 1 : -1;
        if (sa == sb)
            continue;
        double x = a[o];
        if (a[o] != b[o]) {
            const double h = (v - a[c]) / (b[c] - a[c]);
            x = (1.0 - h) * a[o] + h * b[o];
        }
        out.push_back(x);
    }
    std::sort(out.begin(), out.end(), AscendingNaNLast);
}

double Distance3(const CVertex& a, const CVertex& b)
{
    return std::sqrt(SquaredDistance(a, b));
}

} // namespace

int AxisLineCrossings(const std::vector<CVertex>& loop, AxisCode axis, double value, std::vector<double>& out)
{
    out.clear();
    if (loop.empty())
        return 0;
    int c;
    if (axis == 1 || axis == 4)
        c = 0;
    else if (axis == 2 || axis == 5)
        c = 1;
    else
        return 0;
    if (loop.size() >= 2 && Distance3(loop.front(), loop.back()) >= 1e-6) {
        // The ends are made one point on a copy, as every closed loop of the
        // kernel is closed; a list too short to close stays open and has no
        // inside.
        CVertexArray closed(loop);
        closed.CloseEndGap(GapCoincident);
        if (closed.EndGap() >= 1e-6)
            return 0;
        return AxisLineCrossings(closed.Points(), axis, value, out);
    }

    bool shifted = false;
    const double v = OffVertices(loop, c, value, 1.0, shifted);
    CrossingsAt(loop, c, v, out);
    if (out.empty() || !shifted)
        return static_cast<int>(out.size());

    bool unused = false;
    const double w = OffVertices(loop, c, Step(value, -1.0), -1.0, unused);
    std::vector<double> below;
    CrossingsAt(loop, c, w, below);
    if (below.empty()) {
        out.clear();
        return 0;
    }
    return IntersectIntervalLists(out, below, out);
}

int AxisLineChords(const std::vector<CVertex>* loops, std::size_t loopCount, AxisCode axis, double value,
                   std::vector<double>& out)
{
    if (loopCount == 0)
        throw std::out_of_range("AxisLineChords: the region has no outer loop");
    int r = AxisLineCrossings(loops[0], axis, value, out);
    std::vector<double> hole;
    for (std::size_t i = 1; i < loopCount && r != 0; ++i) {
        AxisLineCrossings(loops[i], axis, value, hole);
        if (hole.empty())
            continue;
        // The hole's inside intervals become the gaps between its outside ones.
        hole.insert(hole.begin(), out.front());
        hole.push_back(out.back());
        r = IntersectIntervalLists(out, hole, out);
    }
    return r;
}
