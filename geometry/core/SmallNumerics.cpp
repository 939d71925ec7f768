#include "geometry/core/SmallNumerics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

int AxisCodeToIndex(AxisCode code)
{
    return (code >= 1 && code <= 6) ? code - 1 : -1;
}

AxisCode AxisIndexToCode(int index)
{
    return (index >= 0 && index <= 5) ? index + 1 : kAxisNone;
}

AxisCode RemainingAxisCode(AxisCode p, AxisCode q)
{
    const int i = AxisOfCode(p);
    const int j = AxisOfCode(q);
    if (i < 0 || j < 0 || i == j)
        return kAxisNone;
    return 3 - i - j + 1;
}

double HalfTurnTangent(const CVertex& A, const CVertex& B, const CVertex& C)
{
    const CVektor u = C - B;
    const CVektor v = A - B;
    const double den = u.Length() * v.Length() - Dot(u, v);
    if (den <= 1e-12)
        return 1e6;
    return Cross(u, v).Length() / den;
}

std::vector<double> LimitCornerRadii(std::span<const CVertex> P, std::span<const double> R)
{
    const std::size_t n = P.size();
    std::vector<double> r(n, 0.0);
    if (n < 2)
        return r;
    auto want = [&](std::size_t i) { return i < R.size() ? R[i] : 0.0; };
    const bool closed = Distance(P[0], P[n - 1]) < 1e-6;

    std::vector<double> k(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CVertex prev = i > 0 ? P[i - 1] : (closed ? P[n - 2] : P[0] + CVertex(-1000.0, 0.0, 0.0));
        const CVertex next = i + 1 < n ? P[i + 1] : (closed ? P[1] : P[n - 1] + CVertex(1000.0, 0.0, 0.0));
        k[i] = HalfTurnTangent(prev, P[i], next);
    }

    // L[i] is the edge budget before vertex i, L[i + 1] the one after it.
    std::vector<double> L(n + 1);
    for (std::size_t i = 1; i < n; ++i)
        L[i] = Distance(P[i - 1], P[i]);
    if (closed) {
        L[0] = L[n - 1];
        L[n] = L[1];
    } else {
        L[0] = 1000.0;
        L[n] = 1000.0;
    }

    // Each pass hands out what the budgets allow; a budget shared with a
    // neighbour that still grows is split. The cap only guards against an
    // endless halving cascade, which ends in underflow long before it.
    for (int pass = 0; pass < 4096; ++pass) {
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            const double Ri = want(i);
            if (!(Ri > r[i]))
                continue;
            const bool nextGrows = i + 1 < n && r[i + 1] < want(i + 1);
            const double share = nextGrows ? L[i + 1] / 2.0 : L[i + 1];
            const double avail = std::min(L[i], share);
            double f = k[i] > 0.0 ? avail / k[i] : Ri;
            if (r[i] + f > Ri)
                f = Ri - r[i];
            if (f > 0.0) {
                r[i] = std::min(r[i] + f, Ri);
                const double used = f * k[i];
                if (used > 0.0) {
                    L[i] -= used;
                    L[i + 1] -= used;
                }
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    if (closed && n >= 3) {
        // The closing corner grew as vertex n - 1 against a copy of the first
        // edge's budget, which vertices 0 and 1 spent as well: its fillet and
        // vertex 1's could overlap on the first edge (a 4 x 10 rectangle
        // starting at a corner of a short side got 4 there beside vertex 1's
        // 2). It keeps at most what vertex 1 leaves of that edge.
        if (k[n - 1] > 0.0) {
            const double room = Distance(P[0], P[1]) - r[1] * k[1];
            r[n - 1] = std::max(0.0, std::min(r[n - 1], room / k[n - 1]));
        }
    }
    if (closed)
        r[0] = r[n - 1];
    return r;
}

namespace {

void WriteAt(std::vector<CVertex>& out, int index, const CVertex& p)
{
    if (index < 0)
        return;
    if (std::size_t(index) >= out.size())
        out.resize(std::size_t(index) + 1);
    out[std::size_t(index)] = p;
}

CVertex ReadAt(const std::vector<CVertex>& out, int index)
{
    return (index >= 0 && std::size_t(index) < out.size()) ? out[std::size_t(index)] : CVertex();
}

int AppendCornerPoint(const CVertex& B, std::vector<CVertex>& out, int last)
{
    WriteAt(out, last + 1, B);
    return last + 1;
}

} // namespace

int AppendRoundedCorner(double r, const CVertex& A, const CVertex& B, const CVertex& C, std::vector<CVertex>& out,
                        int last)
{
    const double u = Distance(ReadAt(out, last), B);
    r = std::fabs(r);
    // A polyline folding back onto itself (A == C) has no corner to round:
    // it keeps its vertex like a corner of radius 0.
    if (r < 1e-6 || Distance(A, C) < 1e-6) {
        if (u < 0.001)
            return last;
        return AppendCornerPoint(B, out, last);
    }

    const CVektor d1 = Normalized(B - A);
    const CVektor d2 = Normalized(C - B);
    const double K = CVertex::AngleTo(d1, d2);
    if (!(K >= 0.0017453292519943296) || K > 3.139847324337799)
        return AppendCornerPoint(B, out, last);

    const double cK = std::sqrt(std::max(0.0, (Dot(d1, d2) + 1.0) / 2.0));
    const double tq = std::sqrt((1.0 - cK) / (1.0 + cK));

    if (K > 1.5725416560468908) {
        // Two fillets of radius r, meeting on the cut line through M.
        const double t = 2.0 * r * (1.0 - cK) / std::sin(K);
        const CVertex P1 = B - d1 * t;
        const CVertex P2 = B + d2 * t;
        const CVertex M = LerpPoint(P1, P2, 0.5);
        // A radius too large for the edges puts P1 behind A (or P2 beyond C):
        // the half corner seen from A then turns the other way round, by more
        // than 90 degrees, and the halving never ended (a stack overflow).
        // The half corners keep their own edge directions instead.
        const CVertex from = t < Distance(A, B) ? A : P1 - d1;
        const CVertex to = t < Distance(B, C) ? C : P2 + d2;
        const int mid = AppendRoundedCorner(r, from, P1, M, out, last);
        return AppendRoundedCorner(r, M, P2, to, out, mid);
    }

    double T = HalfTurnTangent(A, B, C) * r;
    if (T < 0.001)
        T = 0.0;
    const double H = T - r * 1.3333333333333333 * tq;
    const CVertex S = B - d1 * T;
    int w = last;
    if (Distance(ReadAt(out, last), S) > 0.001)
        ++w;
    WriteAt(out, w, S);
    WriteAt(out, w + 1, B - d1 * H);
    WriteAt(out, w + 2, B + d2 * H);
    WriteAt(out, w + 3, B + d2 * T);
    return w + 3;
}

std::pair<double, double> ArcBezierHandles(double alpha, double r)
{
    constexpr double P1 = 0.5857864376269051;
    constexpr double P2 = 7.414213562373095;
    constexpr double R2 = 1.414213562373095;
    constexpr double P3 = 1.7071067811865475;
    constexpr double P4 = 0.4142135623730949;
    constexpr double P5 = 8.242640687119284;
    constexpr double P6 = 5.65685424949238;
    constexpr double P7 = 2.414213562373095;
    const double h = alpha / 2.0;
    const double s = std::sin(h);
    const double k = std::cos(h);
    const double q = std::sin(alpha / 4.0);
    const double m = (std::sqrt(k * P1 + P2) * R2 * q * q * q + (k * s * P3 - s)) / (k * k + P4);
    const double first = m * r;
    const double second = (P5 - k * k - k * s * m - P6 * m * m) / (3.0 * (m * s + P7 * k)) * r;
    return {first, second};
}

void FillLinearSpacing(double a, double b, int n, std::vector<double>& out)
{
    if (n < 1) {
        out.clear();
        return;
    }
    out.assign(std::size_t(n), 0.0);
    for (int i = 1; i < n - 1; ++i)
        out[std::size_t(i)] = a + i * (b - a) / (n - 1);
    out[0] = a;
    out[std::size_t(n - 1)] = b;
}

bool IsFlatAlongAxis(const CVertex* points, int n, AxisCode code, double tol)
{
    const int axis = AxisOfCode(code);
    if (axis < 0)
        return false;
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (int i = 0; i < n; ++i) {
        lo = std::min(lo, points[i][axis]);
        hi = std::max(hi, points[i][axis]);
    }
    if (n <= 1)
        return tol >= 0.0;
    return tol >= hi - lo;
}

CVertex DecomposeInBasis(const CVektor& u, const CVektor& v, const CVektor& w, const CVektor& d)
{
    const double det = Dot(u, Cross(v, w));
    if (!(std::fabs(det) > 1e-12))
        return CVertex();
    return CVertex(Dot(d, Cross(v, w)) / det, Dot(u, Cross(d, w)) / det, Dot(u, Cross(v, d)) / det);
}

CVertex ProjectToRoundedCorner(double a, double r, const CVertex& P)
{
    CVertex q = P;
    if (q.x > r && q.y < a - r) {
        if (q.x > a - q.y)
            q.y = a;
        else
            q.x = 0.0;
    } else if (q.x >= r) {
        q.y = a;
    } else if (q.y <= a - r) {
        q.x = 0.0;
    } else {
        const CVertex Q(r, a - r, P.z);
        CVektor n(Q.x - P.x, Q.y - P.y, 0.0);
        n = Normalized(n);
        q = CVertex(Q.x - r * n.x, Q.y - r * n.y, P.z);
    }
    return q;
}

namespace {

inline double Side2D(const CVertex& S, const CVertex& E, const CVertex& X)
{
    return (E.x - S.x) * (X.y - S.y) - (E.y - S.y) * (X.x - S.x);
}

inline bool SharesEndObject(const CVertex& P0, const CVertex& P1, const CVertex& P2, const CVertex& P3)
{
    return &P0 == &P2 || &P0 == &P3 || &P1 == &P2 || &P1 == &P3;
}

bool InsideSegment(const CVertex& X, const CVertex& S, const CVertex& E)
{
    if (!(Dot(E - X, X - S) > 0.0))
        return false;
    const double dx = E.x - S.x, dy = E.y - S.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 <= 0.0)
        return false;
    const double c = Side2D(S, E, X);
    return c * c / len2 < 1e-12;
}

} // namespace

bool SegmentsCross2D(const CVertex& P0, const CVertex& P1, const CVertex& P2, const CVertex& P3)
{
    if (SharesEndObject(P0, P1, P2, P3))
        return false;
    return Side2D(P2, P3, P0) * Side2D(P2, P3, P1) < 0.0 && Side2D(P0, P1, P2) * Side2D(P0, P1, P3) < 0.0;
}

const CVertex* SegmentOverlapPoint(const CVertex& P0, const CVertex& P1, const CVertex& P2, const CVertex& P3)
{
    if (SharesEndObject(P0, P1, P2, P3)) {
        const double ax = P1.x - P0.x, ay = P1.y - P0.y;
        const double bx = P3.x - P2.x, by = P3.y - P2.y;
        const double cross = ax * by - ay * bx;
        const double den = (ax * ax + ay * ay) * (bx * bx + by * by);
        if (den > 0.0 && cross * cross / den > 1e-12)
            return nullptr;
    }
    if (InsideSegment(P2, P0, P1))
        return &P2;
    if (InsideSegment(P3, P0, P1))
        return &P3;
    if (InsideSegment(P0, P2, P3))
        return &P0;
    if (InsideSegment(P1, P2, P3))
        return &P1;
    return nullptr;
}

std::array<CVertex, 2> PointsExtentAlong(const CVektor& direction, std::span<const CVertex> points, double margin)
{
    const CVektor u = Normalized(direction);
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (const CVertex& p : points) {
        const double s = Dot(p, u);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    return {CVertex(u * (lo - margin)), CVertex(u * (hi + margin))};
}

int CompareDoublesAscending(const double& a, const double& b)
{
    return b > a ? -1 : 1;
}
