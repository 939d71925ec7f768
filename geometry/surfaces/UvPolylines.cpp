// Parameter-space polylines of a surface: cutting them at knot lines,
// snapping them onto knot lines, counting the pieces a segment needs under
// a tessellation design, and the space curves along them.

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/ArcControlPoints.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/COrder.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/core/CTridesign.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Highest count SegmentSubdivisionCount returns, whichever criterion asked for more; submin is
// held to it too.
constexpr int kMaxPieces = 30;
constexpr double kKnotLineTol = 1e-6;
// A hundred times wider than kKnotLineTol: points this near are pulled onto a line, whereas lying
// on a line is judged by the tighter value.
constexpr double kSnapTol = 1e-4;

// A count from a real number: at least 1, at most cap, NaN counts 1.
int ToCount(double x, int cap)
{
    if (!(x >= 1.0)) return 1;
    // Tested before the cast, because converting a double beyond int's range is undefined;
    // infinity gives cap.
    if (x >= cap) return cap;
    return static_cast<int>(x);
}

// Large enough for any sane sag count, small enough for an int.
constexpr int kSagCap = 1000000000;

// The bounds may come in either order, and std::clamp needs them sorted.
double Between(double x, double a, double b) { return std::clamp(x, std::min(a, b), std::max(a, b)); }

// Both ends are excluded, so a boundary on which a point already lies is no crossing.
bool StrictlyBetween(double x, double a, double b) { return (x > a && x < b) || (x < a && x > b); }

double NextBoundary(const CKnots& k, double t, double towards)
{
    return towards > t ? k.BoundaryAbove(t, k.FindSpan(t)) : k.BoundaryBelow(t, k.FindSpan(t));
}

double NearestBoundaryValue(const CKnots& k, double t) { return k.GetBoundary(k.NearestBoundary(t)); }

