// Planar integrals of Bezier segment chains: the area integral (y dx) and
// the volume of revolution about x (pi y^2 dx), exact from the control
// points of every segment. Bounds are curve parameters.

#include "geometry/curves/CCseg.h"

#include "geometry/core/VolumeBisection.h"
#include "geometry/curves/BezierIntegrals.h"

#include <algorithm>
#include <cmath>
#include <limits>

double CCseg::SegmentArea(int s, double u0, double u1) const
{
    if (!SegmentInGrid(s) || u0 == u1)
        return 0.0;
    const CVertex* cp = controlPoints.elements.data() + segmentStart[std::size_t(s)];
    return BezierAreaPart(cp, GetSegmentOrder(s), u0, u1);
}

double CCseg::SegmentVolume(int s) const
{
    if (!SegmentInGrid(s))
        return 0.0;
    const CVertex* cp = controlPoints.elements.data() + segmentStart[std::size_t(s)];
    const int n = order[std::size_t(s)];
    return n == 1 ? LineVolume(cp[0], cp[1]) : BezierVolume(cp, n);
}

double CCseg::SegmentVolumePart(int s, double u0, double u1) const
{
    if (!SegmentInGrid(s))
        return 0.0;
    // A piece within 1e-6 of the whole segment counts as the whole one. An
    // end beyond the segment (a bound past the chain's end) is no such piece:
    // the continued polynomial is integrated there, as the area does.
    if (std::fabs(u0) < 1e-6 && u1 > 0.999999 && u1 < 1.000001)
        return SegmentVolume(s);
    if (!(u1 > u0))
        return 0.0;
    const CVertex* cp = controlPoints.elements.data() + segmentStart[std::size_t(s)];
    return BezierVolumePart(cp, GetSegmentOrder(s), u0, u1);
}

double CCseg::AreaIntegral() const
{
    double sum = 0.0;
    for (int s = 0; s < segmentCount; ++s) {
        if (!SegmentInGrid(s))
            continue;
        const CVertex* cp = controlPoints.elements.data() + segmentStart[std::size_t(s)];
        switch (order[std::size_t(s)]) {
        case 1:
            sum += LineArea(cp[0], cp[1]);
            break;
        case 3:
            sum += CubicArea(cp);
            break;
        default:
            sum += SegmentArea(s, 0.0, 1.0);
            break;
        }
    }
    return sum;
}

double CCseg::AreaIntegral(double a, double b) const
{
    // Reversed bounds integrate the same piece backwards, whether or not
    // they lie in one segment.
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<double>::quiet_NaN();
    if (a > b)
        return -AreaIntegral(b, a);
    if (segmentCount <= 0)
        return 0.0;
    const int f = std::clamp(knots.FindSpan(a), 0, segmentCount - 1);
    const int l = std::clamp(knots.FindSpan(b), 0, segmentCount - 1);
    double sum = 0.0;
    for (int s = f; s <= l; ++s)
        sum += SegmentArea(s, s == f ? knots.ToLocal(a, s) : 0.0, s == l ? knots.ToLocal(b, s) : 1.0);
    return sum;
}

double CCseg::VolumeIntegral() const
{
    double sum = 0.0;
    for (int s = 0; s < segmentCount; ++s)
        sum += SegmentVolume(s);
    return sum;
}

double CCseg::VolumeIntegral(double a, double b) const
{
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<double>::quiet_NaN();
    if (a > b)
        std::swap(a, b);
    if (segmentCount <= 0)
        return 0.0;
    const int f = std::clamp(knots.FindSpan(a), 0, segmentCount - 1);
    const int l = std::clamp(knots.FindSpan(b), 0, segmentCount - 1);
    double sum = 0.0;
    for (int s = f; s <= l; ++s)
        sum += SegmentVolumePart(s, s == f ? knots.ToLocal(a, s) : 0.0, s == l ? knots.ToLocal(b, s) : 1.0);
    return sum;
}

// The bounded volume of a chain takes curve parameters, so the bisection
// hands it parameters rather than the x positions the line and arc take.
double CCseg::ParamAtVolume(double volume) const
{
    const double a = GetStartParam();
    const double b = GetEndParam();
    return BisectParamAtVolume(a, b, PointAt(b).x - PointAt(a).x, volume,
                               [&](double m) { return VolumeIntegral(a, m); });
}
