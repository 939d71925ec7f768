// Evaluation of one patch at local parameters: points, control-line points,
// derivatives, normals and the projection of a point. Everything here is
// const and keeps its scratch values local (fixed arrays and difference nets
// on the stack), so parallel loops share patches freely.
#include "geometry/surfaces/CPatch.h"

#include "geometry/core/Bernstein.h"
#include "geometry/curves/BezierSegment.h"
#include "geometry/core/SmallNumerics.h"
#include "geometry/surfaces/PatchMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Scratch sizes: more than the 16 points per direction the tables allow.
constexpr int kValues = 18;
constexpr int kPoints = 17;

// Degrees m, n of a patch that can be evaluated, or false.
bool Degrees(const CMatrix2D<CVertex>& net, int& m, int& n)
{
    const std::uint32_t C = net.GetColumns(), R = net.GetRows();
    if (C == 0 || R == 0 || C > std::uint32_t(kMaxBezierOrder) + 1 || R > std::uint32_t(kMaxBezierOrder) + 1)
        return false;
    m = int(C) - 1;
    n = int(R) - 1;
    return true;
}

// Bernstein values of degree d at x; all zero for d < 0 (an empty sum).
void Values(double x, int d, double* b)
{
    std::fill(b, b + kValues, 0.0);
    if (d >= 0) BernsteinValues(x, d, b);
}

// A difference net of at most 16 x 16 points kept on the stack: the
// derivatives are asked thousands of times per section plane, and a heap
// net per call cost as much as the sums themselves. The differences and
// sums run in the same order as CMatrix2D's, so the values are the same.
// Its cells are plain triples (a net of vertices would clear 7 kB per call).
struct SXyz {
    double x, y, z;
};
struct SSmallNet {
    SXyz p[kPoints * kPoints];
    std::uint32_t columns = 0, rows = 0;

    bool IsEmpty() const { return columns == 0 || rows == 0; }
};

SXyz Difference(const CVertex& a, const CVertex& b)
{
    const CVertex d = ControlPointDifference(a, b);
    return {d.x, d.y, d.z};
}

SXyz Difference(const SXyz& a, const SXyz& b) { return {b.x - a.x, b.y - a.y, b.z - a.z}; }

// The same for cells of another plain triple (an evaluator's own nets).
template <class Cell>
SXyz Difference(const Cell& a, const Cell& b)
{
    return {b.x - a.x, b.y - a.y, b.z - a.z};
}

// Differences of neighbouring points along direction 0 (columns) or 1
// (rows) of the points (C x R, row by row), into cells of the size of the
// result, row by row.
template <class Point, class Out>
void DifferencesInto(const Point* points, std::uint32_t C, std::uint32_t R, int direction, Out* out)
{
    if (direction == 0) {
        const std::uint32_t columns = C == 0 ? 0 : C - 1;
        for (std::uint32_t r = 0; r < R; ++r)
            for (std::uint32_t c = 0; c + 1 < C; ++c) {
                const SXyz d = Difference(points[std::size_t(r) * C + c], points[std::size_t(r) * C + c + 1]);
                out[std::size_t(r) * columns + c] = {d.x, d.y, d.z};
            }
    } else {
        for (std::uint32_t r = 0; r + 1 < R; ++r)
            for (std::uint32_t c = 0; c < C; ++c) {
                const SXyz d = Difference(points[std::size_t(r) * C + c], points[std::size_t(r + 1) * C + c]);
                out[std::size_t(r) * C + c] = {d.x, d.y, d.z};
            }
    }
}

template <class Point>
void DifferencesOf(const Point* points, std::uint32_t C, std::uint32_t R, int direction, SSmallNet& out)
{
    out.columns = direction == 0 ? (C == 0 ? 0 : C - 1) : C;
    out.rows = direction == 0 ? R : (R == 0 ? 0 : R - 1);
    DifferencesInto(points, C, R, direction, out.p);
}

void DifferencesOf(const CMatrix2D<CVertex>& net, int direction, SSmallNet& out)
{
    DifferencesOf(net.elements.data(), net.GetColumns(), net.GetRows(), direction, out);
}

void DifferencesOf(const SSmallNet& net, int direction, SSmallNet& out)
{
    DifferencesOf(net.p, net.columns, net.rows, direction, out);
}