double UvDistance(const CVertex& a, const CVertex& b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

// First index is u, second is v. Boundaries equal to a range end are included and repeated ones
// taken once: 0, 1, 1, 2, 3 in the range 1 to 2 gives 1, 2. The early break relies on boundaries
// that do not decrease.
CMatrix2D<CVertex> CSurface::KnotGridInRange(const BoundingRect& range) const
{
    auto values = [](const CSurface& s, int n, bool inU, double lo, double hi) {
        std::vector<double> out;
        for (int i = 0; i <= n; ++i) {
            const double b = inU ? s.SpanBoundaryU(i) : s.SpanBoundaryV(i);
            if (b < lo) continue;
            if (b > hi) break;
            if (out.empty() || b > out.back()) out.push_back(b);
        }
        return out;
    };
    const std::vector<double> us = values(*this, nu, true, range.xmin, range.xmax);
    const std::vector<double> vs = values(*this, nv, false, range.ymin, range.ymax);
    CMatrix2D<CVertex> grid(static_cast<std::uint32_t>(us.size()), static_cast<std::uint32_t>(vs.size()));
    for (std::size_t i = 0; i < vs.size(); ++i)
        for (std::size_t j = 0; j < us.size(); ++j)
            grid(static_cast<std::uint32_t>(j), static_cast<std::uint32_t>(i)) = CVertex(us[j], vs[i], 0.0);
    return grid;
}

// Gives 1 for a line of constant v, 2 for constant u, 0 for neither. The line is chosen from the
// first end alone, and both ends must lie within 1e-6 of it. The v lines are tried first, so a
// tiny segment at a grid corner gives 1.
int CSurface::KnotLineOfUvSegment(const CVertex& p, const CVertex& q) const
{
    auto onLine = [](const CKnots& k, double a, double b) {
        const double line = NearestBoundaryValue(k, a);
        return std::fabs(a - line) < kKnotLineTol && std::fabs(b - line) < kKnotLineTol;
    };
    if (onLine(knotsV, p.y, q.y)) return 1;
    if (onLine(knotsU, p.x, q.x)) return 2;
    return 0;
}

int CSurface::KnotLineEdgeId(const CVertex& p, const CVertex& q) const
{
    const int kind = KnotLineOfUvSegment(p, q);
    const double mu = 0.5 * (p.x + q.x), mv = 0.5 * (p.y + q.y);
    if (kind == 1) return knotsU.FindSpan(mu) + knotsV.NearestBoundary(mv) * nu;
    if (kind == 2) return (nv + 1) * nu + knotsV.FindSpan(mv) + nv * knotsU.NearestBoundary(mu);
    return -1;
}

// Writes from index first on: one id per segment and -1 after each row. Segments off the knot
// lines get the row number plus base, or -2 when base is -1. The array grows but is not cut, so
// only the returned end index tells where the written entries stop.
int CSurface::CollectKnotBreaks(const CVertexMatrix& loops, std::vector<int>& ids, int first, int base) const
{
    std::size_t at = static_cast<std::size_t>(std::max(first, 0));
    auto put = [&](int id) {
        if (ids.size() <= at) ids.resize(at + 1);
        ids[at++] = id;
    };
    for (int r = 0; r < loops.GetSize(); ++r) {
        const CVertexArray& row = loops[r];
        for (int i = 0; i + 1 < row.GetSize(); ++i) {
            const int id = KnotLineEdgeId(row[i], row[i + 1]);
            put(id >= 0 ? id : (base != -1 ? r + base : -2));
        }
        put(-1);
    }
    return static_cast<int>(at);
}

void CSurface::SplitUvPolylineAtKnots(CVertexArray& polyline, const CTridesign& design) const
{
    std::vector<CVertex>& pts = polyline.Points();
    const bool alongLines = (design.mask & SplitKnotLines) != 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        if (!alongLines && KnotLineOfUvSegment(pts[i], pts[i + 1]) != 0) continue;
        // Copied, because the insertion below can move the array's storage. Each crossing is
        // interpolated on the whole segment from a to b, so rounding does not build up from piece
        // to piece.
        const CVertex a = pts[i];
        std::size_t cur = i;
        // Each round inserts the next crossing or snaps onto it; a segment
        // crosses every knot line at most once.
        for (int round = 0; round < 2 * (nu + nv) + 8; ++round) {
            const CVertex c = pts[cur];
            const CVertex b = pts[cur + 1];
            CVertex cand = b;
            bool crossed = false;
            // The u crossing is found first, then replaced if a v line is met before it. From
            // (0.5, 0.5) to (2.5, 1.5) with lines at the integers, the first vertex is (1, 0.75),
            // as v = 1 is not yet reached. Next, u = 2 would give (2, 1.25), but v = 1 comes
            // earlier and gives (1.5, 1).
            if (b.x != c.x) {
                const double C = NextBoundary(knotsU, c.x, b.x);
                if (StrictlyBetween(C, c.x, b.x)) {
                    const double t = (C - a.x) / (b.x - a.x);
                    cand = LerpPoint(a, b, t);
                    // The line's own value replaces the interpolated one, so rounding cannot leave
                    // the vertex beside the line to be found as a crossing again. The clamp keeps
                    // the other coordinate from running backwards.
                    cand.x = C;
                    cand.y = Between(cand.y, c.y, b.y);
                    crossed = true;
                }
            }
            if (cand.y != c.y) {
                const double D = NextBoundary(knotsV, c.y, cand.y);
                if (StrictlyBetween(D, c.y, cand.y)) {
                    const double t = b.y != a.y ? (D - a.y) / (b.y - a.y) : 0.0;
                    // A v crossing lies before the u crossing, so its u may not pass the one found
                    // above.
                    const double limit = cand.x;
                    cand = LerpPoint(a, b, t);
                    cand.x = Between(cand.x, c.x, limit);
                    cand.y = D;
                    crossed = true;
                }
            }
            if (!crossed) break;
            // A vertex next to a knot line is moved onto it, not doubled.
            if (UvDistance(cand, c) < kKnotLineTol) {
                pts[cur] = cand;
                continue;
            }
            if (UvDistance(cand, b) < kKnotLineTol) {
                pts[cur + 1] = cand;
                break;
            }
            pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(cur + 1), cand);
            ++cur;
        }
        // cur is now the last vertex before the segment's end, so the loop's increment continues
        // with the next original segment.
        i = cur;
    }
}

