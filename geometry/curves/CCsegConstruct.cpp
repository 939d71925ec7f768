// Constructions of Bezier segment chains from points, lines, rectangles,
// arcs, circles and rounded or filleted polylines.

#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"

#include "geometry/core/CConic.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/ArcControlPoints.h"
#include "geometry/core/Bernstein.h"
#include "geometry/curves/CCircle.h"
#include "geometry/core/SmallNumerics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kHalfPi = std::numbers::pi / 2.0;

inline bool OrderOk(int k) { return k >= 1 && k <= kMaxBezierOrder; }

// Passes empty knots on. Callers that need a certain parameter range set it on the finished chain,
// as FromArc, FromCircle and FromConic do.
CCseg* MakeChain(const std::vector<CVertex>& points, const COrder& orders)
{
    return CCseg::CCsegFromKnots(points, orders, CKnots());
}

// Cubic pieces of at most 90 degrees for the angle range; 0 when the range
// is not finite or would need more pieces than a chain may hold.
int ArcPieceCount(double lo, double hi)
{
    // The 1e-6 keeps rounding from adding a piece: a full turn gives 3.9999994, hence 4 pieces,
    // not 5. An empty range rounds up to zero and is raised to 1 piece below; a NaN or infinite
    // range fails the finite test.
    const double n = std::ceil((std::fabs(hi - lo) - 1e-6) / kHalfPi);
    if (!std::isfinite(n) || n > CSpline::kMaxSegments)
        return 0;
    return n < 1.0 ? 1 : static_cast<int>(n);
}

CVertex CellOf(const CMatrix2D<CVertex>& grid, std::size_t i)
{
    return grid.elements[i];
}

} // namespace

// --- point-level operations ------------------------------------------------------

void ArcBezierControlPoints(const CVertex& C, const CVertex& A, const CVertex& B, CVertex* out, int k)
{
    // out must have room for k + 1 points.
    if (k < 1)
        return;
    const CVektor va = A - C;
    const CVektor vb = B - C;
    const double g = CVertex::AngleTo(va, vb);
    // The planes through A and B square to their radii meet in a line, and the plane of the arc
    // cuts that line at T, where the two end tangents cross. This needs A, B and C not to lie on
    // one line, which is one reason to keep arc pieces short.
    const Line3D meet = IntersectTwoPlanes(CPlane(A, Normalized(va)), CPlane(B, Normalized(vb)));
    CVertex T = IntersectLinePlane(meet, PlaneThroughThreePoints(A, B, C));
    if (std::fabs(T.x) < 1e-6)
        T.x = 0.0;
    const double R = Distance(A, C);
    double h = 0.0, h2 = 0.0;
    if (k == 3) {
        // Handle length of a cubic arc: for 90 degrees and R = 1 it is 4/3 tan(22.5 degrees) =
        // 0.5523.
        h = 4.0 / 3.0 * std::tan(g / 4.0) * R;
    } else if (k == 4) {
        const auto handles = ArcBezierHandles(g, R);
        h = handles.first;
        h2 = handles.second;
    }
    out[0] = A;
    if (k >= 2) {
        out[1] = A + Normalized(T - A) * h;
        if (k == 4)
            out[2] = C + Normalized(T - C) * h2;
        out[k - 1] = B + Normalized(T - B) * h;
    }
    out[k] = B;
}