// Sum of the net with Bernstein weights of degrees du (along the columns)
// and dv (along the rows), scaled by f.
template <class Cell>
CVektor WeightedCells(const Cell* cells, std::uint32_t columns, std::uint32_t rows, double s, int du, double t,
                      int dv, double f)
{
    if (columns == 0 || rows == 0) return kZeroVector;
    double bu[kValues], bv[kValues];
    Values(s, du, bu);
    Values(t, dv, bv);
    return f * CVektor(TensorSumOfCells(cells, columns, rows, bu, bv));
}

CVektor WeightedSum(const SSmallNet& net, double s, int du, double t, int dv, double f)
{
    return WeightedCells(net.p, net.columns, net.rows, s, du, t, dv, f);
}

// The curve in u at t: a border row near the ends, else the rows blended.
void CurveInU(const CMatrix2D<CVertex>& net, int m, int n, double t, CVertex* q)
{
    if (t < 1e-6 || t > 0.999999) {
        const std::uint32_t j = t < 1e-6 ? 0 : std::uint32_t(n);
        for (int i = 0; i <= m; ++i) q[i] = net(i, j);
        return;
    }
    double bv[kValues];
    BernsteinValues(t, n, bv);
    for (int i = 0; i <= m; ++i) {
        CVertex p;
        for (int j = 0; j <= n; ++j) p += bv[j] * net(i, j);
        q[i] = p;
    }
}

// The curve in v at s, likewise.
void CurveInV(const CMatrix2D<CVertex>& net, int m, int n, double s, CVertex* r)
{
    if (s < 1e-6 || s > 0.999999) {
        const std::uint32_t i = s < 1e-6 ? 0 : std::uint32_t(m);
        for (int j = 0; j <= n; ++j) r[j] = net(i, j);
        return;
    }
    double bu[kValues];
    BernsteinValues(s, m, bu);
    for (int j = 0; j <= n; ++j) {
        CVertex p;
        for (int i = 0; i <= m; ++i) p += bu[i] * net(i, j);
        r[j] = p;
    }
}

} // namespace

CVertex CPatch::PointAt(double s, double t) const
{
    int m, n;
    if (!Degrees(net, m, n)) return kOrigin;
    double bu[kValues], bv[kValues];
    BernsteinValues(s, m, bu);
    BernsteinValues(t, n, bv);
    return net.TensorSum(bu, bv);
}

CVertex CPatch::RowPointAt(std::uint32_t j, double s) const
{
    int m, n;
    if (!Degrees(net, m, n)) return kOrigin;
    const CVertex* row = &Point(0, j);
    if (s < 1e-6) return row[0];
    if (s > 0.999999) return row[m];
    return BezierPoint(row, m, s);
}

CVertex CPatch::ColumnPointAt(std::uint32_t i, double t) const
{
    int m, n;
    if (!Degrees(net, m, n)) return kOrigin;
    if (t < 1e-6) return Point(i, 0);
    if (t > 0.999999) return Point(i, std::uint32_t(n));
    CVertex col[kPoints];
    for (int j = 0; j <= n; ++j) col[j] = Point(i, std::uint32_t(j));
    return BezierPoint(col, n, t);
}

CVektor CPatch::DerivU(double s, double t) const
{
    int m, n;
    if (!Degrees(net, m, n)) return kZeroVector;
    CVertex q[kPoints];
    CurveInU(net, m, n, t, q);
    return BezierDerivative(q, m, s);
}

CVektor CPatch::DerivV(double s, double t) const
{
    int m, n;
    if (!Degrees(net, m, n)) return kZeroVector;
    CVertex r[kPoints];
    CurveInV(net, m, n, s, r);
    return BezierDerivative(r, n, t);
}

CVektor CPatch::NormalAt(double s, double t) const
{
    CVektor N = Cross(DerivU(s, t), DerivV(s, t));
    if (N.Length() < 1e-20) {
        s += (0.5 - s) * 0.02;
        t += (0.5 - t) * 0.02;
        N = Cross(DerivU(s, t), DerivV(s, t));
        if (N.Length() < 1e-20) return N;
    }
    return Normalized(N);
}

