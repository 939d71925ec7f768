// The fillet surface against the tool profile: a ball rolling along the
// body while touching the profile made of the line x = 0, a quarter circle
// of radius b and the line y = a. One cubic arc per section, one bicubic
// patch between two sections.

#include "geometry/surfaces/FilletSurfaces.h"

#include "geometry/core/CPlane.h"
#include "geometry/curves/CCseg.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/surfaces/BezSurfCurves.h"
#include "geometry/surfaces/BlendSearch.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cmath>
#include <memory>

double ProfileDistance(double a, double b, const CVertex& p)
{
    // X is the distance from the line x = 0 and Y the depth below y = a. In the corner square the
    // result is b less the distance to the circle's centre: with a = 10 and b = 2, the point (1,
    // 9) gives 2 - sqrt(2) = 0.586.
    const double X = p.x, Y = a - p.y;
    if (X > b && Y > b) return std::min(X, Y);
    if (X < b) return Y >= b ? X : b - std::sqrt((b - Y) * (b - Y) + (b - X) * (b - X));
    return Y;
}

CVektor ProfileInwardNormal(double a, double b, const CVertex& p)
{
    const double X = p.x, Y = a - p.y;
    const CVektor edgeX0(1.0, 0.0, 0.0), edgeYA(0.0, -1.0, 0.0);
    if (X > b && Y > b) return X > Y ? edgeYA : edgeX0;
    if (X < b && Y >= b) return edgeX0;
    // Points from p to the circle's centre (b, a - b). X < b holds strictly here, so the vector is
    // not zero.
    if (X < b) return Normalized(CVektor(b - p.x, (a - b) - p.y, 0.0));
    return edgeYA;
}

bool CSurface::ProfileFilletCornerFallback(double a, double b, BlendSection& s, std::vector<CVertex>& points) const
{
    const double vStart = SpanBoundaryV(0);
    const CPlane plane(CVertex(0.0, a - b, 0.0), CVektor(0.0, 1.0, 0.0));
    const CVertex c = PlaneCrossingOnUvSegment(plane, CVertex(SpanBoundaryU(0), vStart, 0.0),
                                               CVertex(SpanBoundaryU(nu), vStart, 0.0));
    const CVertex from(knotsU.BoundaryBelow(c.x, nu), vStart, 0.0);
    std::unique_ptr<CCseg> curve(SurfaceCurveFromUvSegment(*this, from, CVertex(c.x, c.y, 0.0), 0.1));
    if (!curve || curve->segmentCount < 1) return false;
    const double h = curve->GetEndParam();
    // The line appended along -z gives the curve a corner at h, its former end, for the rounding
    // to work on.
    curve->AppendLineTo(curve->GetEndPoint() - CVektor(0.0, 0.0, 1.0));
    // A rounding that failed but still reshaped the corner is kept; one that
    // left the corner sharp gives this section no arc.
    const CCseg sharp(*curve);
    if (!curve->RoundCornerAt(h, 0.2) && curve->IsEqual(sharp, 0.0)) return false;
    const int segment = std::clamp(curve->knots.FindSpan(h), 0, curve->segmentCount - 1);
    const std::unique_ptr<CMatrix2D<CVertex>> control(curve->GetSegmentPoints(segment));
    // The number of points is that of the segment, so callers test the size or copy at most four.
    points = control->elements;
    s.param = CVertex(curve->knots.GetBoundary(segment), c.y, 0.0);
    s.pieceAngle = 0.0017453292519943296;
    return true;
}