// Places the new points evenly in parameter space and keeps the original ones: a count of 4 adds
// points at 0.25, 0.5 and 0.75. Counts are taken from the old points while a separate array is
// filled.
void CSurface::RefineUvPolyline(CVertexArray& polyline, const CTridesign& design) const
{
    const std::vector<CVertex>& pts = polyline.Points();
    if (pts.size() < 2) return;
    std::vector<CVertex> out;
    out.reserve(pts.size());
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const int n = SegmentSubdivisionCount(pts[i], pts[i + 1], design);
        out.push_back(pts[i]);
        for (int j = 1; j < n; ++j) out.push_back(LerpPoint(pts[i], pts[i + 1], static_cast<double>(j) / n));
    }
    out.push_back(pts.back());
    polyline.Points() = std::move(out);
}

// Works in place, so a point sees its predecessor already snapped. Near lines of both directions
// it goes to their corner; near one line it slides along a neighbouring segment to the crossing if
// that is close, and otherwise moves straight onto the line.
void CSurface::SnapUvPolylineToKnotLines(CVertexArray& polyline) const
{
    std::vector<CVertex>& pts = polyline.Points();
    const std::size_t n = pts.size();
    if (n == 0) return;
    const bool closed = n >= 2 && Distance(pts.front(), pts.back()) < 1e-6;
    // The last point of a closed polyline repeats the first, so the neighbour across the joint is
    // one further in.
    auto prevOf = [&](std::size_t i) -> const CVertex* {
        if (i > 0) return &pts[i - 1];
        return closed && n >= 3 ? &pts[n - 2] : nullptr;
    };
    auto nextOf = [&](std::size_t i) -> const CVertex* {
        if (i + 1 < n) return &pts[i + 1];
        return closed && n >= 3 ? &pts[1] : nullptr;
    };
    // Where the segment from o to p crosses the line coord = line, when o lies
    // on the other side and the crossing's other coordinate is near p's.
    auto crossing = [](const CVertex* o, const CVertex& p, bool inU, double line, double& other) {
        if (!o) return false;
        const double po = inU ? o->x : o->y, pp = inU ? p.x : p.y;
        // Strictly opposite sides also mean po and pp differ, so the division below is by a
        // nonzero number.
        if (!((po - line) * (pp - line) < 0.0)) return false;
        const double t = (line - po) / (pp - po);
        const double oo = inU ? o->y : o->x, op = inU ? p.y : p.x;
        const double x = oo + t * (op - oo);
        // A segment almost parallel to the line could cross it far away and drag the point along.
        // With line u = 1, o = (0.9, 0) and p = (1.00005, 0.1), the crossing is at v = 0.09995,
        // only 0.00005 off, and is taken.
        if (!(std::fabs(x - op) < kSnapTol)) return false;
        other = x;
        return true;
    };
    for (std::size_t i = 0; i < n; ++i) {
        CVertex& p = pts[i];
        const double bu = NearestBoundaryValue(knotsU, p.x), bv = NearestBoundaryValue(knotsV, p.y);
        const double du = bu - p.x, dv = bv - p.y;
        if (du == 0.0 && dv == 0.0) continue;
        const bool nearU = std::fabs(du) < kSnapTol, nearV = std::fabs(dv) < kSnapTol;
        if (nearU && nearV) {
            p = CVertex(bu, bv, 0.0);
        } else if (nearU && du != 0.0) {
            double v = p.y;
            if (!crossing(prevOf(i), p, true, bu, v)) crossing(nextOf(i), p, true, bu, v);
            p = CVertex(bu, v, 0.0);
        } else if (nearV && dv != 0.0) {
            double u = p.x;
            if (!crossing(prevOf(i), p, false, bv, u)) crossing(nextOf(i), p, false, bv, u);
            p = CVertex(u, bv, 0.0);
        }
    }
    // The ends of a closed polyline saw different neighbours; keep it closed.
    if (closed) pts.back() = pts.front();
}