// Sets the two inner points of the cubic that starts at element i so that it leaves along tA and
// arrives along tB. The end points stay, and the lengths of the tangents do not matter. An index
// without four points behind it leaves the grid alone.
void FitCubicArcTangents(CMatrix2D<CVertex>& grid, const CVektor& tA, const CVektor& tB, int i)
{
    if (i < 0 || std::size_t(i) + 3 >= grid.elements.size())
        return;
    const CVektor dA = Normalized(tA);
    const CVektor dB = Normalized(tB);
    const double a = CVertex::AngleTo(dA, dB);
    const CVertex P0 = CellOf(grid, std::size_t(i));
    const CVertex P3 = CellOf(grid, std::size_t(i) + 3);
    // A third of the chord is the starting guess and the final answer for nearly parallel
    // tangents, where the formula below would divide by an angle close to zero.
    double w = Distance(P0, P3) / 3.0;
    if (a > 0.001) {
        // Handle length of a circular arc of the same turn and length:
        // (4/3) R tan(a/4) with R = length / a.
        CCseg trial;
        trial.order = COrder(1, 3);
        trial.segmentCount = 1;
        trial.pointCount = 4;
        trial.controlPoints.Resize(4, 1);
        trial.BuildSegmentIndex();
        trial.ResetUniformKnots();
        // The handle depends on the curve length and the length on the handle, so the two are
        // iterated until the handle moves by less than 1e-6, at most ten times. Each round
        // replaces just the four points; the index and knots of the trial chain stay valid.
        for (int it = 0; it < 10; ++it) {
            trial.controlPoints.elements = {P0, P0 + dA * w, P3 - dB * w, P3};
            // For small a, tan(a/4) / a tends to 1/4 and the result to a third of the length,
            // which agrees with the chord guess used below the 0.001 limit.
            const double next = trial.SegmentLength(0) / 3.0 * 4.0 * std::tan(a / 4.0) / a;
            const bool done = std::fabs(next - w) < 1e-6;
            w = next;
            if (done)
                break;
        }
    }
    grid.elements[std::size_t(i) + 1] = P0 + dA * w;
    grid.elements[std::size_t(i) + 2] = P3 - dB * w;
}

// --- chains from points ------------------------------------------------------------

CCseg* CCseg::FromLine(const CVertex& a, const CVertex& b)
{
    return MakeChain({a, b}, COrder(1, 1));
}

CCseg* CCseg::FromLinePoints(const CVertex& a, const CVertex& b)
{
    return FromLine(a, b);
}

CCseg* CCseg::FromPolyline(const CVertexArray& points)
{
    const int m = points.GetSize();
    if (m < 2)
        return nullptr;
    CMatrix2D<CVertex> grid(std::uint32_t(m), 1);
    for (int i = 0; i < m; ++i)
        grid.elements[std::size_t(i)] = points[i];
    // m points give m - 1 straight segments, as neighbours share a point.
    return FromControlGrid(grid, m - 1, 1);
}

CCseg* CCseg::FromRectangle(double xmin, double xmax, double ymin, double ymax)
{
    // Clockwise (x right, y up): the area integral is the enclosed area.
    return MakeChain({{xmin, ymax, 0.0}, {xmax, ymax, 0.0}, {xmax, ymin, 0.0}, {xmin, ymin, 0.0}, {xmin, ymax, 0.0}},
                     COrder(4, 1));
}

// The caller must supply k + 1 readable points; the length of the array cannot be checked here.
// FromBezierPoints checks it before calling.
CCseg* CCseg::FromPointArray(const CVertex* points, int k)
{
    if (!points || !OrderOk(k))
        return nullptr;
    return MakeChain(std::vector<CVertex>(points, points + k + 1), COrder(1, std::uint8_t(k)));
}

CCseg* CCseg::FromBezierPoints(const std::vector<CVertex>& points, int k)
{
    if (!OrderOk(k) || points.size() < std::size_t(k) + 1)
        return nullptr;
    return FromPointArray(points.data(), k);
}

CCseg* CCseg::FromGridSegment(const CMatrix2D<CVertex>& grid, int k)
{
    if (!OrderOk(k) || grid.GetColumns() < std::uint32_t(k) + 1 || grid.GetRows() < 1)
        return nullptr;
    // Cropping happens on a copy, so the caller's grid keeps its size.
    CMatrix2D<CVertex> row = grid;
    row.Crop(0, 0, std::uint32_t(k) + 1, 1);
    return FromPointArray(row.elements.data(), k);
}

CCseg* CCseg::FromControlGrid(const CMatrix2D<CVertex>& grid, int n, int k)
{
    return FromControlGridAndKnots(grid, n, k, CKnots());
}

CCseg* CCseg::FromControlGridAndKnots(const CMatrix2D<CVertex>& grid, int n, int k, const CKnots& knots)
{
    // Checked before the point count is formed from n and k. Two cubics, n = 2 and k = 3, take 7
    // points because the joint is shared.
    if (!OrderOk(k) || n < 1 || n > kMaxSegments)
        return nullptr;
    CMatrix2D<CVertex> row = grid;
    // The first k n + 1 points of the first row; missing ones are zero.
    row.Resize(std::uint32_t(k * n + 1), 1);
    return CCsegFromKnots(row.elements, COrder(std::size_t(n), std::uint8_t(k)), knots);
}

