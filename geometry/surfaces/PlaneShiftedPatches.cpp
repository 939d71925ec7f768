#include "geometry/surfaces/PlaneShiftedPatches.h"

#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPatch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

SPlaneSteps::SPlaneSteps(std::vector<double> planeHeights, const std::vector<std::pair<double, double>>& ranges)
    : heights(std::move(planeHeights)), steps(heights.size())
{
    double previous = 0.0;
    double highest = 0.0;
    for (std::size_t k = 0; k < heights.size(); ++k) {
        steps[k] = previous - heights[k];
        previous = heights[k];
        highest = std::max(highest, std::fabs(heights[k]));
    }
    double points = 0.0;
    for (const auto& [lo, hi] : ranges) {
        if (lo > hi)
            continue; // a patch without points
        points = std::max({points, std::fabs(lo), std::fabs(hi)});
    }
    reach = points + highest;
    for (const double w : heights)
        if (!std::isfinite(w))
            reach = HUGE_VAL;
}

double SPlaneSteps::Slack(int k) const
{
    // Each step rounds the step itself and the moved height, each by at
    // most half a unit of the last place of values below 2 * reach; four
    // times that per step leaves room for the rounding of this bound.
    return 8.0 * (double(k) + 2.0) * DBL_EPSILON * reach;
}

CPlaneShiftedPatches::CPlaneShiftedPatches(CBezSurf& surface, const SPlaneSteps& steps,
                                           const std::vector<std::pair<double, double>>& ranges)
    : m_surface(surface), m_steps(steps), m_ranges(ranges), m_taken(ranges.size(), 0)
{
}

std::vector<std::pair<double, double>> CPlaneShiftedPatches::Ranges(const CBezSurf& surface)
{
    std::vector<std::pair<double, double>> ranges;
    ranges.reserve(surface.patchNet.elements.size());
    for (const CPatch& patch : surface.patchNet.elements)
        ranges.push_back(patch.ZRange());
    return ranges;
}

const CPatch* CPlaneShiftedPatches::Crossing(int i, int j, int k, double h)
{
    CPatch& patch = m_surface.Patch(i, j);
    const std::size_t index = std::size_t(&patch - m_surface.patchNet.elements.data());
    const auto [lo, hi] = m_ranges[index];
    const double w = m_steps.heights[std::size_t(k)];
    const double slack = m_steps.Slack(k);
    // Clear of the plane whatever the rounding of the steps: the patch need
    // not move yet (a patch without points, lo above hi, never crosses).
    if (std::isfinite(slack) && (lo - w - slack > h || hi - w + slack <= h))
        return nullptr;
    int& taken = m_taken[index];
    for (; taken <= k; ++taken) {
        const double dz = m_steps.steps[std::size_t(taken)];
        for (CVertex& p : patch.net.elements)
            p.z += dz;
    }
    const auto [zlo, zhi] = patch.ZRange();
    return zlo <= h && zhi > h ? &patch : nullptr;
}
