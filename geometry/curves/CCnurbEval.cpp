// NURBS curve geometry: points and derivatives, knot insertion, clamping,
// parts, reversal, order elevation, appending and the Bezier form.
//
// Every knot-level edit runs on the weighted control points (weight 1 for a
// polynomial curve), so polynomial and rational curves share one code path
// and keep their shape exactly.

#include "geometry/core/Bernstein.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr int kMaxOrder = CCnurb::kMaxOrder;
constexpr double kKnotTol = 1e-12;
// The tolerance the callers of the Bezier conversion use; a tolerance of
// zero or below (or none at all) means this one.
constexpr double kDefaultBezierTolerance = 0.01;

int MultiplicityIn(const std::vector<double>& U, double t)
{
    int m = 0;
    for (double u : U)
        if (std::fabs(u - t) < kKnotTol)
            ++m;
    return m;
}

// t moved onto a knot that lies within the knot tolerance, so that equal
// knots stay exactly equal.
double SnapToKnot(const std::vector<double>& U, double t)
{
    for (double u : U)
        if (std::fabs(u - t) < kKnotTol)
            return u;
    return t;
}

// Inserts t once (Boehm) into a curve of degree p with U.size() = P.size()
// + p + 1; t must lie in the parameter range [U[p], U[n]].
void InsertKnotOnce(std::vector<double>& U, std::vector<CHomogeneousPoint>& P, int p, double t)
{
    const int n = static_cast<int>(P.size());
    const int idx = static_cast<int>(std::upper_bound(U.begin(), U.end(), t) - U.begin()) - 1;
    std::vector<CHomogeneousPoint> Q(std::size_t(n) + 1);
    for (int j = 0; j <= n; ++j) {
        if (j <= idx - p) {
            Q[std::size_t(j)] = P[std::size_t(std::min(j, n - 1))];
        } else if (j > idx) {
            Q[std::size_t(j)] = P[std::size_t(j - 1)];
        } else {
            const double den = U[std::size_t(j + p)] - U[std::size_t(j)];
            const double alpha = den > 0.0 ? (t - U[std::size_t(j)]) / den : 0.0;
            Q[std::size_t(j)] = j < n ? Blend(P[std::size_t(j - 1)], P[std::size_t(j)], alpha) : P[std::size_t(j - 1)];
        }
    }
    U.insert(U.begin() + (idx + 1), t);
    P = std::move(Q);
}

// Length of the run of equal knots that starts at index i.
int RunLength(const std::vector<double>& U, std::size_t i)
{
    std::size_t j = i + 1;
    while (j < U.size() && U[j] - U[i] <= kKnotTol)
        ++j;
    return static_cast<int>(j - i);
}

}  // namespace

// --- weighted control points ----------------------------------------------------------

std::vector<CHomogeneousPoint> CCnurb::HomogeneousPoints() const
{
    std::vector<CHomogeneousPoint> H(std::size_t(std::max(pointCount, 0)));
    for (std::size_t i = 0; i < H.size(); ++i) {
        const double w = rational ? weights.elements[i] : 1.0;
        H[i] = CHomogeneousPoint::Weighted(controlPoints.elements[i], w);
    }
    return H;
}

void CCnurb::SetFromHomogeneous(const std::vector<CHomogeneousPoint>& points, const std::vector<double>& knotValues,
                                bool asRational)
{
    DeleteWireframe();
    pointCount = static_cast<std::int32_t>(points.size());
    segmentCount = pointCount - order + 1;
    controlPoints = CMatrix2D<CVertex>(std::uint32_t(pointCount), 1);
    weights = CMatrix2D<double>();
    if (asRational)
        weights.Resize(std::uint32_t(pointCount), 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        controlPoints.elements[i] = points[i].Project();
        if (asRational)
            weights.elements[i] = points[i].w;
    }
    rational = asRational;
    knots = FullKnotVector(order, knotValues);
    knots.DetectUniform();
    RebuildSegmentTable();
}

void CCnurb::AddUnitWeights()
{
    weights = CMatrix2D<double>();
    weights.ResizeFill(std::uint32_t(std::max(pointCount, 0)), 1, 1.0);
    rational = true;
}

