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
    : m_surface(surface), m_inPlace(&surface), m_steps(steps), m_ranges(ranges), m_taken(ranges.size(), 0)
{
}

CPlaneShiftedPatches::CPlaneShiftedPatches(const CBezSurf& surface, const SPlaneSteps& steps,
                                           const std::vector<std::pair<double, double>>& ranges, CopyOnTouch)
    : m_surface(surface), m_copies(ranges.size()), m_steps(steps), m_ranges(ranges), m_taken(ranges.size(), 0)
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
    const CPatch& source = m_surface.Patch(i, j);
    const std::size_t index = std::size_t(&source - m_surface.patchNet.elements.data());
    const auto [lo, hi] = m_ranges[index];
    const double w = m_steps.heights[std::size_t(k)];
    const double slack = m_steps.Slack(k);
    // Clear of the plane whatever the rounding of the steps: the patch need
    // not move yet (a patch without points, lo above hi, never crosses).
    if (std::isfinite(slack) && (lo - w - slack > h || hi - w + slack <= h))
        return nullptr;
    int& taken = m_taken[index];
    if (!m_inPlace && taken == 0)
        m_copies[index] = source;
    CPatch& patch = m_inPlace ? m_inPlace->patchNet.elements[index] : m_copies[index];
    for (; taken <= k; ++taken) {
        const double dz = m_steps.steps[std::size_t(taken)];
        for (CVertex& p : patch.net.elements)
            p.z += dz;
    }
    const auto [zlo, zhi] = patch.ZRange();
    return zlo <= h && zhi > h ? &patch : nullptr;
}

void CPlaneShiftedPatches::PlanCandidates(double h)
{
    m_planned = true;
    const std::size_t patches = m_ranges.size();
    const int count = int(m_steps.heights.size());
    m_firstPlane.assign(patches, 0);
    m_lastPlane.assign(patches, count - 1);
    const double slack = count > 0 ? m_steps.Slack(count - 1) : 0.0;
    const bool ascending = std::is_sorted(m_steps.heights.begin(), m_steps.heights.end()) &&
                           std::all_of(m_steps.heights.begin(), m_steps.heights.end(),
                                       [](double w) { return std::isfinite(w); });
    // Wider than Crossing's own test by far more than its rounding: that test
    // decides, this one only spares the patches it would turn away. Where
    // that test moves every patch (no finite slack), every patch stays.
    const double margin = 2.0 * (slack + std::fabs(h)) + 1e-9 * (1.0 + m_steps.reach);
    if (ascending && std::isfinite(margin)) {
        for (std::size_t p = 0; p < patches; ++p) {
            const auto [lo, hi] = m_ranges[p];
            if (std::isnan(lo) || std::isnan(hi))
                continue;
            const double low = std::min(lo, hi) - margin, high = std::max(lo, hi) + margin;
            const auto& w = m_steps.heights;
            m_firstPlane[p] = int(std::lower_bound(w.begin(), w.end(), low) - w.begin());
            m_lastPlane[p] = int(std::upper_bound(w.begin(), w.end(), high) - w.begin()) - 1;
        }
    }
    m_byFirstPlane.resize(patches);
    for (std::size_t p = 0; p < patches; ++p)
        m_byFirstPlane[p] = int(p);
    std::stable_sort(m_byFirstPlane.begin(), m_byFirstPlane.end(),
                     [&](int a, int b) { return m_firstPlane[std::size_t(a)] < m_firstPlane[std::size_t(b)]; });
}

const std::vector<int>& CPlaneShiftedPatches::Candidates(int k, double h)
{
    if (!m_planned)
        PlanCandidates(h);
    bool changed = false;
    for (; m_entered < m_byFirstPlane.size(); ++m_entered) {
        const int p = m_byFirstPlane[m_entered];
        if (m_firstPlane[std::size_t(p)] > k)
            break;
        m_candidates.push_back(p);
        changed = true;
    }
    std::erase_if(m_candidates, [&](int p) { return m_lastPlane[std::size_t(p)] < k; });
    if (changed)
        std::sort(m_candidates.begin(), m_candidates.end());
    return m_candidates;
}