CCseg* CCseg::FromEndTangents(const CVertex& p0, const CVertex& p3, const CVektor& t0, const CVektor& t3)
{
    CMatrix2D<CVertex> grid(4, 1);
    grid.elements[0] = p0;
    grid.elements[3] = p3;
    FitCubicArcTangents(grid, t0, t3, 0);
    return MakeChain(grid.elements, COrder(1, 3));
}

CCseg* CCseg::FromCpoly(const CCpoly& poly)
{
    if (!poly.IsValid())
        return nullptr;
    auto* c = new CCseg();
    c->SetColor(poly.GetColor());
    c->order = poly.degrees;
    c->segmentCount = poly.segmentCount;
    c->knots = poly.knots;
    // One more point than the sum of the orders: orders 3 and 2 need 6 points.
    c->pointCount = c->order.SumOfOrders() + 1;
    c->controlPoints.Resize(std::uint32_t(c->pointCount), 1);
    // Each segment's Bezier points start where the previous ones ended, so
    // its first point overwrites the previous segment's last.
    std::size_t pos = 0;
    for (int i = 0; i < poly.segmentCount; ++i) {
        // The returned matrix is owned here and freed at the end of each turn. It holds the
        // segment in power form until PowerToBezier rewrites it in place.
        const std::unique_ptr<CMatrix2D<CVertex>> pts(poly.GetSegmentPoints(i));
        const int n = c->order[std::size_t(i)];
        PowerToBezier(n, *pts);
        std::copy_n(pts->elements.begin(), n + 1, c->controlPoints.elements.begin() + std::ptrdiff_t(pos));
        pos += std::size_t(n);
    }
    c->BuildSegmentIndex();
    return c;
}

// --- arcs ------------------------------------------------------------------------

CCseg* CCseg::FromArc(double a, double b, double r)
{
    // The arc is built from the smaller angle to the larger and turned round at the end if a > b.
    // For 0 to pi this makes 2 pieces and 7 points, with joints at 0, 3 and 6.
    const double lo = std::min(a, b), hi = std::max(a, b);
    const int n = ArcPieceCount(lo, hi);
    if (n == 0)
        return nullptr;
    std::vector<CVertex> pts(std::size_t(3 * n + 1));
    const CVertex r0(r, 0.0, 0.0);
    for (int i = 0; i <= n; ++i) {
        // The last joint uses hi itself, so that rounding in the step cannot shift the end of the
        // arc.
        const double angle = i == n ? hi : lo + i * (hi - lo) / n;
        pts[std::size_t(3 * i)] = r0.RotateAboutAxis(kAxisZ, angle);
        if (i >= 1) {
            CVertex piece[4];
            // Joints i - 1 and i are both in place by now; just the two inner handles are taken
            // from the piece.
            ArcBezierControlPoints(kOrigin, pts[std::size_t(3 * i - 3)], pts[std::size_t(3 * i)], piece, 3);
            pts[std::size_t(3 * i - 2)] = piece[1];
            pts[std::size_t(3 * i - 1)] = piece[2];
        }
    }
    CCseg* chain = MakeChain(pts, COrder(std::size_t(n), 3));
    // The parameter is the angle.
    chain->knots.SetRange(lo, hi);
    if (a > b) {
        // Orders, points and knots are turned round together, after the range is set, so that they
        // go on describing the same pieces.
        std::reverse(chain->order.orders.begin(), chain->order.orders.end());
        chain->BuildSegmentIndex();
        chain->controlPoints.Reverse(0);
        chain->knots.Reverse();
    }
    return chain;
}

