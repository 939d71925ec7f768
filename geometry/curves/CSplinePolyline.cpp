// Curvature, projection, lengths and polylines of the spline family. All of
// it runs through the per-kind evaluation, so it serves every kind alike.

#include "geometry/core/CVertexArray.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CSpline.h"
#include "geometry/curves/SplineWireframeHooks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Most pieces one span gets from the sampling rules.
constexpr int kMaxPiecesPerSpan = 30;
// Upper bound of any piece count, so that a degenerate length or tolerance
// can never turn into an undefined conversion or an unbounded point list.
constexpr double kPieceCountLimit = 1e6;

int PieceCount(double q)
{
    if (std::isnan(q) || q < 1.0)
        return 1;
    if (!(q < kPieceCountLimit))
        return int(kPieceCountLimit);
    return int(std::ceil(q));
}

} // namespace

double CSpline::CurvatureAt(double t) const
{
    if (GetOrderAt(t) < 2)
        return 0.0;
    std::array<CVektor, 2> d;
    GetDerivatives(t, knots.FindSpan(t), d);
    const double l2 = d[0].SquaredLength();
    if (!(l2 > 1e-20))
        return 0.0;
    const double c2 = Cross(d[0], d[1]).SquaredLength();
    return std::sqrt(c2 / (l2 * l2 * l2));
}

int CSpline::ChordSubdivisions(double a, double b, double L) const
{
    return PieceCount(Distance(PointAt(a), PointAt(b)) / L);
}

int CSpline::CurvatureSubdivisions(double a, double b, double tolerance) const
{
    if (!(tolerance > 0.0) || GetOrderAt((a + b) / 2) <= 1 || !(std::fabs(b - a) > 1e-6))
        return 1;
    const double m = (a + b) / 2;
    std::array<CVektor, 2> d;
    GetDerivatives(m, knots.FindSpan(m), d);
    const double l2 = d[0].SquaredLength();
    if (!(l2 > 1e-12))
        return 1;
    // |d1 x d2| / |d1| is the curvature times |d1|^2: n equal pieces keep
    // the sagitta k s^2 / 8 of each piece near the tolerance.
    const double bend = Cross(d[0], d[1]).Length() / std::sqrt(l2);
    const double q = std::sqrt(bend / (8.0 * tolerance)) * std::fabs(b - a);
    return std::clamp(PieceCount(q), 1, kMaxPiecesPerSpan);
}