bool CSurface::ProfileFilletSection(double a, double b, BlendSection& s, std::vector<CVertex>& points) const
{
    if (PointAt(s.param.x, s.param.y).x < 0.001)
        return ProfileFilletCornerFallback(a, b, s, points);
    const double r = s.radius;
    auto G = [&](const CVertex& uv) {
        // Zero when the ball's centre, r off the body along its normal, is also r away from the
        // profile: the ball then touches both.
        return ProfileDistance(a, b, PointAt(uv.x, uv.y) + r * UnitNormal(uv.x, uv.y)) - r;
    };
    const CVektor step = BlendSearchStep(s);
    SBlendBracket br;
    br.p0 = ClampToParamRanges(*this, s.param);
    br.f0 = G(br.p0);
    const double u0 = SpanBoundaryU(0), u1 = SpanBoundaryU(nu), v0 = SpanBoundaryV(0), v1 = SpanBoundaryV(nv);
    // Marches one step at a time until the value changes sign; a march that
    // gets stuck (a zero step, or clamped at a border) counts as having
    // reached that border.
    auto march = [&](double sign, bool& found) {
        // Each march starts again from the section's point. br.p0 stays there too, so the bracket
        // can span several steps.
        CVertex p = ClampToParamRanges(*this, s.param);
        for (;;) {
            const CVertex next = ClampToParamRanges(*this, p + sign * step);
            const double g = G(next);
            if (g * br.f0 <= 0.0) {
                br.p1 = next;
                br.f1 = g;
                found = true;
                return;
            }
            // Only the coordinates the step moves can reach a border: a
            // section on the first (last) v boundary searched along u would
            // otherwise give up its march at once.
            const bool atBorder = sign < 0 ? ((step.x != 0.0 && next.x <= u0) || (step.y != 0.0 && next.y <= v0))
                                           : ((step.x != 0.0 && next.x >= u1) || (step.y != 0.0 && next.y >= v1));
            if (atBorder || next == p || !next.IsFinite()) return;
            p = next;
        }
    };
    bool found = false;
    march(-1.0, found);
    if (!found) march(1.0, found);
    if (!found) return false;

    CVertex c;
    // Without a refined root the start point is used. If the sign does change, the coordinate
    // picked by the axis goes to the knot line nearest the start instead, u for 1 and 4, v for 2
    // and 5, and the other keeps the section's value.
    if (!RefineBlendBracket(G, *this, step, br, true, c)) {
        c = br.p0;
        if (br.f0 * br.f1 < 0.0) {
            c = CVertex(s.param.x, s.param.y, 0.0);
            if (s.axis == 1 || s.axis == 4)
                c.x = knotsU.GetBoundary(knotsU.NearestBoundary(br.p0.x));
            else if (s.axis == 2 || s.axis == 5)
                c.y = knotsV.GetBoundary(knotsV.NearestBoundary(br.p0.y));
        }
    }
    const CVertex P = PointAt(c.x, c.y);
    const CVektor n = UnitNormal(c.x, c.y);
    const CVertex O = P + r * n;
    const CVertex T = ProjectToRoundedCorner(a, b, O);
    const CVektor t = ProfileInwardNormal(a, b, O);
    const double theta = CVertex::AngleTo(n, t);
    // Handle length of the cubic that approximates a circular arc of angle theta: for a right
    // angle and r = 10 it is 4/3 * tan(22.5 degrees) * 10 = 5.52. The sign of r plays no part in
    // it.
    const double K = std::tan(theta / 4.0) * 4.0 * std::fabs(r) / 3.0;
    // The corner of the control polygon: where the tangent planes at both
    // contacts meet, in the plane of the arc.
    const Line3D meet = IntersectTwoPlanes(CPlane(T, Normalized(t)), CPlane(P, Normalized(Cross(n, t))));
    const CVertex V = IntersectLinePlane(meet, CPlane(P, Normalized(n)));
    // The order matters: FindProfileFilletEnd reads the last point as the contact with the tool.
    points = {P, P + K * Normalized(V - P), T + K * Normalized(V - T), T};
    if (c.x == SpanBoundaryU(0))
        for (CVertex& p : points) p.z = 0.0;
    // The solved contact goes back into the section, so solving the same section again starts from
    // it.
    s.param = CVertex(c.x, c.y, 0.0);
    s.pieceAngle = theta;
    return true;
}