// Fills the grid with arc points about the origin and returns the number of cubic pieces. If the
// range cannot be divided, the grid is emptied and 0 returned. The sign of r is ignored.
int CCseg::ArcToGrid(CMatrix2D<CVertex>& grid, double r, double a, double b)
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    const int n = ArcPieceCount(lo, hi);
    if (n == 0) {
        grid = CMatrix2D<CVertex>();
        return 0;
    }
    const double s = (hi - lo) / n;
    const double f = 4.0 / 3.0 * std::tan(s / 4.0);
    const double R = std::fabs(r);
    grid = CMatrix2D<CVertex>(std::uint32_t(3 * n + 1), 1);
    std::vector<CVertex>& p = grid.elements;
    for (int i = 0; i <= n; ++i) {
        const double angle = i == n ? hi : lo + i * s;
        const CVektor d = UnitVectorAtAngle(angle);
        p[std::size_t(3 * i)] = CVertex(R * d.x, R * d.y, 0.0);
        if (i >= 1) {
            const CVertex P = p[std::size_t(3 * i - 3)];
            const CVertex Q = p[std::size_t(3 * i)];
            // (-y, x) is the radius turned by a quarter, so it has length R and points along the
            // tangent; f scales it to the handle. With r = 2 from 0 to pi/2 the points are (2, 0),
            // (2, 1.105), (1.105, 2) and (0, 2).
            p[std::size_t(3 * i - 2)] = P + CVertex(-P.y, P.x, 0.0) * f;
            p[std::size_t(3 * i - 1)] = Q - CVertex(-Q.y, Q.x, 0.0) * f;
        }
    }
    if (a > b)
        grid.Reverse(0);
    return n;
}

CCseg* CCseg::FromCircle(const CCircle& circle)
{
    const double a = circle.GetStartAngle();
    const double s = circle.GetSweepAngle();
    CMatrix2D<CVertex> grid;
    // A negative sweep makes the end angle smaller than the start, and ArcToGrid then reverses the
    // points, so the chain runs in the direction of the sweep.
    const int n = ArcToGrid(grid, circle.GetRadius(), a, a + s);
    if (n == 0)
        return nullptr;
    const CVertex c = circle.GetCenter();
    // ArcToGrid works about the origin, so the points are moved to the centre afterwards.
    for (CVertex& p : grid.elements)
        p += c;
    CCseg* chain = MakeChain(grid.elements, COrder(std::size_t(n), 3));
    chain->SetColor(circle.GetColor());
    // The parameter is the angle travelled from the start.
    chain->knots.Reparametrize(0.0, std::fabs(s));
    return chain;
}

CCseg* CCseg::FromConic(const CConic& conic)
{
    // The conic quarter on its parameters 0 .. pi/2, refined by splitting
    // every cubic whose middle strays from the conic, up to 12 pieces.
    constexpr int kMaxPieces = 12;
    constexpr double kFitTolerance = 0.001;
    CMatrix2D<CVertex> grid(4, 1);
    grid.elements[0] = conic.PointAt(0.0);
    grid.elements[3] = conic.PointAt(kHalfPi);
    // A conic whose equation gives no real points has nothing to follow.
    if (!grid.elements[0].IsFinite() || !grid.elements[3].IsFinite())
        return nullptr;
    // End tangents at the joints, one per breakpoint.
    std::vector<CVektor> tangents;
    tangents.reserve(kMaxPieces + 1);
    tangents.push_back(conic.DerivativeAt(0.0));
    tangents.push_back(conic.DerivativeAt(kHalfPi));
    FitCubicArcTangents(grid, tangents[0], tangents[1], 0);
    CCseg* chain = MakeChain(grid.elements, COrder(1, 3));
    // The chain takes the parameter range of the conic, so that m below can be used on both.
    chain->knots.SetRange(0.0, kHalfPi);

    for (;;) {
        bool split = false;
        // After a split at i the loop moves on to the new right half at once; the left half waits
        // for the next pass. The work ends with a pass that splits nothing or at the piece limit.
        for (int i = 0; i < chain->segmentCount; ++i) {
            const double m = chain->knots.SpanMid(i);
            const CVertex E = conic.PointAt(m);
            // The error is the distance to the projected point, not to the chain's point at m, as
            // the two curves may run through their parameters at different speeds.
            const CVertex nearest = chain->PointAt(chain->ProjectPoint(m, E));
            // Written as a negation so that a NaN distance counts as no reason to split.
            if (!(Distance(nearest, E) > kFitTolerance))
                continue;
            const int before = chain->segmentCount;
            chain->SplitAt(m, 1);
            if (chain->segmentCount == before)
                continue;  // a span too short to split further
            split = true;
            // The new joint is the first point of the segment to the right of m. After the first
            // split u = 1 and w = 3: the left half uses points 0 to 3, the right half 3 to 6.
            const int u = chain->knots.FindSpan(m);
            const std::uint32_t w = chain->segmentStart[std::size_t(u)];
            chain->controlPoints.elements[w] = E;
            // Inserted at u so that tangents[i] still belongs to breakpoint i. Both refits below
            // depend on this, and on the joint already lying on the conic.
            tangents.insert(tangents.begin() + u, conic.DerivativeAt(m));
            FitCubicArcTangents(chain->controlPoints, tangents[std::size_t(u) - 1], tangents[std::size_t(u)],
                                int(w) - 3);
            FitCubicArcTangents(chain->controlPoints, tangents[std::size_t(u)], tangents[std::size_t(u) + 1], int(w));
            if (chain->segmentCount >= kMaxPieces)
                return chain;
        }
        if (!split)
            return chain;
    }
}