namespace {

// Gauss-Legendre rule of 8 nodes on [-1, 1] (symmetric: nodes +-x, same weight).
constexpr double kGaussX[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
constexpr double kGaussW[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
// Relative accuracy the adaptive length aims at (well inside 1e-6).
constexpr double kLengthTolerance = 1e-10;
// Deepest halving and the most rule applications one segment may take;
// only a curve with a cusp or a non-finite point comes near them.
constexpr int kMaxLengthDepth = 40;
constexpr int kMaxLengthRules = 4000;

struct SpeedOnSegment {
    const CSpline& curve;
    int segment;
    double operator()(double t) const
    {
        std::array<CVektor, 2> d;
        curve.GetDerivatives(t, segment, d);
        return d[0].Length();
    }
};

double GaussRule(const SpeedOnSegment& speed, double a, double b)
{
    const double half = 0.5 * (b - a), mid = 0.5 * (a + b);
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += kGaussW[i] * (speed(mid - half * kGaussX[i]) + speed(mid + half * kGaussX[i]));
    return sum * half;
}

// Halves [a, b] until the two halves agree with the whole within tol.
double AdaptiveLength(const SpeedOnSegment& speed, double a, double b, double whole, double tol, int depth, int& budget)
{
    const double m = 0.5 * (a + b);
    const double left = GaussRule(speed, a, m);
    const double right = GaussRule(speed, m, b);
    budget -= 2;
    const double both = left + right;
    if (!std::isfinite(both) || std::fabs(both - whole) <= tol || depth >= kMaxLengthDepth || budget <= 0)
        return both;
    return AdaptiveLength(speed, a, m, left, 0.5 * tol, depth + 1, budget) +
           AdaptiveLength(speed, m, b, right, 0.5 * tol, depth + 1, budget);
}

} // namespace

double CSpline::SegmentLength(int segment) const
{
    if (segment < 0 || segment >= segmentCount || std::size_t(segment) >= segmentStart.size())
        return 0.0;
    const int degree = GetSegmentOrder(segment);
    if (degree < 1) {
        // A constant piece has no length of its own; the jump to the next
        // control point stands in for it (0 after the last point).
        const std::size_t first = segmentStart[std::size_t(segment)];
        if (first + 1 >= std::size_t(std::max(pointCount, 0)) || first + 1 >= controlPoints.elements.size())
            return 0.0;
        return Distance(controlPoints.elements[first], controlPoints.elements[first + 1]);
    }
    const double lo = BoundaryParam(segment);
    const double hi = BoundaryParam(segment + 1);
    if (!(hi > lo))
        return 0.0;
    const SpeedOnSegment speed{*this, segment};
    if (degree == 1 && !IsWeighted())
        return speed(0.5 * (lo + hi)) * (hi - lo);
    // The integral of the speed, by Gauss-Legendre on halves until they
    // agree: chords alone fall short on every curved piece.
    const double whole = GaussRule(speed, lo, hi);
    int budget = kMaxLengthRules;
    return AdaptiveLength(speed, lo, hi, whole, kLengthTolerance * std::fabs(whole), 0, budget);
}

double CSpline::GetLength() const
{
    double length = 0.0;
    for (int i = 0; i < segmentCount; ++i)
        length += SegmentLength(i);
    return length;
}

double CSpline::ProjectPoint(double t0, const CVertex& q) const
{
    const double a = GetStartParam();
    const double b = GetEndParam();
    const int n = segmentCount;
    double t = std::clamp(t0, a, b);
    const bool closed = IsClosed(1e-6);
    double damping = 1.0;
    int prevSign = 0;
    double prevT = DBL_MAX;
    for (int iter = 0; iter < 50 && t != prevT; ++iter) {
        prevT = t;
        const int k = knots.FindSpan(t);
        const CVektor D = q - PointAt(t);
        std::array<CVektor, 2> d;
        GetDerivatives(t, k, d);
        // Newton step on the squared distance. Where the distance is not
        // convex in t (q lies beyond the centre of curvature) that step leads
        // uphill, towards the farthest point; a plain gradient step is taken
        // there instead.
        const double g = Dot(D, d[0]);
        const double hess = d[0].SquaredLength() - Dot(D, d[1]);
        const double delta = hess > 0.0 ? g / hess : g / d[0].SquaredLength();
        // A vanishing derivative gives no usable step: keep the parameter.
        if (!std::isfinite(delta))
            break;
        const int sign = delta > 0 ? 1 : -1;
        if (sign * prevSign < 0)
            damping = std::max(damping * 0.5, 0.001);
        else if (sign * prevSign > 0)
            damping = std::min(damping * 2.0, 1.0);
        prevSign = sign;

        double u = t + damping * delta;
        const int span = u < a ? 0 : (u > b ? n - 1 : knots.FindSpan(u));
        if (span < k) {
            const double below = knots.BoundaryBelow(t, k);
            if (below > u)
                u = below - 1e-12;
        } else if (span > k) {
            u = std::min(u, knots.BoundaryAbove(t, k));
        } else if (closed) {
            if (u < a)
                u = b;
            else if (u > b)
                u = a;
        } else {
            u = std::clamp(u, a, b);
        }
        t = u;
        if (std::fabs(delta) < 1e-6)
            break;
    }
    return t;
}

double CSpline::ParamOfPoint(const CVertex& point) const
{
    if (segmentCount < 1)
        return -1.0;
    // No point of the curve is nearest to a point that is not finite.
    if (!point.IsFinite())
        return std::numeric_limits<double>::quiet_NaN();
    double best = knots.SpanMid(0);
    double bestDist = SquaredDistance(PointAt(best), point);
    for (int i = 1; i < segmentCount; ++i) {
        const double m = knots.SpanMid(i);
        const double d = SquaredDistance(PointAt(m), point);
        if (d < bestDist) {
            bestDist = d;
            best = m;
        }
    }
    const double t = ProjectPoint(best, point);
    const double kj = BoundaryParam(knots.NearestBoundary(t));
    if (std::fabs(t - kj) < 1e-12)
        return kj;
    const double a = GetStartParam();
    const double b = GetEndParam();
    if (t < a)
        return a;
    if (t > b)
        return b;
    return t;
}

CVertexArray* CSpline::ToPolyline(int mode, double tolerance, double maxLength) const
{
    const int n = segmentCount;
    if (n < 1)
        return nullptr;
    int requested = 1;
    bool capped = true;
    if (mode == -1) {
        const BoundingBox box = GetBoundingBox();
        tolerance = 0.001 * std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin});
    } else if (mode >= 1) {
        requested = mode;
    } else if (mode < -1) {
        capped = false;
    }