CMatrix2D<CHomogeneousPoint> CCnurb::SpanHomogeneousPoints(int span) const
{
    CMatrix2D<CHomogeneousPoint> H(std::uint32_t(std::max(order, 0)), 1);
    if (!IsConsistent())
        return H;
    span = std::clamp(span, 0, segmentCount - 1);
    for (int j = 0; j < order; ++j) {
        const std::size_t i = std::size_t(segmentStart[std::size_t(span)]) + std::size_t(j);
        H.elements[std::size_t(j)] = CHomogeneousPoint::Weighted(controlPoints.elements[i], rational ? weights.elements[i] : 1.0);
    }
    return H;
}

// --- evaluation -------------------------------------------------------------------------

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

bool CCnurb::CanEvaluateOn(double t, int span) const
{
    if (!std::isfinite(t))
        return false;
    // The basis of the span reads the knots span + 1 .. span + 2 (order - 1);
    // they must ascend (NaN fails) and the span itself must have a length.
    const int first = span + 1, last = span + 2 * (order - 1);
    for (int j = first; j < last; ++j)
        if (!(knots.GetKnot(j) <= knots.GetKnot(j + 1)))
            return false;
    return knots.GetBoundary(span) < knots.GetBoundary(span + 1);
}

CVertex CCnurb::PointAt(double t) const
{
    if (!IsConsistent())
        return CVertex();
    if (rational)
        return RationalPointAt(t);
    const int span = knots.FindSpan(t);
    if (!CanEvaluateOn(t, span))
        return CVertex(kNaN, kNaN, kNaN);
    double N[kMaxOrder];
    knots.EvalBasis(t, span, N);
    double x = 0.0, y = 0.0, z = 0.0, sum = 0.0;
    for (int j = 0; j < order; ++j) {
        const CVertex& P = controlPoints.elements[std::size_t(span + j)];
        x += N[j] * P.x;
        y += N[j] * P.y;
        z += N[j] * P.z;
        sum += N[j];
    }
    // The basis sums to 1 wherever it is evaluated; far outside the range
    // its terms cancel to nothing, and the origin would be no answer.
    if (!(std::fabs(sum - 1.0) <= 1e-6))
        return CVertex(kNaN, kNaN, kNaN);
    return CVertex(x, y, z);
}

CVertex CCnurb::RationalPointAt(double t) const
{
    if (!IsConsistent())
        return CVertex();
    const int span = knots.FindSpan(t);
    if (!CanEvaluateOn(t, span))
        return CVertex(kNaN, kNaN, kNaN);
    double N[kMaxOrder];
    knots.EvalBasis(t, span, N);
    CHomogeneousPoint S;
    for (int j = 0; j < order; ++j) {
        const std::size_t i = std::size_t(span + j);
        S += N[j] * CHomogeneousPoint::Weighted(controlPoints.elements[i], rational ? weights.elements[i] : 1.0);
    }
    return CVertex(S.x / S.w, S.y / S.w, S.z / S.w);
}

void CCnurb::HomogeneousDerivatives(double t, int span, int d, CHomogeneousPoint* out) const
{
    if (!IsConsistent())
        return;
    span = std::clamp(span, 0, segmentCount - 1);
    const int dd = std::min(std::clamp(d, 0, 2), order - 1);
    double D[3 * kMaxOrder] = {};
    knots.EvalBasisDerivs(t, span, dd, D);
    for (int e = 0; e <= dd; ++e) {
        CHomogeneousPoint s;
        for (int j = 0; j < order; ++j) {
            const std::size_t i = std::size_t(span + j);
            s += D[e * kMaxOrder + j] *
                 CHomogeneousPoint::Weighted(controlPoints.elements[i], rational ? weights.elements[i] : 1.0);
        }
        out[e] = s;
    }
}

void CCnurb::RationalDerivatives(double t, int span, int d, CVertex* out) const
{
    d = std::clamp(d, 0, 2);
    CHomogeneousPoint A[3];
    HomogeneousDerivatives(t, span, d, A);
    const double w0 = A[0].w;
    for (int e = 0; e <= d; ++e) {
        CVertex v = A[e].Coordinates();
        for (int i = 1; i <= e; ++i)
            v -= Binomial(e, i) * A[i].w * out[e - i];
        out[e] = (w0 > 1e-20 || w0 < -1e-20) ? CVertex(v.x / w0, v.y / w0, v.z / w0) : v;
    }
}

