// Evaluation of NURBS surfaces: points, partial derivatives, normals, box and
// centroid, straight from the knot vectors and the net.
//
// Every routine finds the spans, takes the non-zero basis values of those
// spans and forms the tensor-product sum; rational surfaces are summed in
// homogeneous form and divided by the weight sum only when it is not
// vanishing (|W| > 1e-20). Scratch data lives on the stack (at most 16 basis
// values per direction), so evaluation allocates nothing and several threads
// may evaluate one surface at once.

#include "geometry/surfaces/CNurbsSurf.h"

#include "geometry/core/Bernstein.h"
#include "geometry/core/ConstructionPoints.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/surfaces/SurfaceMeshHooks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kM = CKnots::kMaxOrder;
constexpr double kTinyWeight = 1e-20;

// Read-only view of the net with the weights of a rational surface.
struct NetView {
    const CVertex* P = nullptr;
    const double* w = nullptr;  // null: every weight is 1
    std::size_t columns = 0;

    const CVertex& At(int i, int j) const { return P[std::size_t(j) * columns + std::size_t(i)]; }
    double W(int i, int j) const { return w ? w[std::size_t(j) * columns + std::size_t(i)] : 1.0; }
};

NetView MakeView(const CMatrix2D<CVertex>& net, const CMatrix2D<double>& weights, bool rational)
{
    NetView view;
    view.P = net.elements.data();
    view.columns = net.GetColumns();
    if (rational && !weights.IsEmpty()) view.w = weights.elements.data();
    return view;
}

// Grid cells per direction for the inner points of a trimmed region's box.
constexpr int kTrimmedBoxGrid = 16;

