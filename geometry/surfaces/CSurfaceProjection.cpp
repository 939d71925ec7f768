// Parameters of points in space on a surface: Newton projection with a
// pattern-search fallback, the damped projection of the bending, seam
// crossings, snapping onto knot lines and plane crossings along parameter
// segments.

#include "geometry/surfaces/CSurface.h"

#include "geometry/core/SmallNumerics.h"

#include <algorithm>
#include <cmath>

namespace {

// ProjectPointDamped takes 0.019 off its factor at each step, which leaves 0.069 for the fiftieth.
// With a 54th step the factor would turn negative and the search would run backwards, so this
// count can't be raised on its own.
constexpr int kNewtonSteps = 50;
constexpr double kStepTol = 1e-6;
constexpr int kGridPasses = 60;

double FirstBoundary(const CKnots& k) { return k.GetBoundary(0); }
double LastBoundary(const CKnots& k) { return k.GetBoundary(k.spans); }

// The target of one step from t by dt, never past the next span boundary in
// the step's direction; on a closed direction a step off the end of the
// range continues from the other end.
double LimitStep(const CKnots& k, double t, double dt, bool closed)
{
    const double first = FirstBoundary(k);
    const double last = LastBoundary(k);
    const int span = k.FindSpan(t);
    if (dt > 0.0) {
        // The equality holds because the clamp below returns the boundary value itself. Crossing
        // the seam therefore takes two steps: one onto the end of the range, then one that jumps
        // to the other end without moving further.
        if (closed && t == last)
            return first;
        // With boundaries 0, 1 and 2, a step of 0.9 from 0.4 is cut to 1, since the derivatives
        // taken at t belong to the polynomial piece of its own span.
        return std::min(std::min(t + dt, k.BoundaryAbove(t, span)), last);
    }
    if (closed && t == first)
        return last;
    return std::max(std::max(t + dt, k.BoundaryBelow(t, span)), first);
}

// One window of the pattern search along one direction.
struct SearchWindow {
    double lo, hi;
    int lastMove = 0;  // -1 left, +1 right, 0 halved or none yet

    double Mid() const { return 0.5 * (lo + hi); }
    double HalfWidth() const { return 0.5 * (hi - lo); }

    // best: 0 low sample, 1 middle, 2 high sample.
    void Update(int best, double first, double last)
    {
        const double mid = Mid();
        const double width = hi - lo;
        if (best == 1) {
            lo = mid - 0.25 * width;
            hi = mid + 0.25 * width;
            lastMove = 0;
            return;
        }
        // The window [2, 3] moved left once becomes [1.5, 2.5]; moved left again it becomes [0.5,
        // 2], so a far minimum is reached in growing strides. At a border the clamp cuts the
        // extension off and the window shrinks, which lets the search end there.
        const int move = best == 0 ? -1 : 1;
        // Repeated moves the same way reach out a full width.
        const double reach = lastMove == move ? width : 0.5 * width;
        if (move < 0) {
            hi = mid;
            lo = std::max(lo - reach, first);
        } else {
            lo = mid;
            hi = std::min(hi + reach, last);
        }
        lastMove = move;
    }
};

} // namespace

