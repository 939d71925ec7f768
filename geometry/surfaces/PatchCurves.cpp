// Curves of one Bezier patch: iso-curves, control rows and columns as
// curves and back, and the approximate section curve with a plane.

#include "geometry/surfaces/PatchCurves.h"

#include "geometry/core/Line3D.h"
#include "geometry/core/Bernstein.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CPatch.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kLow = 1e-6;
constexpr double kHigh = 0.999999;

CCseg* CurveOf(const std::vector<CVertex>& points)
{
    return points.size() < 2 ? nullptr : CCseg::FromBezierPoints(points, int(points.size()) - 1);
}

// The control points of a chain from the start of its first segment on.
const CVertex* FirstSegmentPoints(const CCseg& curve, std::size_t& available)
{
    const std::size_t start = curve.segmentStart.empty() ? 0 : curve.segmentStart.front();
    const std::size_t size = curve.controlPoints.elements.size();
    available = start < size ? size - start : 0;
    return available ? curve.controlPoints.elements.data() + start : nullptr;
}

}  // namespace

CCseg* CPatch::IsoCurveAtV(double t) const
{
    const std::uint32_t C = GetColumns(), R = GetRows();
    if (R == 0)
        return nullptr;
    std::vector<CVertex> points(C);
    if (t < kLow || t > kHigh) {
        const std::uint32_t row = t < kLow ? 0 : R - 1;
        for (std::uint32_t i = 0; i < C; ++i)
            points[i] = Point(i, row);
    } else {
        // Cutting every column to [t, 1] brings the iso-curve into row 0.
        CPatch part(*this);
        for (std::uint32_t i = 0; i < C; ++i)
            part.CutColumnBefore(t, i);
        for (std::uint32_t i = 0; i < C; ++i)
            points[i] = part.Point(i, 0);
    }
    return CurveOf(points);
}

CCseg* CPatch::IsoCurveAtU(double s) const
{
    const std::uint32_t C = GetColumns(), R = GetRows();
    if (C == 0 || C > std::uint32_t(kMaxBezierOrder) + 1)
        return nullptr;
    std::vector<CVertex> points(R);
    if (s < kLow || s > kHigh) {
        const std::uint32_t column = s < kLow ? 0 : C - 1;
        for (std::uint32_t r = 0; r < R; ++r)
            points[r] = Point(column, r);
    } else {
        double B[kMaxBezierOrder + 1];
        BernsteinValues(s, int(C) - 1, B);
        for (std::uint32_t r = 0; r < R; ++r) {
            CVertex p;
            for (std::uint32_t i = 0; i < C; ++i)
                p += B[i] * Point(i, r);
            points[r] = p;
        }
    }
    return CurveOf(points);
}

CCseg* CPatch::RowCurve(std::uint32_t j) const
{
    std::vector<CVertex> points(GetColumns());
    for (std::uint32_t i = 0; i < points.size(); ++i)
        points[i] = Point(i, j);
    return CurveOf(points);
}

CCseg* CPatch::ColumnCurve(std::uint32_t i) const
{
    std::vector<CVertex> points(GetRows());
    for (std::uint32_t j = 0; j < points.size(); ++j)
        points[j] = Point(i, j);
    return CurveOf(points);
}

void CPatch::SetRowFromCurve(std::uint32_t j, const CCseg& curve)
{
    std::size_t available = 0;
    const CVertex* src = FirstSegmentPoints(curve, available);
    // A curve with fewer points than the row leaves the rest of the row.
    for (std::uint32_t i = 0; i < GetColumns() && i < available; ++i)
        Point(i, j) = src[i];
}

void CPatch::SetColumnFromCurve(std::uint32_t i, const CCseg& curve)
{
    std::size_t available = 0;
    const CVertex* src = FirstSegmentPoints(curve, available);
    for (std::uint32_t j = 0; j < GetRows() && j < available; ++j)
        Point(i, j) = src[j];
}

CCseg* CPatch::RowCrossingCurve(const CPlane& plane) const
{
    std::vector<CVertex> points(GetRows());
    for (std::uint32_t r = 0; r < points.size(); ++r)
        points[r] = RowPointAt(r, RowPlaneCrossing(r, plane));
    return CurveOf(points);
}

CCseg* PatchPlaneSectionCurve(const CPatch& patch, const CPlane& plane, const CVertex& uv0, const CVertex& uv1)
{
    CPatch part(patch);
    CCseg* curve = nullptr;
    if (std::fabs(uv1.y - uv0.y) < std::fabs(uv1.x - uv0.x)) {
        // Mainly along u: one crossing per control column.
        part.RestrictU(uv0.x, uv1.x);
        std::vector<CVertex> points(part.GetColumns());
        for (std::uint32_t c = 0; c < points.size(); ++c)
            points[c] = part.ColumnPointAt(c, part.ColumnPlaneCrossing(c, plane));
        curve = CurveOf(points);
        if (curve && uv0.x > uv1.x)
            curve->Reverse();
    } else {
        part.RestrictV(uv0.y, uv1.y);
        curve = part.RowCrossingCurve(plane);
        if (curve && uv0.y > uv1.y)
            curve->Reverse();
    }
    // The control points lie on the control lines' crossings; projecting
    // puts the curve exactly into the plane.
    if (curve)
        curve->ProjectOntoPlane(plane);
    return curve;
}