// A curve of curvature k and length L cut into n pieces sags about k * L * L / (8 * n * n), which
// is solved for n. Along an isoline, d = 2, across = 4 and tolerance 0.01 give 2 * sqrt(50) =
// 14.14, so 15 pieces.
int CSurface::SagSubdivisionCount(const CVertex& p, const CVertex& q, double tolerance) const
{
    const double du = std::fabs(q.x - p.x), dv = std::fabs(q.y - p.y);
    auto alongIso = [&](bool inU) {
        const double d = inU ? du : dv;
        if (d <= 1e-6) return 1;
        CVektor D[2];
        if (inU)
            DerivsU2(0.5 * (p.x + q.x), p.y, D);
        else
            DerivsV2(p.x, 0.5 * (p.y + q.y), D);
        const double len2 = D[0].x * D[0].x + D[0].y * D[0].y + D[0].z * D[0].z;
        // A vanishing derivative, as at a pole, gives no direction to measure against; NaN ends
        // here too.
        if (!(len2 > 1e-12)) return 1;
        const CVektor c = Cross(D[1], D[0]);
        const double across = std::sqrt(Dot(c, c) / len2);
        return ToCount(std::ceil(d * std::sqrt(across / (8.0 * tolerance))), kSagCap);
    };
    if (dv < 0.001) return alongIso(true);
    if (du < 0.001) return alongIso(false);
    double worst = 0.0;
    // An oblique segment takes the worst of three inner samples. Each blends the u and v
    // curvatures by the squared parameter steps and uses T as the segment's length in space.
    for (double s : {0.25, 0.5, 0.75}) {
        const CVertex uv = LerpPoint(p, q, s);
        CVektor D[5];
        SecondDerivs(uv.x, uv.y, D);
        auto curvature = [](const CVektor& d1, const CVektor& d2) {
            const CVektor c = Cross(d1, d2);
            const double l2 = Dot(d1, d1);
            // The small term keeps the quotient finite where the first derivative vanishes.
            return std::sqrt(Dot(c, c)) / std::sqrt(l2 * l2 * l2 + 1e-12);
        };
        const double ku = curvature(D[0], D[1]), kv = curvature(D[2], D[3]);
        const CVektor T = du * D[0] + dv * D[2];
        const double value =
            std::sqrt((kv * dv * dv + ku * du * du) / (du * du + dv * dv) * Dot(T, T) / (8.0 * tolerance));
        if (value > worst) worst = value;
    }
    return ToCount(std::ceil(worst), kSagCap);
}