SDerivs2 CPatch::DerivsU2(double s, double t) const
{
    int m, n;
    if (!Degrees(net, m, n)) return {};
    SSmallNet du, duu;
    DifferencesOf(net, 0, du);
    SDerivs2 d;
    d.d1 = WeightedSum(du, s, m - 1, t, n, m);
    if (m >= 2) {
        DifferencesOf(du, 0, duu);
        d.d2 = WeightedSum(duu, s, m - 2, t, n, double(m) * (m - 1));
    }
    return d;
}

SDerivs2 CPatch::DerivsV2(double s, double t) const
{
    int m, n;
    if (!Degrees(net, m, n)) return {};
    SSmallNet dv, dvv;
    DifferencesOf(net, 1, dv);
    SDerivs2 d;
    d.d1 = WeightedSum(dv, s, m, t, n - 1, n);
    if (n >= 2) {
        DifferencesOf(dv, 1, dvv);
        d.d2 = WeightedSum(dvv, s, m, t, n - 2, double(n) * (n - 1));
    }
    return d;
}

SSecondDerivs CPatch::SecondDerivs(double s, double t) const
{
    int m, n;
    if (!Degrees(net, m, n)) return {};
    const SDerivs2 u = DerivsU2(s, t), v = DerivsV2(s, t);
    SSecondDerivs d{u.d1, u.d2, v.d1, v.d2, kZeroVector};
    if (m >= 1 && n >= 1) {
        SSmallNet du, duv;
        DifferencesOf(net, 0, du);
        DifferencesOf(du, 1, duv);
        d.suv = WeightedSum(duv, s, m - 1, t, n - 1, double(m) * n);
    }
    return d;
}

SFirstDerivsNormal CPatch::FirstDerivsAndNormal(double s, double t) const
{
    return CPatchEvaluator(*this).FirstDerivsAndNormal(s, t);
}

// ---- CPatchEvaluator -------------------------------------------------------------

CPatchEvaluator::CPatchEvaluator(const CPatch& patch) : m_patch(patch)
{
    m_valid = Degrees(patch.net, m_m, m_n);
    if (!m_valid) return;
    const CVertex* points = patch.net.elements.data();
    DifferencesInto(points, patch.net.GetColumns(), patch.net.GetRows(), 0, m_du);
    DifferencesInto(points, patch.net.GetColumns(), patch.net.GetRows(), 1, m_dv);
}

CVertex CPatchEvaluator::PointAt(double s, double t) const
{
    if (!m_valid) return kOrigin;
    double bu[kValues], bv[kValues];
    BernsteinValues(s, m_m, bu);
    BernsteinValues(t, m_n, bv);
    return m_patch.net.TensorSum(bu, bv);
}

// The derivatives as CPatch::FirstDerivsAndNormal sums them (WeightedSum
// over its difference nets), from the Bernstein values of degrees m at s
// and n at t given; an empty difference net gives the zero vector.
SFirstDerivsNormal CPatchEvaluator::DerivsFrom(double s, double t, const double* bum, const double* bvn) const
{
    const int m = m_m, n = m_n;
    SFirstDerivsNormal d;
    d.su = kZeroVector;
    d.sv = kZeroVector;
    if (m > 0) {
        double bu[kValues];
        BernsteinValues(s, m - 1, bu);
        d.su = double(m) * CVektor(TensorSumOfCells(m_du, std::uint32_t(m), std::uint32_t(n + 1), bu, bvn));
    }
    if (n > 0) {
        double bv[kValues];
        BernsteinValues(t, n - 1, bv);
        d.sv = double(n) * CVektor(TensorSumOfCells(m_dv, std::uint32_t(m + 1), std::uint32_t(n), bum, bv));
    }
    d.normal = Cross(d.su, d.sv);
    if (d.normal.Length() < 1e-10) {
        const double s1 = 0.5 + 0.9 * (s - 0.5), t1 = 0.5 + 0.9 * (t - 0.5);
        d.su = m_patch.DerivU(s1, t1);
        d.sv = m_patch.DerivV(s1, t1);
        d.normal = Cross(d.su, d.sv);
    }
    const double len = d.normal.Length();
    if (len > 1e-20) d.normal = (1.0 / len) * d.normal;
    return d;
}

