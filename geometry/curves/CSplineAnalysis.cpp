// Questions about a spline curve for particular users: plane crossings of
// chains, the radial direction from an axis, and trimming between two
// points across the seam of a closed curve.

#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CSpline.h"

#include "geometry/core/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/JoinCurves.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

bool CCseg::FindPlaneCrossing(const CPlane& plane, double& t) const
{
    if (t < GetStartParam() || t > GetEndParam())
        return false;
    auto side = [&](const CVertex& x) { return Dot(plane.point - x, plane.normal) > 0.0 ? 1 : -1; };
    if (std::fabs(Dot(plane.point - PointAt(t), plane.normal)) < 1e-10)
        return true;
    const int n = std::min<int>(segmentCount, static_cast<int>(order.GetSize()));
    if (static_cast<int>(segmentStart.size()) < n)
        return false;
    const std::uint32_t have = controlPoints.GetColumns();
    for (int s = std::max(knots.FindSpan(t), 0); s < n; ++s) {
        const std::uint32_t first = segmentStart[static_cast<std::size_t>(s)];
        const int m = order[static_cast<std::size_t>(s)];
        if (first + static_cast<std::uint32_t>(m) >= have)
            break;
        // A Bezier segment lies in the hull of its control points: when they
        // all lie on one side it cannot cross.
        const int s0 = side(controlPoints(first, 0));
        bool straddles = false;
        for (int j = 1; j <= m && !straddles; ++j)
            straddles = side(controlPoints(first + static_cast<std::uint32_t>(j), 0)) * s0 < 0;
        if (!straddles)
            continue;
        const double lo = knots.GetBoundary(s);
        const double hi = knots.GetBoundary(s + 1);
        double prev = lo;
        // The samples run up to the segment's end: a crossing in its last
        // twentieth, or at the joint to the next segment (where a curve
        // built through stations meets their planes), is found here; the
        // next segment starts on the plane's far side and is skipped.
        for (int j = 1; j <= 20; ++j) {
            const double ts = lo + j * (hi - lo) / 20.0;
            if (side(PointAt(ts)) != s0) {
                double a = prev, b = ts, mid = ts;
                for (int k = 0; k < 25; ++k) {
                    mid = 0.5 * (a + b);
                    if (side(PointAt(mid)) == s0)
                        a = mid;
                    else
                        b = mid;
                }
                t = mid;
                return true;
            }
            prev = ts;
        }
    }
    return false;
}

double CSpline::ParamAtDistance(double t0, double s) const
{
    const CVertex p0 = PointAt(t0);
    const double sigma = std::signbit(s) ? -1.0 : 1.0;
    const double D = std::fabs(s);
    double lo = t0;
    double hi = t0;
    if (D > 0.0) {
        // Walk out in tenths of the current span until the chord reaches D.
        // A chain that never gets that far from t0 (all points equal) ends
        // the walk after a bounded number of steps at the farthest trial.
        constexpr int kMaxSteps = 100000;
        double t = t0;
        bool found = false;
        for (int step = 0; step < kMaxSteps; ++step) {
            const int span = knots.FindSpan(t);
            double w = knots.GetBoundary(span + 1) - knots.GetBoundary(span);
            if (!(w > 0.0))
                w = 1.0;
            const double trial = t + 0.1 * sigma * w;
            if (D > Distance(PointAt(trial), p0)) {
                t = trial;
                continue;
            }
            lo = t;
            hi = trial;
            found = true;
            break;
        }
        if (!found)
            return t;
    }
    double mid = lo;
    do {
        mid = 0.5 * (lo + hi);
        const double d = Distance(PointAt(mid), p0);
        if (D > d)
            lo = mid;
        else if (d > D)
            hi = mid;
        else
            lo = hi = mid;
    } while (std::fabs(hi - lo) > 1e-6);
    return mid;
}