void CBezSurf::MakeProfileFilletPatch(CPatch& out, double a, double b, BlendSection& s0, BlendSection& s1) const
{
    out.net = CMatrix2D<CVertex>(4, 4);
    std::vector<CVertex> points;
    auto solveRow = [&](BlendSection& s, std::uint32_t row, CVertex* keep) {
        if (!ProfileFilletSection(a, b, s, points)) return;
        for (std::uint32_t c = 0; c < 4 && c < points.size(); ++c) {
            out.net(c, row) = points[c];
            if (keep) keep[c] = points[c];
        }
    };
    CVertex row1[4], row2[4];
    solveRow(s0, 0, nullptr);
    solveRow(s1, 3, nullptr);
    // Interpolated only after both ends have been solved, because solving moves their param to the
    // contact.
    BlendSection third = BlendSection::Interpolate(s0, s1, 1.0 / 3.0);
    BlendSection twoThirds = BlendSection::Interpolate(s0, s1, 2.0 / 3.0);
    solveRow(third, 1, row1);
    solveRow(twoThirds, 2, row2);
    out.FitThroughFourRows(1.0 / 3.0, 2.0 / 3.0, row1, row2);
}

CBezSurf* CBezSurf::MakeProfileFilletSurface(double a, double b, BlendSectionList& sections) const
{
    if (sections.size() < 2) return nullptr;
    CMatrix2D<CPatch> patches(1, 0);
    // n sections give n - 1 patches. An inner section is solved twice, as the end of one patch and
    // the start of the next, the second time from the param left by the first.
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        CPatch patch;
        MakeProfileFilletPatch(patch, a, b, sections[i], sections[i + 1]);
        if (patch.GetColumns() < 2 || patch.GetRows() < 2) break;
        patches.elements.push_back(std::move(patch));
    }
    return NewFilletSurface(patches);
}

double FindProfileFilletEnd(const CSurface& base, double a, double b, BlendSectionList& sections)
{
    const int n = int(sections.size());
    if (n == 0) return 0.0;
    std::vector<CVertex> points;
    int e = 0, d = -1;
    double f = 0.0, c = 0.0;
    bool found = false;
    // Going backwards, d follows the last solved section whose tool contact is not below b, and e
    // becomes the first one found below it. A section that can't be solved ends the walk.
    for (int k = n - 1; k >= 0; --k) {
        if (!base.ProfileFilletSection(a, b, sections[std::size_t(k)], points) || points.size() < 4) break;
        const double tx = points[3].x;
        if (tx < b) {
            e = k;
            f = tx;
            found = true;
            break;
        }
        d = k;
        c = tx;
    }
    if (!found) {
        e = 0;
        f = 0.0;
    }
    // With no section at or beyond b, both ends of the bisection are the same section.
    if (d < 0) {
        d = e;
        c = 0.0;
    }
    const double estimate = std::ceil(std::log((c - f) / 1e-6) / std::log(2.0));
    // A difference of 2 gives 21 halvings. The NaN from c below f and the minus infinity of a zero
    // difference are caught before the conversion to int.
    const int halvings = std::isnan(estimate) || estimate < 2.0 ? 1 : int(std::min(estimate, 64.0));
    double lo = 0.0, hi = 1.0, v = 0.0;
    for (int i = 0; i < halvings; ++i) {
        const double r = 0.5 * (lo + hi);
        BlendSection s = BlendSection::Interpolate(sections[std::size_t(e)], sections[std::size_t(d)], r);
        if (!base.ProfileFilletSection(a, b, s, points) || points.size() < 4) {
            // A section without an arc sends the search towards d, while v keeps the last solved
            // value.
            lo = r;
            continue;
        }
        v = s.param.y;
        const double tx = points[3].x;
        if (std::fabs(b - tx) < 1e-6) break;
        if (b < tx)
            hi = r;
        else
            lo = r;
    }
    return v;
}
