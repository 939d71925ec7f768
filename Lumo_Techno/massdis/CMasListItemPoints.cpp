// The displayed points of a curve and what follows from them: volume,
// legend, segment volumes between the finished product's stations and the
// composite texts.

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include <fmt/printf.h>

namespace {

// Shifts below this are rounding noise of an initial x taken from the points.
constexpr double kShiftTolerance = 1e-6;

// Integral of the polyline y(x) over the part of [a, b] it covers; segments
// running back in x count negatively, as in the volume of the whole curve.
double IntegralBetween(const CPoint2DArray& points, double a, double b)
{
    double sum = 0.0;
    for (int i = 1; i < points.GetSize(); ++i) {
        const CPoint2D& p = points[i - 1];
        const CPoint2D& q = points[i];
        if (p.x == q.x)
            continue;
        const double lo = std::max(std::min(p.x, q.x), a);
        const double hi = std::min(std::max(p.x, q.x), b);
        if (!(lo < hi))
            continue;
        auto yAt = [&](double x) { return p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x); };
        const double area = 0.5 * (yAt(lo) + yAt(hi)) * (hi - lo);
        sum += q.x > p.x ? area : -area;
    }
    return sum;
}

double TrapezoidVolume(const CPoint2DArray& p)
{
    double sum = 0.0;
    for (int i = 0; i + 1 < p.GetSize(); ++i)
        sum += 0.5 * (p[i].y + p[i + 1].y) * (p[i + 1].x - p[i].x);
    return sum;
}

// x radius, y height: the volume swept about the y axis.
double RevolutionVolume(const CPoint2DArray& p)
{
    double sum = 0.0;
    for (int i = 0; i + 1 < p.GetSize(); ++i) {
        const double x0 = p[i].x, x1 = p[i + 1].x;
        sum += (x0 * x0 + x0 * x1 + x1 * x1) * (p[i].y - p[i + 1].y);
    }
    return std::numbers::pi / 3.0 * sum;
}

} // namespace

bool CMasListItem::OwnerIsRotation() const
{
    return m_owner && m_owner->GetScheme() == 4;
}

double CMasListItem::ColdFactor() const
{
    const int stage = PlanProductIndexOfCurveType(m_header.type);
    return m_owner ? m_owner->GetPlanScaleFactor(stage) : 1.0;
}

void CMasListItem::BuildComputedPoints()
{
    m_computedPoints = m_rawPoints;
    m_header.displayInitialX = m_header.initialX;

    if (m_header.scheme != 4) {
        const double d = m_header.initialX - m_rawPoints[0].x;
        if (std::fabs(d) > kShiftTolerance)
            for (CPoint2D& p : m_computedPoints)
                p.x += d;
    }

    if (GetGlobalSettings().coldWarm != 0 && IsPassPlanCurve()) {
        const double f = ColdFactor();
        // A plan with nonsensical thermal values must not turn the curve into infinities.
        if (f > 0.0 && std::isfinite(f)) {
            const double fy = OwnerIsRotation() ? f : f * f;
            for (CPoint2D& p : m_computedPoints) {
                p.x /= f;
                p.y /= fy;
            }
            m_header.displayInitialX /= f;
        }
    }

    filters.Apply(m_computedPoints);

    for (CPoint2D& p : m_computedPoints)
        if (!(p.y > 0.0))
            p.y = 0.0; // negative and NaN areas alike
}