CVektor CCnurb::DerivativeOfOrder(double t, int d) const
{
    if (!IsConsistent())
        return CVektor();
    const int span = knots.FindSpan(t);
    if (!CanEvaluateOn(t, span))
        return CVektor(kNaN, kNaN, kNaN);
    if (rational) {
        CVertex r[3];
        RationalDerivatives(t, span, d, r);
        return r[d];
    }
    double D[3 * kMaxOrder] = {};
    knots.EvalBasisDerivs(t, span, d, D);
    CVektor v;
    for (int j = 0; j < order; ++j)
        v += D[d * kMaxOrder + j] * controlPoints.elements[std::size_t(span + j)];
    return v;
}

CVektor CCnurb::DerivativeAt(double t) const { return DerivativeOfOrder(t, 1); }

CVektor CCnurb::SecondDerivativeAt(double t) const { return DerivativeOfOrder(t, 2); }

void CCnurb::GetDerivatives(double t, int span, std::array<CVektor, 2>& out) const
{
    if (!IsConsistent()) {
        out = {CVektor(), CVektor()};
        return;
    }
    CVertex r[3];
    RationalDerivatives(t, span, 2, r);
    out = {r[1], r[2]};
}

void CCnurb::GetDerivatives(double t, std::array<CVektor, 2>& out) const
{
    GetDerivatives(t, IsConsistent() ? knots.FindSpan(t) : 0, out);
}

// --- knot insertion, clamping and parts -------------------------------------------------

int CCnurb::InsertKnots(const std::vector<double>& values, int m)
{
    if (!IsConsistent())
        return 0;
    // Beyond the order a knot would cut the curve apart.
    m = std::min(m, order);
    std::vector<double> U = knots.GetValues();
    std::vector<CHomogeneousPoint> P = HomogeneousPoints();
    const int p = order - 1;
    const double lo = U[std::size_t(p)];
    const double hi = U[std::size_t(pointCount)];
    int total = 0;
    for (double v : values) {
        if (!(v >= lo && v <= hi))
            continue;
        v = SnapToKnot(U, v);
        for (int r = m - MultiplicityIn(U, v); r > 0; --r) {
            InsertKnotOnce(U, P, p, v);
            ++total;
        }
    }
    if (total > 0)
        SetFromHomogeneous(P, U, rational);
    return total;
}

void CCnurb::SplitAt(double t, int multiplicity)
{
    if (!IsConsistent() || multiplicity >= order)
        return;
    InsertKnots({t}, multiplicity);
}

void CCnurb::CropToKnots(double lo, double hi)
{
    const int c = knots.LastIndexOfKnot(lo);
    const int s = knots.FirstIndexOfKnot(hi) - c;
    if (s == segmentCount || s < 1)
        return;
    DeleteWireframe();
    segmentCount = s;
    pointCount = s + order - 1;
    controlPoints.Crop(std::uint32_t(c), 0, std::uint32_t(pointCount), 1);
    if (rational)
        weights.Crop(std::uint32_t(c), 0, std::uint32_t(pointCount), 1);
    knots.CutToRange(lo, hi);
    RebuildSegmentTable();
}

void CCnurb::ClampEnds()
{
    if (!IsConsistent())
        return;
    const double lo = GetStartParam();
    const double hi = GetEndParam();
    if (InsertKnots({lo, hi}, order) > 0)
        CropToKnots(lo, hi);
}

bool CCnurb::HasClampedEnds() const
{
    if (!IsConsistent())
        return false;
    return knots.Multiplicity(GetStartParam()) >= order && knots.Multiplicity(GetEndParam()) >= order;
}

void CCnurb::GetPart(double a, double b)
{
    if (!IsConsistent())
        return;
    // A part can only be cut inside the range the knots describe.
    const double start = GetStartParam(), end = GetEndParam();
    const double ca = std::clamp(a, start, end);
    const double cb = std::clamp(b, start, end);
    if (ca == cb || a == b) {
        // The curve keeps its entity attributes; only the geometry shrinks
        // to the point.
        const CVertex p = PointAt(ca);
        const std::unique_ptr<CCnurb> line(FromTwoPoints(p, p));
        DeleteWireframe();
        order = 2;
        rational = false;
        weights = CMatrix2D<double>();
        pointCount = 2;
        segmentCount = 1;
        controlPoints = line->controlPoints;
        knots = line->knots;
        RebuildSegmentTable();
        return;
    }
    const double lo = std::min(ca, cb), hi = std::max(ca, cb);
    if (std::fabs(start - lo) >= 1e-6 || std::fabs(end - hi) >= 1e-6) {
        // Values that already have full multiplicity insert nothing but
        // still bound the part, so the crop runs in any case.
        InsertKnots({lo, hi}, order);
        CropToKnots(lo, hi);
    }
    if (a > b)
        Reverse();
}