// Even-odd test of a parameter point over all loops (outer loop and holes).
bool InsideEvenOdd(const CVertex& p, const CVertexMatrix& loops)
{
    bool inside = false;
    for (const CVertexArray& loop : loops.Rows()) {
        const int n = loop.GetSize();
        for (int i = 0, j = n - 1; n >= 2 && i < n; j = i++) {
            const CVertex& a = loop[i];
            const CVertex& b = loop[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
    }
    return inside;
}

int ClampSpan(const CKnots& k, int s) { return std::clamp(s, 0, std::max(k.spans - 1, 0)); }

CVektor Divided(const CVertex& a, double w) { return std::fabs(w) > kTinyWeight ? CVektor(a * (1.0 / w)) : CVektor(a); }

// The low orders get loops of fixed length (a cubic in one direction and a
// line or a cubic in the other is what the CAD parts mostly hold); order 0
// stands for one known only at run time. The operations and their order are
// those of CKnots::EvalBasis and EvalBasisDerivs and of the sums below, so
// every order gives the same numbers, bit for bit.
template <typename F>
decltype(auto) WithSmallOrders(int orderU, int orderV, F&& f)
{
    switch (orderU * 16 + orderV) {
    case 2 * 16 + 2: return f.template operator()<2, 2>();
    case 2 * 16 + 3: return f.template operator()<2, 3>();
    case 2 * 16 + 4: return f.template operator()<2, 4>();
    case 3 * 16 + 2: return f.template operator()<3, 2>();
    case 3 * 16 + 3: return f.template operator()<3, 3>();
    case 3 * 16 + 4: return f.template operator()<3, 4>();
    case 4 * 16 + 2: return f.template operator()<4, 2>();
    case 4 * 16 + 3: return f.template operator()<4, 3>();
    case 4 * 16 + 4: return f.template operator()<4, 4>();
    default: return f.template operator()<0, 0>();
    }
}

// CKnots::FindSpan for knots that passed CanEvaluate: at least one span and,
// in explicit form, every knot stored, so the boundaries are read straight
// from the values (FindSpan goes through the clamped and checked GetKnot, and
// was a fifth of a point's cost).
int NurbsSpanOf(const CKnots& knots, double t)
{
    const int spans = knots.spans;
    if (knots.uniform) {
        if (!(t >= 1.0)) return 0;
        if (t >= spans - 1) return std::max(spans - 1, 0);
        return static_cast<int>(t);
    }
    const double* B = knots.values.data() + (knots.order - 1);
    int lo = 0, hi = spans;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (t >= B[mid])
            lo = mid;
        else
            hi = mid;
    }
    // The nearest non-empty span, below first.
    if (B[lo + 1] > B[lo]) return lo;
    for (int j = lo - 1; j >= 0; --j)
        if (B[j + 1] > B[j]) return j;
    for (int j = lo + 1; j < spans; ++j)
        if (B[j + 1] > B[j]) return j;
    return lo;
}

// The knots s + 1 - p .. s + p that the basis of degree p in span i (s =
// i + p) reads, for knots that passed CanEvaluate: they all lie inside the
// vector, where GetKnot's clamps change nothing, so an explicit vector is
// read in place and only the uniform form is written out into window.
const double* NurbsKnotWindow(const CKnots& knots, int s, int p, double* window)
{
    if (!knots.uniform) return knots.values.data() + (s + 1 - p);
    for (int m = 0; m < 2 * p; ++m) window[m] = knots.GetKnot(s + 1 - p + m);
    return window;
}

// CKnots::EvalBasis for an order of at most kM.
template <int Order>
void NurbsBasisValues(const CKnots& knots, double t, int i, double* N)
{
    const int k = Order ? Order : knots.order;
    double window[2 * kM];
    CKnots::BasisOverKnots<Order>(t, NurbsKnotWindow(knots, i + k - 1, k - 1, window), k, N);
}

// The basis values and their first derivatives from one triangular table,
// for order 2 and up: EvalBasis and EvalBasisDerivs build the same table, and
// give the same numbers as long as no knot difference of it is zero or
// negative (EvalBasis takes 0 there, EvalBasisDerivs divides by it). False in
// that case, with N and D1 not to be used.
template <int Order>
bool NurbsBasisWithSlopes(const CKnots& knots, double t, int i, double* N, double* D1)
{
    const int p = (Order ? Order : knots.order) - 1;
    const int s = i + p;
    double ndu[kM][kM];
    double left[kM];
    double right[kM];
    double window[2 * kM];
    const double* K = NurbsKnotWindow(knots, s, p, window);
    bool positive = true;
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - K[p - j];
        right[j] = K[p - 1 + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[r + 1] + left[j - r];
            positive = positive && den > 0.0;
            ndu[j][r] = den;
            const double temp = ndu[r][j - 1] / den;
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    if (!positive) return false;
    const double f = p;
    for (int r = 0; r <= p; ++r) {
        N[r] = ndu[r][p];
        double d = 0.0;
        if (r >= 1) d = (1.0 / ndu[p][r - 1]) * ndu[r - 1][p - 1];
        if (r <= p - 1) d += (-1.0 / ndu[p][r]) * ndu[r][p - 1];
        D1[r] = d * f;
    }
    return true;
}

// The tensor-product point sum of RationalSum (Weighted) or PolynomialSum
// from the net's corner of the spans (row stride columns), before the
// division by the weight sum.
template <bool Weighted, int OrderU, int OrderV>
CVertex NurbsPointSum(const CVertex* P, const double* w, std::size_t columns, int orderU, int orderV,
                      const double* Nu, const double* Nv, double& W)
{
    const int ou = OrderU ? OrderU : orderU, ov = OrderV ? OrderV : orderV;
    CVertex A;
    W = 0.0;
    for (int j = 0; j < ov; ++j) {
        CVertex R;
        double Wj = 0.0;
        for (int i = 0; i < ou; ++i) {
            const std::size_t at = std::size_t(j) * columns + std::size_t(i);
            if (Weighted) {
                const double c = w[at] * Nu[i];
                R += c * P[at];
                Wj += c;
            } else {
                R += Nu[i] * P[at];
            }
        }
        A += Nv[j] * R;
        if (Weighted) W += Nv[j] * Wj;
    }
    return A;
}

// The homogeneous sums A, A' and (weighted) W, W' of one direction of
// differentiation, in the order HomogeneousDerivs forms them: net element
// (a, b) lies at P[a * strideA + b * strideB], a running along the
// differentiated direction (basis N, slopes D1), b along the other (Nb).
template <bool Weighted, int OrderA, int OrderB>
void NurbsFirstSums(const CVertex* P, const double* w, std::size_t strideA, std::size_t strideB, int orderA,
                    int orderB, const double* N, const double* D1, const double* Nb, CVektor A[2], double W[2])
{
    const int oa = OrderA ? OrderA : orderA, ob = OrderB ? OrderB : orderB;
    for (int b = 0; b < ob; ++b) {
        CVertex R0, R1;
        double W0 = 0.0, W1 = 0.0;
        for (int a = 0; a < oa; ++a) {
            const std::size_t at = std::size_t(a) * strideA + std::size_t(b) * strideB;
            const double c0 = Weighted ? w[at] * N[a] : N[a];
            const double c1 = Weighted ? w[at] * D1[a] : D1[a];
            R0 += c0 * P[at];
            R1 += c1 * P[at];
            if (Weighted) {
                W0 += c0;
                W1 += c1;
            }
        }
        A[0] += Nb[b] * R0;
        A[1] += Nb[b] * R1;
        if (Weighted) {
            W[0] += Nb[b] * W0;
            W[1] += Nb[b] * W1;
        }
    }
}

// S' by the quotient rule from A, A', W, W' as FirstAndSecond has it
// (Binomial(1, 1) is 1).
CVektor NurbsQuotientSlope(const CVektor A[2], const double W[2])
{
    const CVektor S0 = Divided(A[0], W[0]);
    return Divided(A[1] - W[1] * S0, W[0]);
}


}  // namespace

bool CNurbsSurf::CanEvaluate() const
{
    if (orderU < 1 || orderU > kMaxOrder || orderV < 1 || orderV > kMaxOrder) return false;
    if (!KnotsFitOrder(knotsU, orderU) || !KnotsFitOrder(knotsV, orderV)) return false;
    const std::int64_t C = controlPoints.GetColumns(), R = controlPoints.GetRows();
    if (std::int64_t(knotsU.spans) + orderU - 1 > C || std::int64_t(knotsV.spans) + orderV - 1 > R) return false;
    if (rational && !weights.IsEmpty() && (weights.GetColumns() != C || weights.GetRows() != R)) return false;
    return true;
}

// --- points --------------------------------------------------------------------

CVertex CNurbsSurf::PointAt(double u, double v) const
{
    return rational ? PointAtRational(u, v) : PointAtPolynomial(u, v);
}

namespace {

// The point of a polynomial surface from the spans and basis values of its
// parameters: the tensor-product sum, rows of the net first.
CVertex PolynomialSum(const NetView& net, int orderU, int orderV, int su, int sv, const double* Nu, const double* Nv)
{
    CVertex S;
    for (int j = 0; j < orderV; ++j) {
        CVertex R;
        for (int i = 0; i < orderU; ++i) R += Nu[i] * net.At(su + i, sv + j);
        S += Nv[j] * R;
    }
    return S;
}

// The same for a rational surface, summed in homogeneous form.
CVertex RationalSum(const NetView& net, int orderU, int orderV, int su, int sv, const double* Nu, const double* Nv)
{
    CVertex A;
    double W = 0.0;
    for (int j = 0; j < orderV; ++j) {
        CVertex R;
        double Wj = 0.0;
        for (int i = 0; i < orderU; ++i) {
            const double c = net.W(su + i, sv + j) * Nu[i];
            R += c * net.At(su + i, sv + j);
            Wj += c;
        }
        A += Nv[j] * R;
        W += Nv[j] * Wj;
    }
    return Divided(A, W);
}

// The span and the non-zero basis values of one parameter.
struct SBasisAt {
    int span = 0;
    double N[kM] = {};
};

std::vector<SBasisAt> BasisAt(const CKnots& knots, const std::vector<double>& ts)
{
    std::vector<SBasisAt> out(ts.size());
    for (std::size_t k = 0; k < ts.size(); ++k) {
        out[k].span = knots.FindSpan(ts[k]);
        knots.EvalBasis(ts[k], out[k].span, out[k].N);
    }
    return out;
}

}  // namespace

CVertex CNurbsSurf::PointAtPolynomial(double u, double v) const
{
    if (!CanEvaluate()) return kOrigin;
    return PolynomialPointOf(u, v);
}

CVertex CNurbsSurf::PolynomialPointOf(double u, double v) const
{
    const int su = NurbsSpanOf(knotsU, u), sv = NurbsSpanOf(knotsV, v);
    const std::size_t columns = controlPoints.GetColumns();
    const CVertex* P = controlPoints.elements.data() + std::size_t(sv) * columns + std::size_t(su);
    return WithSmallOrders(orderU, orderV, [&]<int OU, int OV>() {
        double Nu[kM], Nv[kM], W;
        NurbsBasisValues<OU>(knotsU, u, su, Nu);
        NurbsBasisValues<OV>(knotsV, v, sv, Nv);
        return NurbsPointSum<false, OU, OV>(P, nullptr, columns, orderU, orderV, Nu, Nv, W);
    });
}

CVertex CNurbsSurf::PointAtRational(double u, double v) const
{
    if (!CanEvaluate()) return kOrigin;
    return RationalPointOf(u, v);
}

CVertex CNurbsSurf::RationalPointOf(double u, double v) const
{
    const int su = NurbsSpanOf(knotsU, u), sv = NurbsSpanOf(knotsV, v);
    if (weights.IsEmpty()) {
        double Nu[kM], Nv[kM];
        knotsU.EvalBasis(u, su, Nu);
        knotsV.EvalBasis(v, sv, Nv);
        return RationalSum(MakeView(controlPoints, weights, true), orderU, orderV, su, sv, Nu, Nv);
    }
    const std::size_t columns = controlPoints.GetColumns();
    const std::size_t at = std::size_t(sv) * columns + std::size_t(su);
    const CVertex* P = controlPoints.elements.data() + at;
    const double* w = weights.elements.data() + at;
    return WithSmallOrders(orderU, orderV, [&]<int OU, int OV>() {
        double Nu[kM], Nv[kM], W;
        NurbsBasisValues<OU>(knotsU, u, su, Nu);
        NurbsBasisValues<OV>(knotsV, v, sv, Nv);
        const CVertex A = NurbsPointSum<true, OU, OV>(P, w, columns, orderU, orderV, Nu, Nv, W);
        return CVertex(Divided(A, W));
    });
}

void CNurbsSurf::PointsAtGrid(const std::vector<double>& us, const std::vector<double>& vs, CVertexArray& out) const
{
    std::vector<CVertex>& points = out.Points();
    points.clear();
    if (!CanEvaluate()) {
        points.assign(us.size() * vs.size(), kOrigin);
        return;
    }
    const std::vector<SBasisAt> bu = BasisAt(knotsU, us), bv = BasisAt(knotsV, vs);
    const NetView net = MakeView(controlPoints, weights, rational);
    points.reserve(us.size() * vs.size());
    for (const SBasisAt& a : bu)
        for (const SBasisAt& b : bv)
            points.push_back(rational ? RationalSum(net, orderU, orderV, a.span, b.span, a.N, b.N)
                                      : PolynomialSum(net, orderU, orderV, a.span, b.span, a.N, b.N));
}

CNurbsSurf::WeightedPoint CNurbsSurf::RowPointAt(int row, double u) const
{
    WeightedPoint out{kOrigin, 1.0};
    if (!CanEvaluate() || row < 0 || row >= GetNetRows()) return out;
    const int su = knotsU.FindSpan(u);
    double Nu[kM];
    knotsU.EvalBasis(u, su, Nu);
    const NetView net = MakeView(controlPoints, weights, rational);
    CVertex A;
    double W = 0.0;
    for (int i = 0; i < orderU; ++i) {
        const double c = net.W(su + i, row) * Nu[i];
        A += c * net.At(su + i, row);
        W += c;
    }
    if (!net.w) return {A, 1.0};
    return {Divided(A, W), W};
}

CNurbsSurf::WeightedPoint CNurbsSurf::ColumnPointAt(int column, double v) const
{
    WeightedPoint out{kOrigin, 1.0};
    if (!CanEvaluate() || column < 0 || column >= GetNetColumns()) return out;
    const int sv = knotsV.FindSpan(v);
    double Nv[kM];
    knotsV.EvalBasis(v, sv, Nv);
    const NetView net = MakeView(controlPoints, weights, rational);
    CVertex A;
    double W = 0.0;
    for (int j = 0; j < orderV; ++j) {
        const double c = net.W(column, sv + j) * Nv[j];
        A += c * net.At(column, sv + j);
        W += c;
    }
    if (!net.w) return {A, 1.0};
    return {Divided(A, W), W};
}

// --- homogeneous derivatives ----------------------------------------------------

void CNurbsSurf::HomogeneousDerivs(int direction, double u, double v, int su, int sv, int n,
                                   std::array<CVektor, 3>& A, std::array<double, 3>& W) const
{
    A.fill(kZeroVector);
    W.fill(0.0);
    if (!CanEvaluate()) return;
    su = ClampSpan(knotsU, su);
    sv = ClampSpan(knotsV, sv);
    // d: the direction of differentiation, o: the other one.
    const bool alongU = direction == 0;
    const CKnots& kd = alongU ? knotsU : knotsV;
    const CKnots& ko = alongU ? knotsV : knotsU;
    const int od = alongU ? orderU : orderV, oo = alongU ? orderV : orderU;
    const int sd = alongU ? su : sv, so = alongU ? sv : su;
    n = std::clamp(n, 0, std::min(od - 1, 2));
    double D[3 * kM], N[kM];
    kd.EvalBasisDerivs(alongU ? u : v, sd, n, D);
    ko.EvalBasis(alongU ? v : u, so, N);
    const NetView net = MakeView(controlPoints, weights, rational);
    for (int k = 0; k <= n; ++k) {
        for (int b = 0; b < oo; ++b) {
            CVertex R;
            double Wb = 0.0;
            for (int a = 0; a < od; ++a) {
                const int i = alongU ? su + a : su + b, j = alongU ? sv + b : sv + a;
                const double c = net.W(i, j) * D[k * kM + a];
                R += c * net.At(i, j);
                Wb += c;
            }
            A[k] += N[b] * R;
            if (net.w) W[k] += N[b] * Wb;
        }
    }
}

void CNurbsSurf::HomogeneousDerivsU(double u, double v, int su, int sv, int n, std::array<CVektor, 3>& A,
                                    std::array<double, 3>& W) const
{
    HomogeneousDerivs(0, u, v, su, sv, n, A, W);
}

void CNurbsSurf::HomogeneousDerivsV(double u, double v, int su, int sv, int n, std::array<CVektor, 3>& A,
                                    std::array<double, 3>& W) const
{
    HomogeneousDerivs(1, u, v, su, sv, n, A, W);
}

void CNurbsSurf::HomogeneousMixedDerivs(double u, double v, int su, int sv, std::array<std::array<CVektor, 3>, 3>& A,
                                        std::array<std::array<double, 3>, 3>& W, int maxTotalOrder) const
{
    for (auto& row : A) row.fill(kZeroVector);
    for (auto& row : W) row.fill(0.0);
    if (!CanEvaluate()) return;
    su = ClampSpan(knotsU, su);
    sv = ClampSpan(knotsV, sv);
    const int du = std::min(orderU - 1, 2), dv = std::min(orderV - 1, 2);
    double Du[3 * kM], Dv[3 * kM];
    knotsU.EvalBasisDerivs(u, su, du, Du);
    knotsV.EvalBasisDerivs(v, sv, dv, Dv);
    const NetView net = MakeView(controlPoints, weights, rational);
    for (int k = 0; k <= du; ++k) {
        for (int l = 0; l <= std::min(dv, maxTotalOrder - k); ++l) {
            CVertex a;
            double w = 0.0;
            for (int j = 0; j < orderV; ++j) {
                const double nv = Dv[l * kM + j];
                for (int i = 0; i < orderU; ++i) {
                    const double c = Du[k * kM + i] * nv * net.W(su + i, sv + j);
                    a += c * net.At(su + i, sv + j);
                    w += c;
                }
            }
            A[k][l] = a;
            if (net.w) W[k][l] = w;
        }
    }
}

// --- first and second derivatives ---------------------------------------------------

namespace {

// {S', S''} up to derivative d from the homogeneous derivatives; a rational
// surface goes through the quotient rule, a polynomial one takes A as it is.
void FirstAndSecond(const std::array<CVektor, 3>& A, const std::array<double, 3>& W, int d, bool isRational,
                    CVektor out[2])
{
    std::array<CVektor, 3> S{};
    for (int k = 0; k <= d; ++k) {
        if (!isRational) {
            S[k] = A[k];
            continue;
        }
        CVektor v = A[k];
        for (int j = 1; j <= k; ++j) v = v - Binomial(k, j) * W[j] * S[k - j];
        S[k] = Divided(v, W[0]);
    }
    out[0] = d >= 1 ? S[1] : kZeroVector;
    out[1] = d >= 2 ? S[2] : kZeroVector;
}

}  // namespace

void CNurbsSurf::Derivs2(int direction, double u, double v, int su, int sv, CVektor out[2]) const
{
    std::array<CVektor, 3> A;
    std::array<double, 3> W;
    const int d = std::clamp((direction == 0 ? orderU : orderV) - 1, 0, 2);
    HomogeneousDerivs(direction, u, v, su, sv, d, A, W);
    FirstAndSecond(A, W, CanEvaluate() ? d : 0, rational && !weights.IsEmpty(), out);
}

CVektor CNurbsSurf::Deriv1(int direction, double u, double v, int su, int sv) const
{
    // Derivative k of the basis, of the homogeneous sums and of the quotient
    // comes from those below k only, so stopping at 1 leaves it as Derivs2
    // has it (the Newton steps onto a plane ask for first derivatives only,
    // and the second ones were a third of their cost).
    std::array<CVektor, 3> A;
    std::array<double, 3> W;
    const int d = std::clamp((direction == 0 ? orderU : orderV) - 1, 0, 1);
    HomogeneousDerivs(direction, u, v, su, sv, d, A, W);
    CVektor out[2];
    FirstAndSecond(A, W, CanEvaluate() ? d : 0, rational && !weights.IsEmpty(), out);
    return out[0];
}

void CNurbsSurf::DerivsU2(double u, double v, int su, int sv, CVektor out[2]) const
{
    Derivs2(0, u, v, su, sv, out);
}

void CNurbsSurf::DerivsU2(double u, double v, CVektor out[2]) const
{
    DerivsU2(u, v, knotsU.FindSpan(u), knotsV.FindSpan(v), out);
}

void CNurbsSurf::DerivsV2(double u, double v, int su, int sv, CVektor out[2]) const
{
    Derivs2(1, u, v, su, sv, out);
}

void CNurbsSurf::DerivsV2(double u, double v, CVektor out[2]) const
{
    DerivsV2(u, v, knotsU.FindSpan(u), knotsV.FindSpan(v), out);
}

CVektor CNurbsSurf::DerivU(double u, double v) const
{
    return Deriv1(0, u, v, knotsU.FindSpan(u), knotsV.FindSpan(v));
}

CVektor CNurbsSurf::DerivV(double u, double v) const
{
    return Deriv1(1, u, v, knotsU.FindSpan(u), knotsV.FindSpan(v));
}

CVektor CNurbsSurf::DerivU(double u, double v, int su, int sv) const
{
    return Deriv1(0, u, v, su, sv);
}

CVektor CNurbsSurf::DerivV(double u, double v, int su, int sv) const
{
    return Deriv1(1, u, v, su, sv);
}

void CNurbsSurf::SecondDerivs(double u, double v, CVektor out[5]) const
{
    for (int i = 0; i < 5; ++i) out[i] = kZeroVector;
    if (!CanEvaluate()) return;
    const int su = knotsU.FindSpan(u), sv = knotsV.FindSpan(v);
    const int du = std::min(orderU - 1, 2), dv = std::min(orderV - 1, 2);
    CVektor S[3][3] = {};
    if (!rational || weights.IsEmpty()) {
        double Du[3 * kM], Dv[3 * kM];
        knotsU.EvalBasisDerivs(u, su, du, Du);
        knotsV.EvalBasisDerivs(v, sv, dv, Dv);
        const NetView net = MakeView(controlPoints, weights, false);
        for (int k = 0; k <= du; ++k) {
            CVertex T[kM];
            for (int j = 0; j < orderV; ++j)
                for (int i = 0; i < orderU; ++i) T[j] += Du[k * kM + i] * net.At(su + i, sv + j);
            for (int l = 0; l <= std::min(2 - k, dv); ++l) {
                CVertex s;
                for (int j = 0; j < orderV; ++j) s += Dv[l * kM + j] * T[j];
                S[k][l] = s;
            }
        }
    } else {
        std::array<std::array<CVektor, 3>, 3> A;
        std::array<std::array<double, 3>, 3> W;
        // Orders above 2 in all do not enter the quotient rule below; they
        // were a third of a projection step's sums.
        HomogeneousMixedDerivs(u, v, su, sv, A, W, 2);
        // The quotient rule runs up to total order 2 in v even where the
        // v degree is 1: the weights still bend the surface there.
        for (int k = 0; k <= du; ++k) {
            for (int l = 0; l <= 2 - k; ++l) {
                CVektor t = A[k][l];
                for (int j = 1; j <= l; ++j) t = t - Binomial(l, j) * W[0][j] * S[k][l - j];
                for (int i = 1; i <= k; ++i) {
                    CVektor s = W[i][0] * S[k - i][l];
                    for (int j = 1; j <= l; ++j) s = s + Binomial(l, j) * W[i][j] * S[k - i][l - j];
                    t = t - Binomial(k, i) * s;
                }
                S[k][l] = Divided(t, W[0][0]);
            }
        }
    }
    out[0] = S[1][0];
    out[1] = S[2][0];
    out[2] = S[0][1];
    out[3] = S[0][2];
    out[4] = S[1][1];
}

bool CNurbsSurf::FirstDerivsFast(double u, double v, CVektor& Su, CVektor& Sv) const
{
    if (orderU < 2 || orderV < 2 || !CanEvaluate()) return false;
    return FirstDerivSums(u, v, nullptr, Su, Sv);
}

CVertex CNurbsSurf::PointAtEvaluable(double u, double v) const
{
    return rational ? RationalPointOf(u, v) : PolynomialPointOf(u, v);
}

bool CNurbsSurf::PointAndFirstDerivsEvaluable(double u, double v, CVertex& S, CVektor& Su, CVektor& Sv) const
{
    // A rational surface without weights has PointAt divide by the sum of
    // the basis values, which the polynomial sums here leave out.
    if (orderU < 2 || orderV < 2 || (rational && weights.IsEmpty())) return false;
    return FirstDerivSums(u, v, &S, Su, Sv);
}

bool CNurbsSurf::FirstDerivSums(double u, double v, CVertex* S, CVektor& Su, CVektor& Sv) const
{
    const bool weighted = rational && !weights.IsEmpty();
    const int su = NurbsSpanOf(knotsU, u), sv = NurbsSpanOf(knotsV, v);
    const std::size_t columns = controlPoints.GetColumns();
    const std::size_t at = std::size_t(sv) * columns + std::size_t(su);
    const CVertex* P = controlPoints.elements.data() + at;
    const double* w = weighted ? weights.elements.data() + at : nullptr;
    return WithSmallOrders(orderU, orderV, [&]<int OU, int OV>() {
        double Nu[kM], Du[kM], Nv[kM], Dv[kM];
        if (!NurbsBasisWithSlopes<OU>(knotsU, u, su, Nu, Du) || !NurbsBasisWithSlopes<OV>(knotsV, v, sv, Nv, Dv))
            return false;
        CVektor Au[2], Av[2];
        double Wu[2] = {0.0, 0.0}, Wv[2] = {0.0, 0.0};
        if (weighted) {
            NurbsFirstSums<true, OU, OV>(P, w, 1, columns, orderU, orderV, Nu, Du, Nv, Au, Wu);
            NurbsFirstSums<true, OV, OU>(P, w, columns, 1, orderV, orderU, Nv, Dv, Nu, Av, Wv);
            Su = NurbsQuotientSlope(Au, Wu);
            Sv = NurbsQuotientSlope(Av, Wv);
            // The u sums run over the net in the order of the point's sum.
            if (S) *S = CVertex(Divided(Au[0], Wu[0]));
        } else {
            NurbsFirstSums<false, OU, OV>(P, w, 1, columns, orderU, orderV, Nu, Du, Nv, Au, Wu);
            NurbsFirstSums<false, OV, OU>(P, w, columns, 1, orderV, orderU, Nv, Dv, Nu, Av, Wv);
            Su = Au[1];
            Sv = Av[1];
            if (S) *S = CVertex(Au[0]);
        }
        return true;
    });
}

void CNurbsSurf::FirstDerivsAndNormal(double u, double v, CVektor out[3]) const
{
    CVektor Su, Sv;
    if (!FirstDerivsFast(u, v, Su, Sv)) {
        // Both derivatives from one search of the spans (DerivU and DerivV
        // searched both each).
        const int su = knotsU.FindSpan(u), sv = knotsV.FindSpan(v);
        Su = Deriv1(0, u, v, su, sv);
        Sv = Deriv1(1, u, v, su, sv);
    }
    CVektor N = Cross(Su, Sv);
    if (N.Length() < 1e-10 && CanEvaluate()) {
        // A pole or a collapsed edge: step 10 % towards the middle of the spans.
        const double mu = knotsU.SpanMid(knotsU.FindSpan(u));
        const double mv = knotsV.SpanMid(knotsV.FindSpan(v));
        u = mu + 0.9 * (u - mu);
        v = mv + 0.9 * (v - mv);
        Su = DerivU(u, v);
        Sv = DerivV(u, v);
        N = Cross(Su, Sv);
    }
    N.Normalize();
    out[0] = Su;
    out[1] = Sv;
    out[2] = N;
}

// --- box, hit test, centroid -------------------------------------------------------

bool CNurbsSurf::GrowByTrimmedRegion(BoundingBox& box) const
{
    if (!trimLoops) return false;
    bool grown = false;
    for (const CVertexArray& loop : trimLoops->Rows())
        for (const CVertex& uv : loop) {
            box.Grow(PointAt(uv.x, uv.y));
            grown = true;
        }
    if (!grown) return false;
    // Inner points on a grid over the loops' range, for a face that bulges
    // between its borders.
    const BoundingRect r = GetTrimmedParamRange();
    for (int j = 1; j < kTrimmedBoxGrid; ++j)
        for (int i = 1; i < kTrimmedBoxGrid; ++i) {
            const CVertex uv(r.xmin + (r.xmax - r.xmin) * i / kTrimmedBoxGrid,
                             r.ymin + (r.ymax - r.ymin) * j / kTrimmedBoxGrid, 0.0);
            if (InsideEvenOdd(uv, *trimLoops)) box.Grow(PointAt(uv.x, uv.y));
        }
    return true;
}

BoundingBox CNurbsSurf::GetBoundingBox() const
{
    BoundingBox box = CSurface::GetBoundingBox();
    if (box.xmin < box.xmax && box.ymin < box.ymax && box.zmin < box.zmax) return box;
    // Empty or flat: widen by surface points, which a flat mesh box may not
    // cover. A face cut out of a larger surface takes points of its own
    // region only: the knot grid reaches to the knots beyond its loops, as
    // far as the whole untrimmed surface.
    if (ClassifyTrimLoops() == TRIM_TRIMMED && GrowByTrimmedRegion(box)) return box;
    for (const CVertex& uv : KnotGridInRange(GetTrimmedKnotRange()).elements) box.Grow(PointAt(uv.x, uv.y));
    return box;
}

bool CNurbsSurf::IsHitByChord(const CGeo* curve) const
{
    return curve && IntersectsChord(GetBoundingBox(), curve);
}

CVertex CNurbsSurf::GetCentroid() const
{
    if (const CTrirep* mesh = GetTrirep(); mesh && SurfaceMeshHooks().trirepCentroid)
        return SurfaceMeshHooks().trirepCentroid(*mesh);
    const auto& P = controlPoints.elements;
    if (P.empty()) return kOrigin;
    CVertex sum;
    for (const CVertex& p : P) sum += p;
    return sum * (1.0 / static_cast<double>(P.size()));
}