    auto* poly = new CVertexArray();
    std::vector<CVertex>& out = poly->Points();
    const std::size_t perSpan = std::size_t(mode > 0 ? std::max(mode, 10) : 10);
    out.reserve(std::min<std::size_t>(perSpan * std::size_t(std::max(n, 0)) + 1, std::size_t(1) << 20));

    const double start = GetStartParam();
    const double rangeEnd = BoundaryParam(n);
    const double endParam = GetEndParam();
    out.push_back(PointAt(start));
    double m = start;
    for (int i = 0; i < n; ++i) {
        const double u = BoundaryParam(i + 1);
        if (u <= m)
            continue;
        const double e = std::min(u, rangeEnd);
        int count = requested;
        if (requested > 1) {
            count = std::min(kMaxPiecesPerSpan, requested);
            if (GetOrderAt((m + e) / 2) == 1)
                count = std::min(count, ChordSubdivisions(m, e, tolerance));
        }
        count = std::max(count, CurvatureSubdivisions(m, e, tolerance));
        count = std::max(count, maxLength < 999.0 ? ChordSubdivisions(m, e, maxLength) : 1);
        if (capped && count >= kMaxPiecesPerSpan)
            count = kMaxPiecesPerSpan;
        const double s = (e - m) / count;
        double t = m;
        for (int j = 1; j < count; ++j) {
            t += s;
            out.push_back(PointAt(t));
        }
        out.push_back(PointAt(e));
        if (u > endParam)
            break;
        m = u;
    }
    out.shrink_to_fit();
    return poly;
}

CVertexMatrix* CSpline::ToPolylineSet(int mode, double tolerance, double maxLength) const
{
    CVertexArray* poly = ToPolyline(mode, tolerance, maxLength);
    auto* set = new CVertexMatrix();
    if (poly) {
        set->Add(CVertexArray(std::move(poly->Points())));
        delete poly;
    }
    return set;
}

SSplineWireframeHooks& SplineWireframeHooks()
{
    static SSplineWireframeHooks hooks;
    return hooks;
}

void CSpline::GenWireframe()
{
    DeleteWireframe();
    const BoundingBox box = GetBoundingBox();
    const double extent = std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin});
    const std::unique_ptr<CVertexArray> poly(ToPolyline(0, std::max(0.01, 1e-6 * extent), 1000.0));
    const SSplineWireframeHooks& hooks = SplineWireframeHooks();
    if (poly && hooks.fromPolyline)
        AddAttachment(hooks.fromPolyline(*poly));
}
