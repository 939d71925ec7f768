// The tangent surface between a rolled body and the plane x = 0: the ball
// contact of a blend section, its arc, the patch between two sections and
// the surface of those patches.

#include "geometry/surfaces/TangentSurfaces.h"

#include "geometry/core/CTransform.h"
#include "geometry/curves/ArcControlPoints.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/BlendSearch.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// The plane of the tangent surface: through the origin, normal +X.
constexpr CVektor kPlaneNormal{1.0, 0.0, 0.0};

// Where the ball of the section touches the surface and the plane: the
// searched contact, or the section's own param when the search does not
// settle.
CVertex SolvePlaneContact(const CSurface& surface, const BlendSection& s)
{
    const double r = s.radius;
    auto F = [&](const CVertex& uv) {
        const CVertex centre = surface.PointAt(uv.x, uv.y) + r * surface.UnitNormal(uv.x, uv.y);
        return Dot(centre - r * kPlaneNormal, kPlaneNormal);
    };
    const CVektor step = BlendSearchStep(s);
    SBlendBracket b;
    b.p0 = ClampToParamRanges(surface, s.param - step);
    b.p1 = ClampToParamRanges(surface, s.param + step);
    b.f0 = F(b.p0);
    b.f1 = F(b.p1);
    CVertex contact;
    if (RefineBlendBracket(F, surface, step, b, false, contact)) return contact;
    return CVertex(s.param.x, s.param.y, 0.0);
}

// The ball at a contact: surface point P, unit normal n, centre O.
struct SBall {
    CVertex P;
    CVektor n;
    CVertex O;
};

SBall BallAt(const CSurface& surface, const CVertex& c, double r)
{
    SBall ball;
    ball.P = surface.PointAt(c.x, c.y);
    ball.n = surface.UnitNormal(c.x, c.y);
    ball.O = ball.P + r * ball.n;
    return ball;
}

CVertex RotatedAboutLine(const CVertex& p, const CVertex& origin, const CVektor& axis, double angle)
{
    CTransform t;
    t.RotateAboutLine(origin, axis, angle);
    CVertex q = p;
    TransformPoint(q, t);
    return q;
}

}  // namespace

CVertex CSurface::PlaneFilletArc(BlendSection& s, std::vector<CVertex>& points) const
{
    const CVertex c = SolvePlaneContact(*this, s);
    const SBall ball = BallAt(*this, c, s.radius);
    const CVertex T = ball.O + Dot(kOrigin - ball.O, kPlaneNormal) * kPlaneNormal;
    const CVektor axis = Cross(ball.n, kPlaneNormal);
    const double theta = CVertex::AngleTo(ball.n, kPlaneNormal);
    // A section without pieces would divide the angle by zero.
    const int k = std::max(s.pieceCount, 1), q = std::max(s.order, 1);
    points.assign(std::size_t(k) * std::size_t(q) + 1, CVertex());
    CVertex previous = ball.P;
    for (int j = 1; j <= k; ++j) {
        CVertex E = j < k ? RotatedAboutLine(ball.P, ball.O, axis, j * theta / k) : T;
        if (std::fabs(E.x) < 1e-6) E.x = 0.0;
        ArcBezierControlPoints(ball.O, previous, E, points.data() + std::size_t(j - 1) * std::size_t(q), q);
        previous = E;
    }
    s.param = CVertex(c.x, c.y, 0.0);
    s.pieceAngle = theta / k;
    return s.param;
}

void CSurface::PlaneFilletPolyline(const BlendSection& s, std::vector<CVertex>& points) const
{
    const CVertex c = SolvePlaneContact(*this, s);
    const SBall ball = BallAt(*this, c, s.radius);
    const CVektor axis = Cross(ball.n, kPlaneNormal);
    const double theta = CVertex::AngleTo(ball.n, kPlaneNormal);
    points.assign(11, CVertex());
    for (int j = 0; j <= 10; ++j) points[std::size_t(j)] = RotatedAboutLine(ball.P, ball.O, axis, j * theta / 10.0);
}