void CCnurb::Reverse()
{
    DeleteWireframe();
    controlPoints.Reverse(0);
    RebuildSegmentTable();
    if (!weights.IsEmpty())
        weights.Reverse(0);
    knots.Reverse();
}

// --- order elevation -----------------------------------------------------------------------

void CCnurb::ElevateOrder(int newOrder)
{
    if (!IsConsistent() || newOrder <= order || newOrder > kMaxOrder)
        return;
    const int p = order - 1;
    {
        // The elevation walks the Bezier pieces from a clamped start to a
        // clamped end.
        const std::vector<double> U = knots.GetValues();
        if (U[std::size_t(p)] - U[0] > kKnotTol || U.back() - U[std::size_t(pointCount)] > kKnotTol)
            ClampEnds();
    }
    std::vector<double> U = knots.GetValues();
    const std::vector<CHomogeneousPoint> Pw = HomogeneousPoints();
    const int n = pointCount - 1;
    const int m = n + p + 1;
    if (U[std::size_t(p)] - U[0] > kKnotTol || U[std::size_t(m)] - U[std::size_t(n + 1)] > kKnotTol)
        return;
    // An inner knot of full multiplicity splits the curve in two; the
    // elevation below does not handle that form.
    for (std::size_t i = std::size_t(p) + 1; i <= std::size_t(n);) {
        const int run = RunLength(U, i);
        if (run > p)
            return;
        i += std::size_t(run);
    }

    const int t = newOrder - order;
    const int ph = p + t;
    const int ph2 = ph / 2;
    double bezalfs[kMaxOrder][kMaxOrder] = {};
    bezalfs[0][0] = 1.0;
    bezalfs[ph][p] = 1.0;
    for (int i = 1; i <= ph2; ++i) {
        const double inv = 1.0 / Binomial(ph, i);
        const int mpi = std::min(p, i);
        for (int j = std::max(0, i - t); j <= mpi; ++j)
            bezalfs[i][j] = inv * Binomial(p, j) * Binomial(t, i - j);
    }
    for (int i = ph2 + 1; i <= ph - 1; ++i) {
        const int mpi = std::min(p, i);
        for (int j = std::max(0, i - t); j <= mpi; ++j)
            bezalfs[i][j] = bezalfs[ph - i][p - j];
    }

    std::vector<CHomogeneousPoint> Qw(std::size_t(n + 1) + std::size_t(t) * std::size_t(m + 1));
    std::vector<double> Uh(std::size_t(m + 1) + std::size_t(t) * std::size_t(m + 1) + std::size_t(ph + 1));
    CHomogeneousPoint bpts[kMaxOrder], ebpts[kMaxOrder], nextbpts[kMaxOrder];
    double alfs[kMaxOrder] = {};

    int mh = ph, kind = ph + 1, r = -1, a = p, b = p + 1, cind = 1;
    double ua = U[0];
    Qw[0] = Pw[0];
    for (int i = 0; i <= ph; ++i)
        Uh[std::size_t(i)] = ua;
    for (int i = 0; i <= p; ++i)
        bpts[i] = Pw[std::size_t(i)];
    while (b < m) {
        const int i0 = b;
        while (b < m && U[std::size_t(b + 1)] - U[std::size_t(b)] <= kKnotTol)
            ++b;
        const int mul = b - i0 + 1;
        mh += mul + t;
        const double ub = U[std::size_t(b)];
        const int oldr = r;
        r = p - mul;
        const int lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
        const int rbz = r > 0 ? ph - (r + 1) / 2 : ph;
        if (r > 0) {
            // Insert ub r times to cut off the current Bezier piece.
            const double numer = ub - ua;
            for (int q = p; q > mul; --q)
                alfs[q - mul - 1] = numer / (U[std::size_t(a + q)] - ua);
            for (int j = 1; j <= r; ++j) {
                const int save = r - j, s = mul + j;
                for (int q = p; q >= s; --q)
                    bpts[q] = alfs[q - s] * bpts[q] + (1.0 - alfs[q - s]) * bpts[q - 1];
                nextbpts[save] = bpts[p];
            }
        }
        for (int q = lbz; q <= ph; ++q) {
            ebpts[q] = CHomogeneousPoint();
            const int mpi = std::min(p, q);
            for (int j = std::max(0, q - t); j <= mpi; ++j)
                ebpts[q] += bezalfs[q][j] * bpts[j];
        }
        if (oldr > 1) {
            // Remove the knot ua oldr times again.
            int first = kind - 2, last = kind;
            const double den = ub - ua;
            const double bet = (ub - Uh[std::size_t(kind - 1)]) / den;
            for (int tr = 1; tr < oldr; ++tr) {
                int ii = first, jj = last, kj = jj - kind + 1;
                while (jj - ii > tr) {
                    if (ii < cind) {
                        const double alf = (ub - Uh[std::size_t(ii)]) / (ua - Uh[std::size_t(ii)]);
                        Qw[std::size_t(ii)] = alf * Qw[std::size_t(ii)] + (1.0 - alf) * Qw[std::size_t(ii - 1)];
                    }
                    if (jj >= lbz) {
                        if (jj - tr <= kind - ph + oldr) {
                            const double gam = (ub - Uh[std::size_t(jj - tr)]) / den;
                            ebpts[kj] = gam * ebpts[kj] + (1.0 - gam) * ebpts[kj + 1];
                        } else {
                            ebpts[kj] = bet * ebpts[kj] + (1.0 - bet) * ebpts[kj + 1];
                        }
                    }
                    ++ii;
                    --jj;
                    --kj;
                }
                --first;
                ++last;
            }
        }
        if (a != p)
            for (int q = 0; q < ph - oldr; ++q)
                Uh[std::size_t(kind++)] = ua;
        for (int j = lbz; j <= rbz; ++j)
            Qw[std::size_t(cind++)] = ebpts[j];
        if (b < m) {
            for (int j = 0; j < r; ++j)
                bpts[j] = nextbpts[j];
            for (int j = std::max(r, 0); j <= p; ++j)
                bpts[j] = Pw[std::size_t(b - p + j)];
            a = b;
            ++b;
            ua = ub;
        } else {
            for (int q = 0; q <= ph; ++q)
                Uh[std::size_t(kind + q)] = ub;
        }
    }
    const int nh = mh - ph - 1;
    Qw.resize(std::size_t(nh + 1));
    Uh.resize(std::size_t(nh + ph + 2));

    order = newOrder;
    SetFromHomogeneous(Qw, Uh, rational);
    knots.Tidy();
    knots.DetectUniform();
}