void CMasListItem::UpdatePoints(bool force)
{
    // The cold or warm display is one setting for every open project, but a
    // toggle tells only the project it was given in: data computed for the
    // other state is stale wherever it is (plan curves scale, every curve's
    // segments follow the displayed stations).
    const int coldWarm = GetGlobalSettings().coldWarm;
    if (!m_computedPoints.IsEmpty() && m_computedColdWarm != coldWarm)
        InvalidateComputed();
    if (!m_computedPoints.IsEmpty()) {
        if (m_segmentsStale) {
            m_segmentsStale = false;
            ComputeSegmentVolumes();
            ComputeCompositeTexts();
        }
        return;
    }
    if (!force && m_header.type != MCT_FINISHED && !m_header.showcurve)
        return;
    if (m_rawPoints.GetSize() < 2)
        return;

    BuildComputedPoints();
    m_computedColdWarm = coldWarm;
    m_header.volume = OwnerIsRotation() ? RevolutionVolume(m_computedPoints) : TrapezoidVolume(m_computedPoints);
    UpdateLegend();
    ComputeSegmentVolumes();
    ComputeCompositeTexts();
}

void CMasListItem::ComputeSegmentVolumes()
{
    if (!m_owner)
        return;
    const bool shownWithHeader = m_header.showcurve && m_rawPoints.GetSize() >= 2 && m_header.showheader;
    if (m_header.type != MCT_FINISHED && !shownWithHeader)
        return;
    const std::vector<double> stations = m_owner->GetDisplayedPositions();
    const std::size_t n = stations.size();
    if (n < 2)
        return;
    segmentVolumes.assign(n - 1, 0.0);
    segmentTexts.assign(n - 1, std::string());
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // The first and the last segment reach to the curve's ends.
        const double a = i == 0 ? -DBL_MAX : stations[i];
        const double b = i + 2 == n ? DBL_MAX : stations[i + 1];
        double v = 0.0;
        if (OwnerIsRotation())
            v = m_computedPoints.VolumeOfRevolutionBetween(a, b);
        else if (a != b)
            v = IntegralBetween(m_computedPoints, a, b);
        segmentVolumes[i] = v;
        segmentTexts[i] = fmt::sprintf("%.1f", v * 0.001);
    }
}

void CMasListItem::EnsureSegmentVolumes()
{
    if (!segmentVolumes.empty())
        return;
    if (m_computedPoints.IsEmpty() || m_segmentsStale)
        UpdatePoints(false);
    else
        ComputeSegmentVolumes();
}

void CMasListItem::ComputeCompositeTexts()
{
    if (!m_owner || CountActiveComposites() == 0 || m_owner->GetPosLaengen().size() < 2)
        return;
    if (!m_header.showheader || !m_header.showcurve || m_rawPoints.GetSize() < 2)
        return;
    CMasListItem* finished = nullptr;
    for (CMasListItem& curve : m_owner->GetCurves())
        if (curve.GetType() == MCT_FINISHED) {
            finished = &curve;
            break;
        }
    if (!finished)
        return;
    if (finished != this)
        finished->EnsureSegmentVolumes();

    const int count = static_cast<int>(composites.size());
    // State i belongs to the segment that ends at station i, segment i - 1.
    auto volumeOf = [](const std::vector<double>& volumes, int segment) {
        return segment >= 0 && segment < static_cast<int>(volumes.size()) ? volumes[static_cast<std::size_t>(segment)]
                                                                           : 0.0;
    };
    for (int l = 0; l < count; ++l) {
        if (composites[static_cast<std::size_t>(l)] != 1)
            continue;
        int k = l;
        while (k + 1 < count && composites[static_cast<std::size_t>(k + 1)] == 2)
            ++k;
        double S = 0.0, F = 0.0;
        for (int seg = l - 1; seg <= k - 1; ++seg) {
            S += volumeOf(segmentVolumes, seg);
            F += volumeOf(finished->segmentVolumes, seg);
        }
        const double p = S > 0.0 ? F * 100.0 / S : 0.0;
        std::string text = "--";
        if (S > 0.0 && p != 0.0)
            text = k == l ? fmt::sprintf("%.1f %%", p) : fmt::sprintf("%.1f : %.1f %%", S * 0.001, p);
        for (int seg = std::max(l - 1, 0); seg <= k - 1 && seg < static_cast<int>(segmentTexts.size()); ++seg)
            segmentTexts[static_cast<std::size_t>(seg)] = text;
    }
}
