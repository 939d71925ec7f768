// Parameter domain, normals, directional derivatives, border flags and
// regular parameter samples of surfaces.

#include "geometry/surfaces/CSurface.h"

#include "geometry/core/CVertexArray.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Compared with squared lengths, so it stands for a vector length of 1e-10.
constexpr double kTinySquared = 1e-20;
// Share of the span next to a border that still counts as on that border: 2e-4 for a span of
// length 2.
constexpr double kBorderFraction = 1e-4;

std::pair<double, double> Ascending(double a, double b)
{
    return a <= b ? std::pair{a, b} : std::pair{b, a};
}

// Length of span i of a direction with `spans` spans; 1 for uniform knots.
double SpanLength(const CKnots& knots, int i)
{
    if (knots.uniform)
        return 1.0;
    return knots.GetBoundary(i + 1) - knots.GetBoundary(i);
}

// The span in which a derivative along a direction component is taken: on a
// knot line a negative component takes the span on the left.
int SpanTowards(const CKnots& knots, double t, double component)
{
    // A zero or positive component keeps the span that FindSpan gives. The knot test below is
    // exact, so a t that misses the boundary by rounding also keeps that span.
    int span = knots.FindSpan(t);
    if (component < 0.0 && t == knots.GetBoundary(knots.NearestBoundary(t)))
        span = knots.FindSpan(knots.BoundaryBelow(t, span));
    return span;
}

// Parameters of a line across all spans: the start, then n steps per span
// with the span's end boundary written exactly.
CVertexArray* SampleAlong(const CKnots& knots, int spans, int n, double fixed, bool alongU)
{
    // A count of zero or less becomes 1, which leaves just the boundaries themselves.
    n = std::max(n, 1);
    auto* points = new CVertexArray();
    // One start point plus n per span: 3 spans with n = 4 give 13 points. The clamp stops a
    // negative span count from turning into a huge size.
    points->Reserve(std::size_t(std::max(spans, 0)) * std::size_t(n) + 1);
    auto add = [&](double t) { points->Add(alongU ? CVertex(t, fixed, 0.0) : CVertex(fixed, t, 0.0)); };
    add(knots.GetBoundary(0));
    for (int i = 0; i < spans; ++i) {
        const double a = knots.GetBoundary(i);
        const double b = knots.GetBoundary(i + 1);
        const double len = knots.uniform ? 1.0 : b - a;
        // Stops short of n because the end boundary is added separately, free of the rounding in
        // this formula. A span from 2 to 5 with n = 3 gives 3 and 4 here, then 5.
        for (int j = 1; j < n; ++j)
            add(a + j * len / n);
        add(knots.uniform ? a + 1.0 : b);
    }
    return points;
}

} // namespace

// Sorts each pair of end boundaries, so xmin <= xmax and ymin <= ymax hold even for knots that run
// downwards: ends 5 and 2 give the range 2 to 5.
BoundingRect CSurface::GetParamRange() const
{
    const auto [u0, u1] = Ascending(SpanBoundaryU(0), SpanBoundaryU(nu));
    const auto [v0, v1] = Ascending(SpanBoundaryV(0), SpanBoundaryV(nv));
    return BoundingRect(u0, u1, v0, v1);
}

double CSurface::SpanBoundaryU(int i) const
{
    return knotsU.GetBoundary(i);
}

double CSurface::SpanBoundaryV(int i) const
{
    return knotsV.GetBoundary(i);
}

// Looks at the V knots only. Uniform knots end at the span count; otherwise the end is read at
// index count - order, so 10 knots of order 4 use knot 6. An order of 0 reads the knot at the span
// count.
double CSurface::GetKnotRangeEnd() const
{
    if (knotsV.uniform)
        return knotsV.spans;
    return knotsV.GetKnot(knotsV.order == 0 ? knotsV.spans : knotsV.count - knotsV.order);
}

CVertex CSurface::GetReferenceParam() const
{
    // The first point of the last trim loop is preferred. If that loop is empty, earlier loops are
    // not tried and the untrimmed fallback below applies.
    if (trimLoops && !trimLoops->IsEmpty()) {
        const CVertexArray& last = (*trimLoops)[trimLoops->GetSize() - 1];
        if (!last.IsEmpty())
            return CVertex(last.First().x, last.First().y, 0.0);
    }
    return CVertex(SpanBoundaryU(0), GetKnotRangeEnd(), 0.0);
}

// Plain cross product of the two derivatives; NormalAt adds the retry for points where that
// product vanishes.
CVektor CSurface::UnitNormal(double u, double v) const
{
    return Normalized(Cross(DerivU(u, v), DerivV(u, v)));
}