bool CSurface::ProjectPoint(const CVertex& point, const CVertex& start, CVertex& result) const
{
    // Copied before anything is written to result, so start and result may be the same object, as
    // they are in SeamPointBetween.
    double u = start.x, v = start.y;
    int prevU = 0, prevV = 0;  // sign of the previous steps, 0 before the first
    const bool wrapU = closedU != 0, wrapV = closedV != 0;
    for (int k = kNewtonSteps; k >= 1; --k) {
        CVektor d[5];
        SecondDerivs(u, v, d);
        const CVektor& su = d[0];
        const CVektor& suu = d[1];
        const CVektor& sv = d[2];
        const CVektor& svv = d[3];
        const CVektor& suv = d[4];
        const double e = su.SquaredLength();
        const double g = sv.SquaredLength();
        double du = 0.0, dv = 0.0;
        // Newton needs derivatives of comparable size. Squared lengths of 1e-6 and 1 fall just
        // under the limit and go to the pattern search; the 1e-6 in the divisor keeps the quotient
        // defined when both derivatives vanish.
        bool newton = std::min(e, g) / (std::max(e, g) + 1e-6) > 1e-6;
        if (newton) {
            const CVektor diff = PointAt(u, v) - point;
            // Gradient and second derivatives of half the squared distance. The step solves the
            // 2x2 system that brings the gradient to zero, by Cramer's rule.
            const double fu = Dot(su, diff), fv = Dot(sv, diff);
            const double huu = Dot(suu, diff) + e;
            const double hvv = Dot(svv, diff) + g;
            const double huv = Dot(su, sv) + Dot(suv, diff);
            const double det = huu * hvv - huv * huv;
            du = (huv * fv - hvv * fu) / det;
            dv = (huv * fu - huu * fv) / det;
            // A singular system gives no step: search instead.
            newton = det != 0.0 && std::isfinite(du) && std::isfinite(dv);
        }
        if (!newton) {
            if (GridSearchProjection(point, CVertex(u, v, 0.0), result))
                return true;
            du = result.x - u;
            dv = result.y - v;
        }
        // Damp steps that turn back, more strongly the longer the search runs.
        if (prevU != 0 && du * prevU < 0.0)
            du *= k / 100.0;
        if (prevV != 0 && dv * prevV < 0.0)
            dv *= k / 100.0;
        if (du != 0.0)
            prevU = du > 0.0 ? 1 : -1;
        if (dv != 0.0)
            prevV = dv > 0.0 ? 1 : -1;
        const double nu1 = LimitStep(knotsU, u, du, wrapU);
        const double nv1 = LimitStep(knotsV, v, dv, wrapV);
        // Tested on the limited step, so a point held against an open border converges there,
        // while a jump across the seam counts as a move as long as the range.
        const bool converged = std::fabs(nu1 - u) + std::fabs(nv1 - v) < kStepTol;
        u = nu1;
        v = nv1;
        if (converged) {
            result = CVertex(u, v, 0.0);
            return true;
        }
    }
    result = CVertex(u, v, 0.0);
    return false;
}

bool CSurface::GridSearchProjection(const CVertex& point, const CVertex& start, CVertex& result) const
{
    const int spanU = knotsU.FindSpan(start.x);
    const int spanV = knotsV.FindSpan(start.y);
    // The windows start as the spans around the start point, but Update can carry them into other
    // spans, up to the ends of the range and not across a seam.
    SearchWindow wu{knotsU.BoundaryBelow(start.x, spanU), knotsU.BoundaryAbove(start.x, spanU)};
    SearchWindow wv{knotsV.BoundaryBelow(start.y, spanV), knotsV.BoundaryAbove(start.y, spanV)};
    for (int pass = 0; pass < kGridPasses; ++pass) {
        const double us[3] = {wu.lo, wu.Mid(), wu.hi};
        const double vs[3] = {wv.lo, wv.Mid(), wv.hi};
        int bestI = 0, bestJ = 0;
        double best = -1.0;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const double d2 = SquaredDistance(PointAt(us[i], vs[j]), point);
                if (best < 0.0 || d2 < best) {
                    best = d2;
                    bestI = i;
                    bestJ = j;
                }
            }
        if (best < 1e-8 || wu.HalfWidth() + wv.HalfWidth() < 1e-6) {
            result = CVertex(us[bestI], vs[bestJ], 0.0);
            return true;
        }
        wu.Update(bestI, FirstBoundary(knotsU), LastBoundary(knotsU));
        wv.Update(bestJ, FirstBoundary(knotsV), LastBoundary(knotsV));
    }
    return false;
}

CVertex CSurface::ProjectPointDamped(const CVertex& point, const CVertex& start) const
{
    double u = start.x, v = start.y;
    double damping = 1.0;
    for (int step = 0; step < kNewtonSteps; ++step) {
        CVektor d[3];
        FirstDerivsAndNormal(u, v, d);
        // Splits the remaining offset along the two derivatives and the normal; the tangential
        // parts become the parameter step and the normal part is dropped.
        const CVertex c = DecomposeInBasis(d[0], d[1], d[2], point - PointAt(u, v));
        const double nu1 = LimitStep(knotsU, u, c.x * damping, false);
        const double nv1 = LimitStep(knotsV, v, c.y * damping, false);
        const bool done = std::fabs(nu1 - u) + std::fabs(nv1 - v) < kStepTol;
        u = nu1;
        v = nv1;
        if (done)
            break;
        damping -= 0.019;
    }
    return CVertex(u, v, 0.0);
}