// --- appending ---------------------------------------------------------------------------

bool CCnurb::Append(const CCnurb& other)
{
    if (!IsConsistent() || !other.IsConsistent())
        return false;
    // The joint is built from the end knots and end control points, which
    // stand for the curve's ends only when the ends are clamped.
    if (!other.HasClampedEnds()) {
        CCnurb clamped(other);
        clamped.ClampEnds();
        return clamped.HasClampedEnds() && Append(clamped);
    }
    const int a = order, b = other.order;
    const bool rA = IsWeighted(), rB = other.IsWeighted();
    if (b < a || (rA && !rB)) {
        CCnurb C(other);
        if (b < a)
            C.ElevateOrder(a);
        if (rA && !rB && !C.rational)
            C.AddUnitWeights();
        // A copy the elevation refused cannot be appended; and only a copy
        // that now needs none of these steps may go round again.
        if (C.order < a || !C.IsConsistent())
            return false;
        return Append(C);
    }
    if (a < b) {
        // Raised on a copy, so that a refusal leaves this curve as it was.
        CCnurb raised(*this);
        raised.ElevateOrder(b);
        if (raised.order != b)
            return false;
        DeleteWireframe();
        order = raised.order;
        SetFromHomogeneous(raised.HomogeneousPoints(), raised.knots.GetValues(), raised.rational);
    }
    if (!rA && rB && !rational)
        AddUnitWeights();
    if (!HasClampedEnds())
        ClampEnds();

    const int k = order;
    const CVertex E = GetEndPoint();
    const CVertex S = other.GetStartPoint();
    const bool joint = Distance(E, S) < 1e-6;
    const int nA = pointCount, nB = other.pointCount;
    const int bridge = joint ? 0 : k - 2;
    const int n = joint ? nA + nB - 1 : nA + bridge + nB;
    const int firstB = joint ? nA - 1 : nA + bridge;

    CKnots joined = knots;
    joined.Join(other.knots, joint);
    if (joined.count != n + k)
        return false;

    std::vector<double> wB;
    if (rational) {
        wB = other.rational ? other.weights.elements : std::vector<double>(std::size_t(nB), 1.0);
        wB.resize(std::size_t(nB), 1.0);
        // A rational curve keeps its shape when all its weights scale by one
        // factor: scaling b's weights to meet a's last weight at the joint
        // leaves both parts exactly as they were.
        const double wa = weights.elements[std::size_t(nA - 1)];
        const double wb = wB.front();
        if (joint && wa > 0.0 && wb > 0.0 && wa != wb)
            for (double& w : wB)
                w *= wa / wb;
    }

    DeleteWireframe();
    controlPoints.Resize(std::uint32_t(n), 1);
    for (int i = 0; i < bridge; ++i)
        controlPoints.elements[std::size_t(nA + i)] = LerpPoint(E, S, double(i + 1) / double(k - 1));
    for (int i = 0; i < nB; ++i)
        controlPoints.elements[std::size_t(firstB + i)] = other.controlPoints.elements[std::size_t(i)];
    if (joint)
        controlPoints.elements[std::size_t(nA - 1)] = E;
    if (rational) {
        weights.ResizeFill(std::uint32_t(n), 1, 1.0);
        for (int i = 0; i < nB; ++i)
            weights.elements[std::size_t(firstB + i)] = wB[std::size_t(i)];
    }
    pointCount = n;
    segmentCount = n - k + 1;
    knots = std::move(joined);
    knots.DetectUniform();
    UpdateRationalFlag();
    RebuildSegmentTable();
    return true;
}