// The caller fixes the spans, so on a knot line it decides from which side the derivatives are
// taken.
CVektor CSurface::NormalAt(double u, double v, int spanU, int spanV) const
{
    CVektor su = DerivU(u, v, spanU, spanV);
    CVektor sv = DerivV(u, v, spanU, spanV);
    const CVektor n = Cross(su, sv);
    // The cross product is also tiny when both derivatives are long enough but nearly parallel, so
    // this test covers more than a vanished derivative.
    if (n.SquaredLength() >= kTinySquared)
        return Normalized(n);
    // Degenerate point (pole, collapsed edge): take the derivative that
    // vanished a little way into the span instead.
    const double u1 = u + 0.1 * (knotsU.SpanMid(spanU) - u);
    // Moves a tenth of the way towards the value from SpanMid: v = 2 with a middle of 3 becomes
    // 2.1.
    const double v1 = v + 0.1 * (knotsV.SpanMid(spanV) - v);
    // Where an edge collapses to a point, the derivative along it is zero all along that edge.
    // Moving u would not help, so the U derivative is retaken at a shifted v, and the V derivative
    // below at a shifted u.
    if (su.SquaredLength() < kTinySquared) {
        su = DerivU(u, v1, spanU, spanV);
    } else if (sv.SquaredLength() < kTinySquared) {
        sv = DerivV(u1, v, spanU, spanV);
    } else {
        // Neither derivative vanished, so the two are nearly parallel and both are retaken.
        su = DerivU(u, v1, spanU, spanV);
        sv = DerivV(u1, v, spanU, spanV);
    }
    return Normalized(Cross(su, sv));
}

// Picks one span per direction from the signs of x and y, so on a knot line the derivative comes
// from the side the direction points to.
CVektor CSurface::DirectionalDerivative(double u, double v, const CVektor& direction) const
{
    const int spanU = SpanTowards(knotsU, u, direction.x);
    const int spanV = SpanTowards(knotsV, v, direction.y);
    return DirectionalDerivativeInSpans(u, v, spanU, spanV, direction);
}

CVektor CSurface::DirectionalDerivativeInSpans(double u, double v, int spanU, int spanV,
                                               const CVektor& direction) const
{
    double du = direction.x, dv = direction.y;
    const double len = std::sqrt(du * du + dv * dv);
    // Only x and y count towards the length; z is ignored. Direction (3, 4) gives 0.6 of the U
    // derivative plus 0.8 of the V derivative. A direction too short to divide by is used as it
    // is, giving a result near zero.
    if (len >= 1e-20) {
        du /= len;
        dv /= len;
    }
    return du * DerivU(u, v, spanU, spanV) + dv * DerivV(u, v, spanU, spanV);
}

// Flags combine, so a corner sets one for U and one for V. Each tolerance scales with the span at
// that border, and a point slightly outside the range counts as well.
int CSurface::BorderFlags(const CVertex& uv) const
{
    const BoundingRect r = GetParamRange();
    // Keeps the span index at 0 when there are no spans.
    const int lastU = std::max(nu - 1, 0);
    const int lastV = std::max(nv - 1, 0);
    int flags = 0;
    if (std::fabs(r.xmin - uv.x) < kBorderFraction * SpanLength(knotsU, 0))
        flags |= UV_BORDER_U0;
    if (std::fabs(r.xmax - uv.x) < kBorderFraction * SpanLength(knotsU, lastU))
        flags |= UV_BORDER_U1;
    if (std::fabs(r.ymin - uv.y) < kBorderFraction * SpanLength(knotsV, 0))
        flags |= UV_BORDER_V0;
    if (std::fabs(r.ymax - uv.y) < kBorderFraction * SpanLength(knotsV, lastV))
        flags |= UV_BORDER_V1;
    return flags;
}

// Holds v fixed and walks the U spans; the caller owns the returned array.
CVertexArray* CSurface::UvPolylineAlongU(double v, int piecesPerSpan) const
{
    return SampleAlong(knotsU, nu, piecesPerSpan, v, true);
}

CVertexArray* CSurface::UvPolylineAlongV(double u, int piecesPerSpan) const
{
    return SampleAlong(knotsV, nv, piecesPerSpan, u, false);
}

CVertexMatrix* CSurface::UvSampleGrid(int piecesPerSpanU, int piecesPerSpanV) const
{
    // Only the x values of this line are used below, one per grid row; its v is just a
    // placeholder. With 2 U spans and 3 pieces the grid has 7 rows, each running along V. The
    // caller owns the grid.
    const std::unique_ptr<CVertexArray> alongU(UvPolylineAlongU(GetParamRange().ymin, piecesPerSpanU));
    auto* grid = new CVertexMatrix();
    grid->Reserve(alongU->size());
    for (const CVertex& p : *alongU) {
        std::unique_ptr<CVertexArray> row(UvPolylineAlongV(p.x, piecesPerSpanV));
        grid->Add(std::move(*row));
    }
    return grid;
}