// --- rounded and filleted polylines ------------------------------------------------

CCseg* CCseg::FromRoundedPolyline(const CMatrix2D<CVertex>& grid, const std::vector<double>& radii)
{
    const std::vector<CVertex> P = grid.FirstRow();
    const int m = int(P.size());
    if (m < 2)
        return nullptr;
    const std::vector<double> r = LimitCornerRadii(P, radii);
    const bool closed = grid.IsFirstRowClosed(1e-6);
    // Room for the start point and up to 7 points per corner, plus the end point if open. An open
    // polyline of 4 points has 2 corners: 1 + 14 + 1 = 16 = 7 * 4 - 12.
    std::vector<CVertex> out(std::size_t(std::max(closed ? 7 * m - 6 : 7 * m - 12, 2)));
    COrder orders;
    out[0] = P[0];
    int L = 0;
    const int lastCorner = closed ? m - 1 : m - 2;
    for (int j = 1; j <= lastCorner; ++j) {
        // The last point of a closed polyline repeats the first, so the corner there is followed
        // by P[1].
        const CVertex& next = j + 1 < m ? P[std::size_t(j + 1)] : P[1];
        const int e = AppendRoundedCorner(r[std::size_t(j)], P[std::size_t(j - 1)], P[std::size_t(j)], next, out, L);
        // L is the index of the last point written, and the number of points added tells which
        // segments they form: 4 is a line and a cubic, 7 a line and two cubics. If nothing was
        // added, no order is pushed.
        switch (e - L) {
        case 1:
            orders.orders.push_back(1);
            break;
        case 3:
            orders.orders.push_back(3);
            break;
        case 4:
            orders.orders.insert(orders.orders.end(), {1, 3});
            break;
        case 6:
            orders.orders.insert(orders.orders.end(), {3, 3});
            break;
        case 7:
            orders.orders.insert(orders.orders.end(), {1, 3, 3});
            break;
        default:
            break;
        }
        L = e;
    }
    // Runs a straight piece to the last point unless the chain is already there. L is 0 when no
    // corner added points, as with a polyline of two points.
    if (L == 0 || Distance(out[std::size_t(L)], P[std::size_t(m - 1)]) > 0.001) {
        if (std::size_t(L) + 1 >= out.size())
            out.resize(std::size_t(L) + 2);
        out[std::size_t(L) + 1] = P[std::size_t(m - 1)];
        orders.orders.push_back(1);
        ++L;
    }
    out.resize(std::size_t(L) + 1);
    return MakeChain(out, orders);
}