// --- Bezier form ----------------------------------------------------------------------------

CGeo* CCnurb::ToBezier(double tolerance) const
{
    if (!IsConsistent() || order < 2 || order - 1 > kMaxBezierOrder)
        return nullptr;
    const int p = order - 1;
    CCnurb C(*this);
    C.ClampEnds();
    std::vector<double> breaks;
    C.knots.GetBreakpoints(breaks);
    C.InsertKnots(breaks, p);

    auto chainOf = [p](const CCnurb& c) -> CCseg* {
        const CKnots bp = c.knots.BreakpointKnots();
        const int pieces = (c.pointCount - 1) / p;
        // An inner knot of full multiplicity (a break in the curve) leaves
        // points that no chain of shared joints can hold.
        if ((c.pointCount - 1) % p != 0 || pieces != bp.spans)
            return nullptr;
        return CCseg::FromControlGridAndKnots(c.controlPoints, pieces, p, bp);
    };
    std::unique_ptr<CCseg> chain(chainOf(C));
    if (!chain)
        return nullptr;
    if (rational) {
        // The chain drops the weights, so between its joints it strays from
        // the rational curve. Both ways count: curve points must lie near the
        // chain and chain points near the curve (a chain may bulge where the
        // curve does not). Spans that stray are halved; the passes and the
        // span count are bounded so that a tolerance below what the numbers
        // can hold costs a bounded time, not minutes.
        constexpr int kSamplesPerSpan = 16;
        constexpr int kMaxPasses = 12;
        constexpr int kMaxSpans = 2048;
        if (!(tolerance > 0.0) || !std::isfinite(tolerance))
            tolerance = kDefaultBezierTolerance;
        // Looked at in samples, so a margin keeps the peaks between them in.
        const double limit = 0.9 * tolerance;
        auto strays = [&](const CCseg& ch, double a, double b) {
            for (int i = 1; i < kSamplesPerSpan; ++i) {
                const double t = a + (b - a) * (double(i) / kSamplesPerSpan);
                const CVertex P = C.RationalPointAt(t);
                const CVertex Q = ch.PointAt(t);
                // Same parameter on both: an upper bound of both distances.
                if (Distance(P, Q) <= limit)
                    continue;
                if (Distance(P, ch.PointAt(ch.NearestParamFrom(t, P))) > limit)
                    return true;
                if (Distance(Q, C.RationalPointAt(C.NearestParamFrom(t, Q))) > limit)
                    return true;
            }
            return false;
        };
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            std::vector<double> refine;
            for (int j = 0; j < C.segmentCount && C.segmentCount + int(refine.size()) < kMaxSpans; ++j) {
                const double a = C.knots.GetBoundary(j), b = C.knots.GetBoundary(j + 1);
                if (b - a >= 1e-6 && strays(*chain, a, b))
                    refine.push_back(C.knots.SpanMid(j));
            }
            if (refine.empty() || C.InsertKnots(refine, p) == 0)
                break;
            std::unique_ptr<CCseg> next(chainOf(C));
            if (!next)
                break;
            chain = std::move(next);
        }
    }
    chain->Reduce();
    return chain.release();
}