CVektor CSpline::GetRadialDirection(const Line3D& axis) const
{
    const CVektor& a = axis.dir;
    double dmax = -1.0;
    CVektor n;
    std::unique_ptr<CVertexArray> poly(ToPolyline(2, 0.1, 1000));
    if (poly) {
        for (const CVertex& x : poly->Points()) {
            const CVektor c = Cross(a, x - axis.point);
            const double m = c.Length();
            if (m > dmax) {
                dmax = m;
                n = c;
            }
        }
    }
    if (dmax > 1e-10) {
        n = Normalized(n);
    } else {
        // The curve lies on the axis: any perpendicular will do; take one
        // from the world axes.
        const CVektor z = Cross(a, kAxisZ);
        n = z.Length() < 1e-10 ? Normalized(Cross(a, kAxisY)) : Normalized(z);
    }
    return Cross(n, a);
}

namespace {

// The entity clone, or a chain's own copy where the clone does not know the
// kind.
CGeo* CloneCurve(const CSpline& curve)
{
    if (CGeo* c = curve.Clone())
        return c;
    if (const auto* chain = dynamic_cast<const CCseg*>(&curve))
        return new CCseg(*chain);
    return nullptr;
}

// The curve becomes the joined pieces but keeps what it is as an entity:
// colour words, flags, draw style and name. A trim changes the geometry only.
template <class T>
void TakeOverGeometry(T& curve, const T& joined)
{
    T replacement(joined);
    replacement.CGeo::operator=(curve);
    replacement.SetName(curve.GetName());
    curve = replacement;
}

// The join hands back a chain, or a NURBS curve when a rational curve took
// part; the curve takes it over in its own kind. False when it cannot.
bool AdoptJoined(CSpline& curve, const CGeo& joined)
{
    const auto* chain = dynamic_cast<const CCseg*>(&joined);
    if (auto* self = dynamic_cast<CCseg*>(&curve)) {
        if (!chain)
            return false;
        TakeOverGeometry(*self, *chain);
        return true;
    }
    if (auto* self = dynamic_cast<CCnurb*>(&curve)) {
        std::unique_ptr<CCnurb> converted;
        const auto* nurbs = dynamic_cast<const CCnurb*>(&joined);
        if (!nurbs && chain) {
            converted.reset(CCnurb::FromCseg(*chain));
            nurbs = converted.get();
        }
        if (!nurbs)
            return false;
        TakeOverGeometry(*self, *nurbs);
        return true;
    }
    if (auto* self = dynamic_cast<CCpoly*>(&curve)) {
        if (!chain)
            return false;
        const std::unique_ptr<CCpoly> poly(CCpoly::FromBezierSegments(*chain));
        if (!poly)
            return false;
        TakeOverGeometry(*self, *poly);
        return true;
    }
    return false;
}

}  // namespace

void CSpline::TrimBetweenPoints(const CVertex& q1, const CVertex& q2)
{
    const bool closed = IsClosed(1e-6);
    if (closed && Distance(q1, q2) < 1e-6)
        return;
    const double t0 = GetStartParam();
    const double tn = GetEndParam();
    double t1 = std::clamp(ParamOfPoint(q1), t0, tn);
    double t2 = std::clamp(ParamOfPoint(q2), t0, tn);
    if (t1 == t2)
        return;
    if (closed && t1 > t2) {
        if (std::fabs(t2 - t0) <= 1e-12) {
            t2 = tn;
        } else if (std::fabs(t1 - tn) <= 1e-12) {
            t1 = t0;
        } else {
            // The wanted part runs through the seam: join its two pieces.
            std::unique_ptr<CGeo> tail(CloneCurve(*this));
            std::unique_ptr<CGeo> head(CloneCurve(*this));
            auto* ts = dynamic_cast<CSpline*>(tail.get());
            auto* hs = dynamic_cast<CSpline*>(head.get());
            if (!ts || !hs)
                return;
            ts->GetPart(t1, tn);
            hs->GetPart(t0, t2);
            // The join meets polynomial curves only in Bezier form.
            if (const auto* poly = dynamic_cast<const CCpoly*>(ts)) {
                tail.reset(CCseg::FromCpoly(*poly));
                head.reset(CCseg::FromCpoly(*static_cast<const CCpoly*>(hs)));
                ts = static_cast<CSpline*>(tail.get());
                hs = static_cast<CSpline*>(head.get());
                if (!ts || !hs)
                    return;
            }
            std::unique_ptr<CGeo> joined(JoinTwoCurves(ts, hs, 0, 1e-6));
            if (joined)
                AdoptJoined(*this, *joined);
            return;
        }
    }
    if (t1 < t2)
        GetPart(t1, t2);
}
