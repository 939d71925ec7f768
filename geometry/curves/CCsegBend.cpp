// Bending segment chains onto a cylinder.

#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMaxAngle = 0.3490658503988659;  // 20 degrees per piece
constexpr int kMaxSegmentsForBending = 2000;
constexpr int kRounds = 100;

CVertex Wrapped(CVertex p, double r, AxisCode a, AxisCode b)
{
    WrapOntoCylinder(p, r, a, b);
    return p;
}

} // namespace

void CCseg::Bend(double radius, AxisCode a, AxisCode b)
{
    // Without a cylinder (no radius, or one axis named twice) there is
    // nothing to wrap onto; wrapping would only fill the chain with NaN.
    const int ia = AxisOfCode(a), ib = AxisOfCode(b);
    if (!(std::isfinite(radius) && radius != 0.0) || ia < 0 || ib < 0 || ia == ib || !IsValid())
        return;
    SubdivideForBending(radius, kMaxAngle, b);
    BendSegments(radius, a, b);
}

void CCseg::SubdivideForBending(double radius, double maxAngle, AxisCode b)
{
    const int axis = AxisOfCode(b);
    if (axis < 0 || !(radius != 0.0))
        return;
    // The angle a piece spans does not depend on the side of the axis the
    // chain is wrapped to.
    const double r = std::fabs(radius);
    bool split = true;
    while (split && segmentCount <= kMaxSegmentsForBending) {
        split = false;
        for (int i = 0; i < segmentCount && segmentCount <= kMaxSegmentsForBending; ++i) {
            const double d = BoundaryParam(i), e = BoundaryParam(i + 1), m = 0.5 * (d + e);
            const double pm = PointAt(m)[axis];
            const double span = std::fabs(PointAt(d)[axis] - pm) + std::fabs(PointAt(e)[axis] - pm);
            if (span / r > maxAngle) {
                const int before = segmentCount;
                SplitAt(m, 1);
                if (segmentCount > before) {
                    split = true;
                    ++i;  // the second half is checked in the next pass
                }
            }
        }
    }
}

void CCseg::BendSegments(double radius, AxisCode a, AxisCode b)
{
    const int axis = AxisOfCode(b);
    if (axis < 0)
        return;
    for (int i = 0; i < segmentCount; ++i) {
        if (GetSegmentOrder(i) >= 3 || std::size_t(i) >= segmentStart.size())
            continue;
        const std::uint32_t first = segmentStart[std::size_t(i)];
        const int order = GetSegmentOrder(i);
        for (int k = 0; k < order; ++k) {
            const std::size_t p = first + std::uint32_t(k);
            if (p + 1 >= controlPoints.elements.size())
                break;
            if (std::fabs(controlPoints.elements[p + 1][axis] - controlPoints.elements[p][axis]) > 0.01) {
                ElevateSegmentOrder(i, 3);
                break;
            }
        }
    }
    DeleteWireframe();
    const CCseg unbent(*this);
    for (CVertex& p : controlPoints.elements)
        WrapOntoCylinder(p, radius, a, b);

    for (int i = 0; i < segmentCount; ++i) {
        const int order = GetSegmentOrder(i);
        if (order <= 1 || std::size_t(i) >= segmentStart.size())
            continue;
        const std::size_t first = segmentStart[std::size_t(i)];
        if (first + std::size_t(order) >= controlPoints.elements.size())
            continue;
        const double d = BoundaryParam(i), e = BoundaryParam(i + 1);
        const double at[2] = {d + (e - d) / 3.0, d + 2.0 * (e - d) / 3.0};
        const CVertex T[2] = {Wrapped(unbent.PointAt(at[0]), radius, a, b),
                              Wrapped(unbent.PointAt(at[1]), radius, a, b)};
        for (int round = 0; round < kRounds; ++round) {
            CVektor diff[2];
            double largest = 0.0;
            for (int k = 0; k < 2; ++k) {
                diff[k] = T[k] - PointAt(at[k]);
                largest = std::max(largest, diff[k].Length());
            }
            if (largest < 1e-6)
                break;
            // The joints stay where the wrap put them: a quadratic segment
            // only corrects its middle point.
            for (int k = 0; k < 2 && k + 1 < order; ++k)
                controlPoints.elements[first + std::size_t(k) + 1] += diff[k];
        }
    }
}