SFirstDerivsNormal CPatchEvaluator::FirstDerivsAndNormal(double s, double t) const
{
    if (!m_valid) return {};
    double bu[kValues], bv[kValues];
    BernsteinValues(s, m_m, bu);
    BernsteinValues(t, m_n, bv);
    return DerivsFrom(s, t, bu, bv);
}

SSecondDerivs CPatchEvaluator::SecondDerivs(double s, double t) const
{
    SSecondDerivs d = SecondDerivsAlong(s, t);
    const int m = m_m, n = m_n;
    if (m_valid && m >= 1 && n >= 1) {
        SSmallNet second;
        DifferencesOf(m_du, std::uint32_t(m), std::uint32_t(n + 1), 1, second);
        d.suv = WeightedSum(second, s, m - 1, t, n - 1, double(m) * n);
    }
    return d;
}

// The nets and sums of CPatch::SecondDerivs, the first differences taken
// from here in place.
SSecondDerivs CPatchEvaluator::SecondDerivsAlong(double s, double t) const
{
    if (!m_valid) return {};
    const int m = m_m, n = m_n;
    const std::uint32_t mu = std::uint32_t(m), nu = std::uint32_t(n);
    SSecondDerivs d{};
    d.su = WeightedCells(m_du, mu, nu + 1, s, m - 1, t, n, m);
    SSmallNet second;
    if (m >= 2) {
        DifferencesOf(m_du, mu, nu + 1, 0, second);
        d.suu = WeightedSum(second, s, m - 2, t, n, double(m) * (m - 1));
    }
    d.sv = WeightedCells(m_dv, mu + 1, nu, s, m, t, n - 1, n);
    if (n >= 2) {
        DifferencesOf(m_dv, mu + 1, nu, 1, second);
        d.svv = WeightedSum(second, s, m, t, n - 2, double(n) * (n - 1));
    }
    d.suv = kZeroVector;
    return d;
}

void CPatchEvaluator::PointAndFirstDerivs(double s, double t, CVertex& point, SFirstDerivsNormal& derivs) const
{
    if (!m_valid) {
        point = kOrigin;
        derivs = {};
        return;
    }
    double bu[kValues], bv[kValues];
    BernsteinValues(s, m_m, bu);
    BernsteinValues(t, m_n, bv);
    point = m_patch.net.TensorSum(bu, bv);
    derivs = DerivsFrom(s, t, bu, bv);
}

CVertex CPatch::ProjectPoint(const CVertex& target, double s0, double t0) const
{
    double s = s0, t = t0, e = 1.0;
    double s1 = s, t1 = t;
    for (int it = 0; it < 50; ++it) {
        const SFirstDerivsNormal d = FirstDerivsAndNormal(s, t);
        const CVektor r = target - PointAt(s, t);
        const CVertex step = DecomposeInBasis(d.su, d.sv, d.normal, r);
        s1 = std::max(std::min(s + e * step.x, 1.0), 0.0);
        t1 = std::max(std::min(t + e * step.y, 1.0), 0.0);
        e -= 0.019;
        if (std::fabs(s1 - s) < 1e-6 && std::fabs(t1 - t) < 1e-6) break;
        s = s1;
        t = t1;
    }
    return CVertex(s1, t1, 0.0);
}

void CPatch::InterpolateThroughRows(const double* params)
{
    const std::uint32_t C = net.GetColumns(), R = net.GetRows();
    if (R < 2 || R > std::uint32_t(kMaxBezierOrder) + 1) return;
    const std::uint32_t n = R - 1;
    std::vector<double> t(n + 1);
    for (std::uint32_t i = 0; i <= n; ++i) t[i] = params && i > 0 && i < n ? params[i] : double(i) / n;
    t[0] = 0.0;
    t[n] = 1.0;
    CMatrix2D<double> inv;
    if (!BernsteinCollocationMatrix(t).Invert(inv)) return;
    CMatrix2D<CVertex> result(net);
    std::vector<CVertex> q(n + 1);
    for (std::uint32_t c = 0; c < C; ++c) {
        q[0] = net(c, 0);
        q[n] = net(c, n);
        for (std::uint32_t j = 1; j < n; ++j) {
            CVertex p;
            for (std::uint32_t k = 0; k <= n; ++k) p += inv(k, j) * net(c, k);
            q[j] = p;
        }
        result.SetLine(c, 0, q, CVertex());
    }
    net.Swap(result);
}