CCseg* CCseg::FromFilletedPolyline(const CMatrix2D<CVertex>& grid, double r)
{
    const std::vector<CVertex> P = grid.FirstRow();
    const int m = int(P.size());
    if (m < 2)
        return nullptr;
    // The negated test sends a NaN radius here too, and the corners stay sharp.
    if (m < 3 || !(r >= 1e-6))
        return FromControlGrid(grid, m - 1, 1);

    const bool closed = grid.AreRowsClosed(1e-6);
    // The loop below visits corners 1 to b - 1, so a closed polyline also gets a fillet at its
    // repeated first point. One corner adds at most 7 points and 3 orders, which the sizes allow
    // for.
    const int b = closed ? m : m - 1;
    std::vector<std::uint8_t> orders(std::size_t(3 * b + 1), 1);
    std::vector<CVertex> pts(std::size_t(8 * b + 1));
    pts[0] = P[0];
    // W is the index where the current straight piece ends, seg the next free order. The orders
    // start out as 1, so orders[0] already describes the first straight piece.
    std::size_t W = 1;
    std::size_t seg = 1;  // the first straight segment
    CVertex V = P[0];
    for (int i = 1; i <= b - 1; ++i) {
        const CVertex H = P[std::size_t(i)];
        // When closed, the last corner looks towards pts[1], the end of the first straight piece,
        // so its fillet can use just the part of the first edge that the first corner left free.
        const CVertex N = (closed && i == m - 1) ? pts[1] : P[std::size_t(i + 1)];
        const CVektor a = H - V;
        const CVektor c = N - H;
        const double la = a.Length(), lc = c.Length();
        const double g = CVertex::AngleTo(a, c);
        // A corner without a fillet keeps this point.
        pts[W] = H;
        // Without a direction on either side there is no corner to fillet.
        int pieces = (g < 0.001 || !(la > 1e-12) || !(lc > 1e-12)) ? 0 : (g > 1.5717963267948964 ? 2 : 1);
        // Tangent length r tan(g / 2); a polyline folding straight back on
        // itself has none (0 / 0) and keeps its corner sharp, as the rounded
        // polyline does.
        const double t = pieces > 0 ? r * Cross(a, c).Length() / (Dot(a, c) + la * lc) : 0.0;
        if (!std::isfinite(t))
            pieces = 0;
        if (pieces > 0) {
            const CVektor ua = a * (1.0 / la);
            const CVektor uc = c * (1.0 / lc);
            // V is the end of the previous fillet, so la is what remains of the edge. If the
            // tangent length is too long, the radius shrinks in proportion: r = 10 at a right
            // angle with a shorter side of 5 gives t = 10, cap = 4 and R = 4.
            const double cap = 0.8 * std::min(la, lc);
            double len = t, R = r;
            if (t > cap) {
                len = cap;
                R = r * cap / t;
            }
            pts[W] = H - ua * len;
            pts[W + 3] = H + uc * len;
            CVektor dirs[2][2] = {{ua, uc}, {}};
            if (pieces == 2) {
                // With two cubics the end moves to W + 6, and W + 3 becomes the middle of the arc,
                // where the tangent runs along the chord z.
                pts[W + 6] = pts[W + 3];
                const CVektor z = Normalized(pts[W + 3] - pts[W]);
                const CVektor n = Cross(a, c);
                // Steps from the corner towards the arc's centre, which is sqrt(len^2 + R^2) away,
                // and stops R before it. A turn of 120 degrees with R = 1 has len = 1.732, so the
                // middle lies 1 from the corner.
                pts[W + 3] = H + Normalized(Cross(n, z)) * (std::sqrt(len * len + R * R) - R);
                dirs[0][1] = z;
                dirs[1][0] = z;
                dirs[1][1] = uc;
            }
            for (int p = 0; p < pieces; ++p) {
                const CVektor& d1 = dirs[p][0];
                const CVektor& d2 = dirs[p][1];
                // q is the cosine of half the turn of this piece, and the root below is the
                // tangent of a quarter of it, so the handle is again 4/3 R tan(angle / 4). The max
                // stops rounding from giving a negative root.
                const double q = std::sqrt(std::max(0.0, (Dot(d1, d2) + 1.0) / 2.0));
                const double handle = 4.0 / 3.0 * R * std::sqrt((1.0 - q) / (1.0 + q));
                pts[W + 1] = pts[W] + d1 * handle;
                pts[W + 2] = pts[W + 3] - d2 * handle;
                W += 3;
                orders[seg++] = 3;
            }
        }
        V = pts[W];
        W += 1;
        // A provisional end for the next straight piece: the next corner overwrites it, and after
        // the last corner it stays as the end point.
        pts[W] = N;
        orders[seg++] = 1;
    }
    std::size_t count = W + 1;
    if (closed) {
        // The last straight piece is dropped; the chain starts and ends at
        // the last fillet's end on the first edge.
        --seg;
        // A closed square of 5 points has 4 corners and leaves the loop with W = 17 and seg = 9.
        // Dropping the last line gives 8 segments with orders summing to 16, which matches 17
        // points.
        count = W;
        pts[0] = pts[W - 1];
    }
    pts.resize(count);
    orders.resize(seg);
    COrder o;
    o.orders = orders;
    return MakeChain(pts, o);
}