// The largest count among the criteria enabled in the mask wins. A segment along a knot line stays
// whole unless SplitKnotLines is set.
int CSurface::SegmentSubdivisionCount(const CVertex& p, const CVertex& q, const CTridesign& design) const
{
    if (std::fabs(q.x - p.x) < 1e-6 && std::fabs(q.y - p.y) < 1e-6) return 1;
    if (!(design.mask & SplitKnotLines) && KnotLineOfUvSegment(p, q) != 0) return 1;
    int n = 1;
    // The sag count may reach kSagCap here; the final minimum brings it down to kMaxPieces.
    if ((design.mask & UseSektol) && std::fabs(design.trisize) > std::fabs(design.sektol))
        n = std::max(1, SagSubdivisionCount(p, q, std::fabs(design.sektol)));
    if ((design.mask & UseTrisize) && design.trisize != 0.0) {
        // Measures the straight distance between the ends in space: 5 with a trisize of 2 gives 3
        // pieces.
        const double L = Distance(PointAt(p.x, p.y), PointAt(q.x, q.y));
        n = std::max(n, ToCount(std::ceil(L / std::fabs(design.trisize)), kMaxPieces));
    }
    if (design.mask & UseTanangle) {
        // Tangents are taken just inside the segment, because its ends may lie on knot lines. A
        // turn of 50 degrees against a limit of 20 gives 3 pieces; near-zero tangents have no
        // usable angle and are skipped.
        const CVertex a = LerpPoint(p, q, 0.001), b = LerpPoint(p, q, 0.999);
        const CVektor d = b - a;
        const CVektor t1 = DirectionalDerivative(a.x, a.y, d), t2 = DirectionalDerivative(b.x, b.y, d);
        if (Dot(t1, t1) >= 1e-6 && Dot(t2, t2) >= 1e-6) {
            const int k = ToCount(std::ceil(CVertex::AngleTo(t1, t2) / design.tanangle), kMaxPieces);
            n = std::max(n, k < 2 ? 1 : k);
        }
    }
    if (design.mask & UseSubmin) n = std::max(n, static_cast<int>(design.submin));
    return std::min(n, kMaxPieces);
}

// Turns each coordinate into span index plus local position, so 0.25 into span 2 becomes 2.25.
// Loops are split first because the mapping changes from span to span and would bend a segment
// crossing a knot line. The knots are reset last, since splitting and mapping need the old ones.
void CSurface::TrimLoopsToPatchParams()
{
    ResetCaches();
    if (trimLoops) {
        const CTridesign design(0.01, 1000.0, 20.0 * std::acos(-1.0) / 180.0, 1, UseSektol | UseTanangle);
        for (CVertexArray& loop : *trimLoops) {
            SplitUvPolylineAtKnots(loop, design);
            for (CVertex& p : loop) {
                const int su = knotsU.FindSpan(p.x), sv = knotsV.FindSpan(p.y);
                p.x = std::clamp(su + knotsU.ToLocal(p.x, su), 0.0, static_cast<double>(nu));
                p.y = std::clamp(sv + knotsV.ToLocal(p.y, sv), 0.0, static_cast<double>(nv));
            }
        }
    }
    ResetKnotsU();
    ResetKnotsV();
}

// Moves v only, within its span; the span's ends and middle stay fixed. A fraction of 0.25 becomes
// about 0.2599 for the NURBS types and 0.2455 for the others.
void CSurface::MapTrimLoopsToArcParams()
{
    if (!trimLoops) return;
    ResetCaches();
    const GeoType type = GetType();
    const bool nurbs = type == GT_NURBSSURF || type == GT_NURBSSURF_RATIONAL;
    for (CVertexArray& loop : *trimLoops)
        for (CVertex& p : loop) {
            const int s = knotsV.FindSpan(p.y);
            const double start = knotsV.GetBoundary(s), len = knotsV.GetBoundary(s + 1) - start;
            if (!(len > 0.0)) continue;
            const double f = (p.y - start) / len;
            const double h = (2.0 * f - 1.0) * (f - 1.0), g = f * (1.0 - f);
            const double mapped = nurbs ? f * (1.0 + 0.4204688902 * h / (g + 3.79761537))
                                        : f * (1.0 - 0.09393480312 * h / (g + 1.775302002));
            p.y = start + len * mapped;
        }
}

