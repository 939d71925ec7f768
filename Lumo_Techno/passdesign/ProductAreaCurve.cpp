#include "Lumo_Techno/passdesign/ProductAreaCurve.h"

#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/SectionParams.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Twice the signed area of the fan from the axis over the polyline, in the
// section plane's (y, z) coordinates: a quarter contour from one axis to the
// other encloses its quarter with the axis point.
double FanArea2(const CVertexArray& line)
{
    double sum = 0.0;
    for (int i = 1; i < line.GetSize(); ++i)
        sum += line[i - 1].y * line[i].z - line[i].y * line[i - 1].z;
    return sum;
}

// Area of the curve at x: linear between its points, 0 outside.
double AreaAt(const CVertexArray& curve, double x)
{
    const std::vector<CVertex>& p = curve.Points();
    if (p.empty() || x < p.front().x || x > p.back().x)
        return 0.0;
    auto hi = std::lower_bound(p.begin(), p.end(), x, [](const CVertex& v, double at) { return v.x < at; });
    if (hi == p.begin())
        return hi->y;
    if (hi == p.end())
        return p.back().y;
    auto lo = hi - 1;
    const double dx = hi->x - lo->x;
    if (dx <= 0.0)
        return hi->y;
    return lo->y + (hi->y - lo->y) * (x - lo->x) / dx;
}

} // namespace

CVertexArray BodySectionAreaCurve(CSurface& body, double x0, double x1, int planeCount)
{
    CVertexArray curve;
    if (planeCount < 2 || !(x1 > x0))
        return curve;
    // The end planes move inside by a hair: a plane exactly on the body's
    // end face may miss it.
    const double inset = (x1 - x0) * 1e-7;
    SectionParams params;
    params.planeCount = planeCount;
    params.rangeStart = x0;
    params.rangeEnd = x1;
    params.firstPlane = x0 + inset;
    params.lastPlane = x1 - inset;
    body.GenCutLines(params);
    for (int i = 0; i < planeCount; ++i) {
        std::unique_ptr<CVertexMatrix> lines(body.GetCutLines(i));
        if (!lines)
            continue;
        double twice = 0.0;
        for (const CVertexArray& line : lines->Rows())
            twice += FanArea2(line);
        curve.Add(CVertex(params.PlanePosition(i), 0.5 * std::fabs(twice), 0.0));
    }
    body.ClearCutLines();
    return curve;
}

CVertexArray SumAreaCurves(const CVertexArray& a, const CVertexArray& b)
{
    std::vector<double> xs;
    xs.reserve(a.size() + b.size());
    for (const CVertex& p : a)
        xs.push_back(p.x);
    for (const CVertex& p : b)
        xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    CVertexArray sum;
    sum.Reserve(xs.size());
    for (double x : xs)
        sum.Add(CVertex(x, AreaAt(a, x) + AreaAt(b, x), 0.0));
    return sum;
}

void CleanAreaCurve(CVertexArray& curve)
{
    curve.RemoveClosePoints(0.01);
    curve.RemoveCollinear(0.01);
}
