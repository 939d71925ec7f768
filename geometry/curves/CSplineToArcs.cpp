// Conversions of a spline curve into circles and arcs: the circle of
// curvature at a parameter and the line-and-arc approximation for the 2D
// drawing export (which has no splines among its entities).

#include "geometry/curves/CSpline.h"

#include "geometry/core/CEdge.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <cmath>
#include <memory>
#include <vector>

CCircle* CSpline::OsculatingCircle(double t) const
{
    const CVertex p = PointAt(t);
    const double k = CurvatureAt(t);
    const double R = std::fabs(k) > 1e-6 ? 1.0 / k : 1000000.0;
    // The centre lies on the curve's normal. Only the part of the second
    // derivative across the tangent bends the curve; the part along it only
    // changes the speed of a parameter that is not arc length, and would
    // tilt the centre off the normal (the circle would cut the curve).
    const CVektor d1 = DerivativeAt(t);
    CVektor d = SecondDerivativeAt(t);
    const double speed2 = d1.SquaredLength();
    if (speed2 > 1e-20)
        d = d - (Dot(d, d1) / speed2) * d1;
    if (std::hypot(d.x, d.y) < 1e-6)
        d = CVektor(-d1.y, d1.x, 0.0);
    d = Normalized(d);
    const CVertex c = p + R * d;
    const CVertex q(c.x + std::fabs(R), c.y, c.z);
    CCircle* circle = CCircle::NewExact(c, q, q, R);
    const int span = knots.FindSpan(t);
    const CVektor toStart = PointAt(knots.BoundaryBelow(t, span + 1)) - c;
    const CVektor toEnd = PointAt(knots.BoundaryAbove(t, span)) - c;
    if (toStart.Length() >= 1e-20)
        circle->SetStartDirection(toStart);
    if (toEnd.Length() >= 1e-20)
        circle->SetEndDirection(toEnd);
    return circle;
}

namespace {

constexpr double kLineFractions[] = {0.5, 0.25, 0.75, 0.375, 0.625, 0.125, 0.875};
constexpr double kArcFractions[] = {0.25, 0.75, 0.125, 0.375, 0.625, 0.875};

// Every sample of the piece [g, f] lies within tol of the chord.
bool PieceNearChord(const CSpline& c, double g, double f, double tol)
{
    const CVertex pg = c.PointAt(g);
    const CVektor u = Normalized(c.PointAt(f) - pg);
    for (double w : kLineFractions)
        if (Cross(u, c.PointAt(g + (f - g) * w) - pg).Length() > tol)
            return false;
    return true;
}

// The circle through the piece's ends and middle holds every sample within
// tol (distances in XY: the converted curves are planar drawing contours).
bool PieceNearCircle(const CSpline& c, double g, double f, double tol)
{
    std::unique_ptr<CCircle> circle(CCircle::FromThreePoints(c.PointAt(g), c.PointAt(0.5 * (g + f)), c.PointAt(f)));
    if (!circle)
        return false;
    const CVertex cc = circle->GetCenter();
    const double R = std::fabs(circle->GetRadius());
    for (double w : kArcFractions) {
        const CVertex x = c.PointAt(g + (f - g) * w);
        if (!(std::fabs(std::hypot(x.x - cc.x, x.y - cc.y) - R) <= tol))
            return false;
    }
    return true;
}

// A curved piece that neither its chord nor a circle through three of its
// points follows within tol is halved until it does. Without this a tight
// tolerance would still get members a tenth of a span long, however far
// the curve strays from them. The depth bound keeps a tolerance of 0 (or a
// curve of wild coordinates) from splitting without end.
void RefinePiece(const CSpline& c, double g, double f, double tol, int depth, std::vector<double>& out)
{
    if (depth <= 0 || PieceNearChord(c, g, f, tol) || PieceNearCircle(c, g, f, tol))
        return;
    const double h = 0.5 * (g + f);
    if (!(h > g && h < f))
        return;
    RefinePiece(c, g, h, tol, depth - 1, out);
    out.push_back(h);
    RefinePiece(c, h, f, tol, depth - 1, out);
}

}  // namespace

CComposite* CSpline::ToLinesAndArcs(double tol) const
{
    auto* out = new CComposite();
    out->SetColor(GetColor());
    out->SetColor2(GetColor2());
    out->SetVisible(GetVisibleWord());

    std::vector<double> bp;
    knots.GetBreakpoints(bp);
    if (bp.size() < 2)
        return out;

    // Straight spans need only their ends; curved spans are sampled in
    // tenths.
    std::vector<double> v;
    for (std::size_t i = 0; i + 1 < bp.size(); ++i) {
        double x = bp[i];
        v.push_back(x);
        if (GetOrderAt(0.5 * (bp[i] + bp[i + 1])) >= 2) {
            const double step = (bp[i + 1] - bp[i]) / 10.0;
            for (int j = 0; j < 9; ++j) {
                x += step;
                v.push_back(x);
            }
        }
    }
    v.push_back(bp.back());

    {
        constexpr int kMaxDepth = 10;
        std::vector<double> fine;
        fine.reserve(v.size());
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            fine.push_back(v[i]);
            if (GetOrderAt(0.5 * (v[i] + v[i + 1])) >= 2)
                RefinePiece(*this, v[i], v[i + 1], tol, kMaxDepth, fine);
        }
        fine.push_back(v.back());
        v.swap(fine);
    }

    // Merge neighbouring pieces while the merged piece still fits a line or
    // a circle within tol.
    for (bool removed = true; removed;) {
        removed = false;
        for (std::size_t k = 1; k + 1 < v.size(); ++k) {
            const double g = v[k - 1], h = v[k], f = v[k + 1];
            const int o1 = GetOrderAt(0.5 * (g + h));
            const int o2 = GetOrderAt(0.5 * (h + f));
            const CVertex pg = PointAt(g);
            const CVertex pf = PointAt(f);
            const double chord = Distance(pg, pf);
            bool drop = false;
            if (o1 < 2 && o2 < 2) {
                drop = chord <= 0.001 || PieceNearChord(*this, g, f, tol);
            } else if (o1 >= 2 && o2 >= 2 && chord > 0.001) {
                drop = PieceNearCircle(*this, g, f, tol);
            }
            if (drop) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(k));
                removed = true;
            }
        }
    }

    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const double g = v[i], f = v[i + 1];
        const CVertex pg = PointAt(g);
        const CVertex pf = PointAt(f);
        if (Distance(pg, pf) < 1e-6)
            continue;
        CGeo* member = nullptr;
        if (GetOrderAt(0.5 * (g + f)) > 1 && !PieceNearChord(*this, g, f, tol)) {
            if (CCircle* arc = CCircle::FromThreePoints(pg, PointAt(0.5 * (g + f)), pf)) {
                arc->SetStartPoint(pg);
                arc->SetEndPoint(pf);
                member = arc;
            }
        }
        if (!member)
            member = new CEdge(pg, pf);
        out->Add(member);
    }
    return out;
}

