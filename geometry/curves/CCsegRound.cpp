// Corner rounding of a Bezier segment chain by one cubic, and the join of a
// chain with its mirror image.

#include "geometry/curves/CCseg.h"

#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CPlane.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/ArcControlPoints.h"
#include "geometry/curves/CCsegPoints.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

bool CCseg::RoundCornerAt(double t, double R)
{
    if (segmentCount < 1)
        return true;
    if (!knots.IsAtKnot(t)) {
        const double k = CurvatureAt(t);
        const double rho = std::fabs(k) > 1e-6 ? 1.0 / k : 1e6;
        if (rho > R)
            return true;  // already rounder than asked for
    }
    double c = ParamAtChordDistance(t, -1.0);
    double d = ParamAtChordDistance(t, 1.0);

    bool result = true;
    double hc = 1.0, hd = 1.0;
    int signC = 0, signD = 0;
    CVertex fitA, fitB;
    constexpr int kMaxSteps = 60;
    for (int step = 1; step <= kMaxSteps; ++step) {
        const CVektor tc = Normalized(DerivativeAt(c));
        const CVektor td = Normalized(DerivativeAt(d));
        Line3D lc, ld;
        lc.point = PointAt(c);
        lc.dir = tc;
        ld.point = PointAt(d);
        ld.dir = td;
        const CVertex x1 = ClosestPointOfTwoLines(lc, ld, 1);
        const CVertex x2 = ClosestPointOfTwoLines(lc, ld, 2);
        const double v = std::tan(CVertex::AngleTo(tc, td) / 2.0) * R;
        const CVertex a = x1 - v * tc;
        const CVertex b = x2 + v * td;
        fitA = a;
        fitB = b;

        const double dc = ProjectPoint(c, a) - c;
        const int sc = dc < 0.0 ? -1 : 1;
        if (sc != signC)
            hc *= 0.5;
        signC = sc;
        c = knots.ClampStepToKnot(c, dc * hc);

        const double dd = ProjectPoint(d, b) - d;
        const int sd = dd < 0.0 ? -1 : 1;
        if (sd != signD)
            hd *= 0.5;
        signD = sd;
        d = knots.ClampStepToKnot(d, dd * hd);

        if (std::fabs(dc) + std::fabs(dd) < 1e-6)
            break;
        if (hc < 1e-12) {
            hc = 0.0;
            c = knots.GetBoundary(knots.NearestBoundary(c));
        }
        if (hd < 1e-12) {
            hd = 0.0;
            d = knots.GetBoundary(knots.NearestBoundary(d));
        }
        if (step == kMaxSteps)
            result = false;
    }
    // The fillet has to touch the chain on both sides. Where the pieces turn
    // back so sharply that its tangent length runs past their ends (at a fold
    // straight back it is unbounded), no fillet of radius R exists; a cubic
    // fitted between touching points off the chain would throw its control
    // points far out (1e15 at a fold). Leave the chain as it is.
    constexpr double kTouchTolerance = 1e-3;
    if (!(Distance(fitA, PointAt(c)) <= kTouchTolerance && Distance(fitB, PointAt(d)) <= kTouchTolerance))
        return false;
    if (std::fabs(d - c) < 1e-4 || !(c < d))
        return result;

    SplitAt(c, 1);
    SplitAt(d, 1);
    const CVektor dC = DerivativeAt(c);
    const CVektor dD = DerivativeAt(d);
    const int p = knots.NearestBoundary(c);
    const int q = knots.NearestBoundary(d);
    if (q <= p || q > segmentCount || segmentStart.size() < static_cast<std::size_t>(q) + 1)
        return result;

    std::vector<CVertex> pts = ChainControlPoints(*this);
    const std::size_t ip = segmentStart[static_cast<std::size_t>(p)];
    const std::size_t iq = q < segmentCount ? segmentStart[static_cast<std::size_t>(q)] : pts.size() - 1;
    if (iq <= ip || iq >= pts.size())
        return result;

    CMatrix2D<CVertex> cubic(4, 1);
    // Fitted between the touching points of the last step; after
    // convergence they are the chain's points at c and d.
    cubic(0, 0) = fitA;
    cubic(3, 0) = fitB;
    FitCubicArcTangents(cubic, dC, dD, 0);

    // The segments p .. q - 1 become the one cubic.
    const int removed = q - p - 1;
    if (removed > 0) {
        order.orders.erase(order.orders.begin() + p + 1, order.orders.begin() + q);
        knots.RemoveKnots(p + 1, removed);
        segmentCount -= removed;
    }
    order[static_cast<std::size_t>(p)] = 3;
    std::vector<CVertex> out(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(ip) + 1);
    out.push_back(cubic(1, 0));
    out.push_back(cubic(2, 0));
    out.insert(out.end(), pts.begin() + static_cast<std::ptrdiff_t>(iq), pts.end());
    SetChainControlPoints(*this, out);
    BuildSegmentIndex();
    return result;
}

void CCseg::AppendMirrored(const CPlane& plane)
{
    CCseg mirrored(*this);
    mirrored.Mirror(plane);
    std::unique_ptr<CCseg> joined(CCseg::FromJoin(this, &mirrored, 0, 1e-6));
    if (!joined)
        return;
    CSpline::operator=(*joined);
    order = joined->order;
    BuildSegmentIndex();
}