double TangentPatchDeviation(const CSurface& base, const BlendSection& a, const BlendSection& b, const CPatch& patch)
{
    double worst = 0.0;
    std::vector<CVertex> Q;
    for (int i = 0; i <= 10; ++i) {
        const BlendSection s = BlendSection::Interpolate(a, b, i / 10.0);
        base.PlaneFilletPolyline(s, Q);
        for (int j = 0; j <= 10; ++j) {
            const CVertex st = patch.ProjectPoint(Q[std::size_t(j)], j / 10.0, i / 10.0);
            const CVertex X = patch.PointAt(st.x, st.y);
            const CVektor N = patch.NormalAt(j / 10.0, i / 10.0);
            worst = std::max(worst, std::fabs(Dot(X - Q[std::size_t(j)], N)));
        }
    }
    return worst;
}

CPatch MakeTangentPatch(const CSurface& base, BlendSection& a, BlendSection& b, int startDegree, double tolerance)
{
    const int q = std::max(a.order, 1);
    const std::uint32_t C = std::uint32_t(q) + 1;
    CMatrix2D<CVertex> G(C, 13);
    std::vector<CVertex> arc;
    auto setRow = [&](std::uint32_t row) {
        for (std::uint32_t c = 0; c < C; ++c) G(c, row) = c < arc.size() ? arc[c] : CVertex();
    };
    // A section at the body's u start lies in the plane z = 0 (the body's
    // symmetry plane): its arc is kept there exactly.
    const bool onStart = a.param.x == base.SpanBoundaryU(0);
    base.PlaneFilletArc(a, arc);
    setRow(0);
    if (onStart)
        for (std::uint32_t c = 0; c < C; ++c) G(c, 0).z = 0.0;
    base.PlaneFilletArc(b, arc);
    setRow(12);
    double e = std::max(a.ArcError(), b.ArcError());
    for (std::uint32_t k = 1; k <= 11; ++k) {
        BlendSection s = BlendSection::Interpolate(a, b, k / 12.0);
        base.PlaneFilletArc(s, arc);
        setRow(k);
        e = std::max(e, s.ArcError());
    }
    if (startDegree > 6) return CPatch();
    const CPatch R(G, std::uint32_t(std::max(startDegree, 0)));

    // Cross derivatives of the point fit, less their part along the normal
    // of the blend: the tangent conditions of the final fit.
    CMatrix2D<CVertex> D(C, 3);
    for (std::uint32_t k = 0; k < 3; ++k) {
        BlendSection s = BlendSection::Interpolate(a, b, k / 2.0);
        base.PlaneFilletArc(s, arc);
        const std::unique_ptr<CCseg> curve(CCseg::FromBezierPoints(arc, q));
        const CVektor m = Cross(arc[1] - arc[0], arc[std::size_t(q)] - arc[std::size_t(q) - 1]);
        for (std::uint32_t l = 0; l < C; ++l) {
            const double t = double(l) / q;
            const CVektor d = R.DerivV(t, k / 2.0);
            const CVektor w = Normalized(Cross(curve ? curve->DerivativeAt(t) : CVektor(), m));
            D(l, k) = d - Dot(d, w) * w;
        }
    }
    CMatrix2D<CVertex> tangents;
    D.InterpolateRowsUniform(tangents);

    CPatch best;
    double bestError = DBL_MAX;
    for (int d = std::max(startDegree, 0); d <= 6; ++d) {
        CPatch P(G, tangents, std::uint32_t(d));
        const double err = TangentPatchDeviation(base, a, b, P);
        if (err < bestError) {
            best = std::move(P);
            bestError = err;
        }
        if (err <= e + tolerance) break;
    }
    return best;
}

CBezSurf* CBezSurf::MakePlaneFilletSurface(BlendSectionList& sections) const
{
    const std::size_t n = sections.size();
    if (n < 2 || nu < 1 || nv < 1) return nullptr;
    CMatrix2D<CPatch> patches(1, std::uint32_t(n - 1));
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const BlendSection mid = BlendSection::Interpolate(sections[i], sections[i + 1], 0.5);
        const int su = std::clamp(knotsU.FindSpan(mid.param.x), 0, nu - 1);
        const int sv = std::clamp(knotsV.FindSpan(mid.param.y), 0, nv - 1);
        const CPatch& basePatch = Patch(su, sv);
        const int size = int(mid.axis == 1 ? basePatch.GetRows() : basePatch.GetColumns());
        patches(0, std::uint32_t(i)) = MakeTangentPatch(*this, sections[i], sections[i + 1], size - 1, 0.001);
    }
    return NewFilletSurface(patches);
}