CVertex CSurface::SeamPointBetween(const CVertex& p, const CVertex& q) const
{
    if (!closedU && !closedV)
        return p;
    int axis = closedU ? 0 : 1;
    if (closedU && closedV)
        axis = std::fabs(q.y - p.y) > std::fabs(q.x - p.x) ? 1 : 0;
    const double first = axis == 0 ? FirstBoundary(knotsU) : FirstBoundary(knotsV);
    const double last = axis == 0 ? LastBoundary(knotsU) : GetKnotRangeEnd();
    const double middle = 0.5 * (first + last);
    // On a range of 0 to 1, going from 0.9 to 0.1 is taken to lead over the upper end: flag is
    // true, p's side is the upper half and the seam point is returned at 1. From 0.1 to 0.9 it is
    // returned at 0.
    const bool flag = q[axis] < p[axis];

    const CVertex a = PointAtUv(p);
    const CVertex b = PointAtUv(q);
    CVertex w = p;
    double lo = 0.0, hi = 1.0;
    while (hi - lo >= 1e-6) {
        const double s = 0.5 * (lo + hi);
        ProjectPoint(LerpPoint(a, b, s), w, w);
        if (w[axis] == first || w[axis] == last)
            break;
        if ((w[axis] > middle) == flag)
            lo = s;  // still on p's side of the seam
        else
            hi = s;
    }
    w[axis] = flag ? last : first;
    return w;
}

bool CSurface::SnapUvToKnotLines(CVertex& uv) const
{
    auto snap = [](const CKnots& k, double& t) {
        const double b = k.GetBoundary(k.NearestBoundary(t));
        const int span = k.FindSpan(t);
        const double len = k.GetBoundary(span + 1) - k.GetBoundary(span);
        const double gap = std::fabs(t - b);
        // The relative limit decides for spans shorter than 1000: one of length 10 snaps within
        // 1e-5. A value already on the boundary reports no change.
        if (t == b || gap >= 0.001 || gap >= 1e-6 * len)
            return false;
        t = b;
        return true;
    };
    // Both calls are made before the results are combined; written inside the || the second would
    // be skipped whenever u had moved.
    const bool su = snap(knotsU, uv.x);
    const bool sv = snap(knotsV, uv.y);
    return su || sv;
}

CVertex CSurface::PlaneCrossingOnUvSegment(const CPlane& plane, const CVertex& p, const CVertex& q) const
{
    // z carries the outcome: 1 for no crossing, 0 for a found parameter point.
    const CVertex noCrossing(0.0, 0.0, 1.0);
    auto distance = [&](const CVertex& uv) { return Dot(PointAt(uv.x, uv.y) - plane.point, plane.normal); };
    double da = distance(p), db = distance(q);
    if (!std::isfinite(da) || !std::isfinite(db) || da * db > 0.0)
        return noCrossing;
    // An end on the plane is the crossing (both ends on it: the first).
    if (da == 0.0)
        return CVertex(p.x, p.y, 0.0);
    if (db == 0.0)
        return CVertex(q.x, q.y, 0.0);
    // End distances of -1 and 3 give log2(4e6) = 21.9, so 22 halvings.
    const int halvings = std::max(1, int(std::ceil(std::log2(std::fabs(db - da) / 1e-6))));
    CVertex a(p.x, p.y, 0.0), b(q.x, q.y, 0.0), mid = a;
    for (int i = 0; i < halvings; ++i) {
        mid = LerpPoint(a, b, 0.5);
        const double d = distance(mid);
        // The ends stay on different sides, zero counting as positive, so da - db in the
        // interpolation below can't be zero.
        if ((d >= 0.0) == (da >= 0.0)) {
            a = mid;
            da = d;
        } else {
            b = mid;
            db = d;
        }
        if (std::fabs(d) < 1e-6)
            return LerpPoint(a, b, da / (da - db));
    }
    return mid;
}