// Builds one chain of control points in which neighbouring pieces share their end point: a line
// adds one point, a cubic three. Null when every piece has collapsed.
CCseg* CSurface::FitCurveAlongUvSegment(const CVertex& p, const CVertex& q, double tolerance) const
{
    CVertexArray uv(p, q);
    const CTridesign design(std::max(tolerance, 0.001), 1000.0, 30.0 * std::acos(-1.0) / 180.0, 1,
                            UseSektol | UseTanangle);
    SplitUvPolylineAtKnots(uv, design);
    RefineUvPolyline(uv, design);
    std::vector<CVertex> points{PointAt(uv[0].x, uv[0].y)};
    COrder orders;
    for (int i = 0; i + 1 < uv.GetSize(); ++i) {
        const CVertex& a = uv[i];
        const CVertex& b = uv[i + 1];
        const CVertex A = points.back();
        const CVertex B = PointAt(b.x, b.y);
        const CVertex mid = LerpPoint(a, b, 0.5);
        if (Distance(A, B) < 1e-6) {
            // A collapsed edge (a pole) adds nothing.
            const CVertex M = PointAt(mid.x, mid.y);
            // Equal ends alone could also be a piece that returns to its start, so the midpoint
            // must coincide as well.
            if (Distance(M, A) < tolerance && Distance(M, B) < tolerance) continue;
        }
        const int su = knotsU.FindSpan(mid.x), sv = knotsV.FindSpan(mid.y);
        if (GetPatchDegreeU(su, sv) == 1 && GetPatchDegreeV(su, sv) == 1) {
            orders.orders.push_back(1);
        } else {
            const CVektor d = b - a;
            CMatrix2D<CVertex> row(4, 1);
            row(0, 0) = A;
            row(3, 0) = B;
            // Both tangents use the midpoint's span, since an end on a knot line belongs to two
            // spans whose derivatives may differ.
            FitCubicArcTangents(row, Normalized(DirectionalDerivativeInSpans(a.x, a.y, su, sv, d)),
                                Normalized(DirectionalDerivativeInSpans(b.x, b.y, su, sv, d)), 0);
            points.push_back(row(1, 0));
            points.push_back(row(2, 0));
            orders.orders.push_back(3);
        }
        points.push_back(B);
    }
    if (orders.orders.empty()) return nullptr;
    return CCseg::FromPointsAndOrders(points, orders);
}

CGeo* CSurface::UvPolylineToCurve(const CVertexArray& polyline, double tolerance) const
{
    const int n = polyline.GetSize();
    if (n < 2) return nullptr;
    CGroupArray pieces;
    for (int c = 0; c + 1 < n;) {
        int e = polyline.RunLengthConstX(c);
        if (e == 0) e = polyline.RunLengthConstY(c);
        // A run of constant u or v becomes one curve. Anything else advances by a single segment,
        // so the loop always moves on.
        const int next = std::min(e >= 2 ? c + e : c + 1, n - 1);
        if (CSpline* curve = CurveBetweenUv(polyline[c], polyline[next], tolerance)) {
            pieces.Add(curve);
            pieces.JoinCurves(5, 1e-6);
        }
        c = next;
    }
    return pieces.IsEmpty() ? nullptr : pieces.RemoveAt(0);
}

// Loop 0 of an untrimmed or full-rectangle surface is its border curve; if there is none, the
// stored loop is used.
CGeo* CSurface::TrimLoopCurve(int loop, double tolerance) const
{
    if (loop < 0) return nullptr;
    if (loop == 0) {
        const TrimState state = ClassifyTrimLoops();
        if (state == TRIM_NONE || state == TRIM_FULL_RECT)
            if (CSpline* border = BoundaryCurve()) return border;
    }
    if (!trimLoops || loop >= trimLoops->GetSize()) return nullptr;
    return UvPolylineToCurve((*trimLoops)[loop], tolerance);
}

// Sums ten chords, so the result is at most the true length, apart from rounding. ends may be
// null, else it needs room for two points.
double CSurface::UvSegmentLength(const CVertex& p, const CVertex& q, CVertex* ends) const
{
    double length = 0.0;
    CVertex prev = PointAt(p.x, p.y);
    if (ends) ends[0] = prev;
    for (int i = 1; i <= 10; ++i) {
        // The last step's parameters are q itself (LerpPoint returns b at 1).
        const CVertex uv = LerpPoint(p, q, i / 10.0);
        const CVertex s = PointAt(uv.x, uv.y);
        length += Distance(prev, s);
        prev = s;
    }
    if (ends) ends[1] = prev;
    return length;
}
