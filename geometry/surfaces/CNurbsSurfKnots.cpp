// Knot and net operations of NURBS surfaces: knot insertion, clamping to the
// knot domain, seam moves of closed directions, cutting to a parameter
// rectangle, border projection, transforms, reversal and exchange of u and v.
//
// Knot insertion runs on each control line (a row for u, a column for v) in
// homogeneous form, so rational surfaces keep their shape; all lines share
// one list of single-knot steps worked out once from the knot vector.

#include "geometry/surfaces/CNurbsSurf.h"

#include "geometry/core/CPlane.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexMatrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kKnotTol = CKnots::kTol;

struct Homogeneous {
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
};

// a p + (1 - a) q
Homogeneous Blend(double a, const Homogeneous& p, const Homogeneous& q)
{
    const double b = 1.0 - a;
    return {a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z, a * p.w + b * q.w};
}

// One insertion of a single knot t with U[k] <= t < U[k + 1] (Boehm): new
// point i blends old points i and i - 1 for k - p < i <= k with
// alpha[i - (k - p + 1)]; the points after k shift by one.
struct InsertStep {
    int k = 0;
    double alpha[CKnots::kMaxOrder] = {};
};

void ApplyStep(const InsertStep& s, int p, std::vector<Homogeneous>& line)
{
    const int n = static_cast<int>(line.size());
    line.emplace_back();
    for (int i = n; i >= s.k + 1; --i) line[i] = line[i - 1];
    for (int i = std::min(s.k, n); i >= s.k - p + 1; --i) {
        const double a = s.alpha[i - (s.k - p + 1)];
        // A zero factor must not read the slot behind the old line (the
        // insertion at the end of an unclamped domain).
        line[i] = a == 0.0 ? line[i - 1] : Blend(a, line[i], line[i - 1]);
    }
}

}  // namespace

bool CNurbsSurf::DirectionFits(int direction) const
{
    const int order = direction == 0 ? orderU : orderV;
    const CKnots& K = direction == 0 ? knotsU : knotsV;
    if (order < 1 || order > kMaxOrder || !KnotsFitOrder(K, order)) return false;
    const std::int64_t lines = direction == 0 ? controlPoints.GetColumns() : controlPoints.GetRows();
    if (std::int64_t(K.spans) + order - 1 != lines) return false;
    if (rational && !weights.IsEmpty() &&
        (weights.GetColumns() != controlPoints.GetColumns() || weights.GetRows() != controlPoints.GetRows()))
        return false;
    return (direction == 0 ? nu : nv) == K.spans;
}

int CNurbsSurf::InsertKnotsDir(int direction, const std::vector<double>& values, int m)
{
    if (!DirectionFits(direction)) return 0;
    CKnots& K = direction == 0 ? knotsU : knotsV;
    const int order = direction == 0 ? orderU : orderV;
    const int p = order - 1;
    m = std::min(m, order);
    const double a = K.GetBoundary(0), b = K.GetBoundary(K.spans);
    const int len = direction == 0 ? GetNetColumns() : GetNetRows();

    // Plan the single insertions on a copy of the knots.
    std::vector<double> U = K.GetValues();
    std::vector<InsertStep> steps;
    for (double t : values) {
        if (!(t >= a - kKnotTol && t <= b + kKnotTol)) continue;  // outside the domain (or NaN)
        // Snap to a knot it matches, so the blend factors there are exact zeros.
        const auto near = std::lower_bound(U.begin(), U.end(), t - kKnotTol);
        if (near != U.end() && std::fabs(*near - t) < kKnotTol) t = *near;
        t = std::clamp(t, a, b);
        const int mult = static_cast<int>(std::count(U.begin(), U.end(), t));
        for (int q = 0; q < m - mult; ++q) {
            const int k = static_cast<int>(std::upper_bound(U.begin(), U.end(), t) - U.begin()) - 1;
            if (k < p || k > len + static_cast<int>(steps.size())) break;
            InsertStep s;
            s.k = k;
            for (int i = k - p + 1; i <= k; ++i) {
                const double den = U[std::size_t(i + p)] - U[std::size_t(i)];
                s.alpha[i - (k - p + 1)] = den > 0.0 ? (t - U[std::size_t(i)]) / den : 0.0;
            }
            steps.push_back(s);
            U.insert(U.begin() + k + 1, t);
        }
    }
    if (steps.empty()) return 0;
    const int added = static_cast<int>(steps.size());

    // Run the steps on every control line in homogeneous form.
    const bool useW = rational && !weights.IsEmpty();
    const std::uint32_t C = controlPoints.GetColumns(), R = controlPoints.GetRows();
    const std::uint32_t NC = direction == 0 ? C + added : C, NR = direction == 0 ? R : R + added;
    CMatrix2D<CVertex> net(NC, NR);
    CMatrix2D<double> w;
    if (useW) w = CMatrix2D<double>(NC, NR);
    const std::uint32_t lines = direction == 0 ? R : C;
    std::vector<Homogeneous> line;
    for (std::uint32_t l = 0; l < lines; ++l) {
        line.clear();
        for (int q = 0; q < len; ++q) {
            const std::uint32_t i = direction == 0 ? q : l, j = direction == 0 ? l : q;
            const CVertex& P = controlPoints(i, j);
            const double wt = useW ? weights(i, j) : 1.0;
            line.push_back({P.x * wt, P.y * wt, P.z * wt, wt});
        }
        for (const InsertStep& s : steps) ApplyStep(s, p, line);
        for (int q = 0; q < len + added; ++q) {
            const std::uint32_t i = direction == 0 ? q : l, j = direction == 0 ? l : q;
            const Homogeneous& h = line[std::size_t(q)];
            const double d = useW && h.w != 0.0 ? 1.0 / h.w : 1.0;
            net(i, j) = CVertex(h.x * d, h.y * d, h.z * d);
            if (useW) w(i, j) = h.w;
        }
    }
    controlPoints = std::move(net);
    if (useW) weights = std::move(w);
    K.values = std::move(U);
    K.uniform = false;
    K.count += added;
    K.spans += added;
    (direction == 0 ? nu : nv) += added;
    return added;
}

void CNurbsSurf::InsertKnotU(double t, int m)
{
    if (InsertKnotsDir(0, {t}, m) > 0) ResetCaches();
}

void CNurbsSurf::InsertKnotV(double t, int m)
{
    if (InsertKnotsDir(1, {t}, m) > 0) ResetCaches();
}

int CNurbsSurf::InsertKnotsU(std::vector<double> values, int m) { return InsertKnotsDir(0, values, m); }

int CNurbsSurf::InsertKnotsV(std::vector<double> values, int m) { return InsertKnotsDir(1, values, m); }

void CNurbsSurf::ClampDirection(int direction)
{
    if (!DirectionFits(direction)) return;
    CKnots& K = direction == 0 ? knotsU : knotsV;
    const int order = direction == 0 ? orderU : orderV;
    const double a = K.GetBoundary(0), b = K.GetBoundary(K.spans);
    if (InsertKnotsDir(direction, {a, b}, order) == 0) return;
    const int e = K.LastIndexOfKnot(a);
    const int f = K.FirstIndexOfKnot(b) - e;
    int& n = direction == 0 ? nu : nv;
    if (f >= n || f < 1) return;
    n = f;
    const std::uint32_t keep = std::uint32_t(f + order - 1);
    if (direction == 0) {
        controlPoints.Crop(std::uint32_t(e), 0, keep, controlPoints.GetRows());
        if (!weights.IsEmpty()) weights.Crop(std::uint32_t(e), 0, keep, weights.GetRows());
    } else {
        controlPoints.Crop(0, std::uint32_t(e), controlPoints.GetColumns(), keep);
        if (!weights.IsEmpty()) weights.Crop(0, std::uint32_t(e), weights.GetColumns(), keep);
    }
    K.CutToRange(a, b);
    if (direction == 0)
        UpdateClosedU();
    else
        UpdateClosedV();
}

void CNurbsSurf::ClampToDomain()
{
    ClampDirection(0);
    ClampDirection(1);
}

// --- seam moves ------------------------------------------------------------------------

void CNurbsSurf::MoveSeam(int direction, double t)
{
    if (!(direction == 0 ? closedU : closedV) || !DirectionFits(direction)) return;
    CKnots& K = direction == 0 ? knotsU : knotsV;
    const int order = direction == 0 ? orderU : orderV;
    const double a = K.GetBoundary(0), b = K.GetBoundary(K.spans);
    if (!(t > a + kKnotTol && t < b - kKnotTol)) return;
    InsertKnotsDir(direction, {t}, order - 1);
    const int c = K.FindSpan(t);
    if (!K.RotateStart(t)) return;
    controlPoints.RotateClosed(direction, c);
    if (!weights.IsEmpty()) weights.RotateClosed(direction, c);
    // The domain now runs from t to t + (b - a): parameters from t on keep
    // their values, those before t come behind the old end. (A span-by-span
    // remap would pair spans that no longer lie at the same place.)
    if (trimLoops)
        for (CVertexArray& loop : *trimLoops)
            for (CVertex& p : loop) {
                double& x = direction == 0 ? p.x : p.y;
                if (x < t) x += b - a;
            }
    ResetCaches();
}

void CNurbsSurf::MoveSeamU(double t) { MoveSeam(0, t); }

void CNurbsSurf::MoveSeamV(double t) { MoveSeam(1, t); }

// --- cutting ---------------------------------------------------------------------------

void CNurbsSurf::TrimToParamRange(double u0, double v0, double u1, double v1)
{
    if (!DirectionFits(0) || !DirectionFits(1)) return;
    if (u1 < u0) std::swap(u0, u1);
    if (v1 < v0) std::swap(v0, v1);
    // Values outside the domain would cut nothing there; keep them on it.
    u0 = knotsU.ClampToRange(u0);
    u1 = knotsU.ClampToRange(u1);
    v0 = knotsV.ClampToRange(v0);
    v1 = knotsV.ClampToRange(v1);
    // Full multiplicity: the cut knot vectors must start and end with order
    // equal knots, or their domain would not begin at u0 and v0.
    InsertKnotU(u0, orderU);
    InsertKnotU(u1, orderU);
    InsertKnotV(v0, orderV);
    InsertKnotV(v1, orderV);
    const int f = knotsU.LastIndexOfKnot(u0);
    const int g = knotsU.FirstIndexOfKnot(u1) - f;
    const int h = knotsV.LastIndexOfKnot(v0);
    const int l = knotsV.FirstIndexOfKnot(v1) - h;
    if (g == nu && l == nv) return;
    // An empty rectangle would leave no span to evaluate.
    if (g < 1 || l < 1) return;
    ResetCaches();
    trimLoops.reset();
    nu = g;
    nv = l;
    const std::uint32_t C = std::uint32_t(g + orderU - 1), R = std::uint32_t(l + orderV - 1);
    controlPoints.Crop(std::uint32_t(f), std::uint32_t(h), C, R);
    if (!weights.IsEmpty()) weights.Crop(std::uint32_t(f), std::uint32_t(h), C, R);
    knotsU.CutToRange(u0, u1);
    knotsV.CutToRange(v0, v1);
}

void CNurbsSurf::ProjectBorderToPlane(const CPlane& plane, int side)
{
    const std::uint32_t C = controlPoints.GetColumns(), R = controlPoints.GetRows();
    const bool alongRows = side == 1 || side == 4;  // a column border: one point per row
    if ((alongRows ? C : R) < 2) return;
    const std::uint32_t lines = alongRows ? R : C;
    for (std::uint32_t l = 0; l < lines; ++l) {
        std::uint32_t bi = 0, bj = 0, ni = 0, nj = 0;
        switch (side) {
        case 1: bi = C - 1, bj = l, ni = C - 2, nj = l; break;
        case 4: bi = 0, bj = l, ni = 1, nj = l; break;
        case 2: bi = l, bj = R - 1, ni = l, nj = R - 2; break;
        default: bi = l, bj = 0, ni = l, nj = 1; break;
        }
        CVertex& B = controlPoints(bi, bj);
        B = IntersectLinePlane(Line3D(B, controlPoints(ni, nj) - B), plane);
    }
}

void CNurbsSurf::Transform(const CTransform& t)
{
    CSurface::Transform(t);
    controlPoints.Transform(t);
}

// --- reversal and exchange ----------------------------------------------------------------

void CNurbsSurf::ReverseLoops(int direction, double a, double b)
{
    if (!trimLoops) return;
    for (CVertexArray& loop : *trimLoops) {
        for (CVertex& p : loop) (direction == 0 ? p.x : p.y) = a + b - (direction == 0 ? p.x : p.y);
        // Reversing the point order keeps outer loops counter-clockwise.
        loop.Reverse();
    }
}

void CNurbsSurf::ReverseU()
{
    ResetCaches();
    controlPoints.Reverse(0);
    weights.Reverse(0);
    ReverseLoops(0, knotsU.GetBoundary(0), knotsU.GetBoundary(knotsU.spans));
    knotsU.Reverse();
}

void CNurbsSurf::ReverseV()
{
    ResetCaches();
    controlPoints.Reverse(1);
    weights.Reverse(1);
    ReverseLoops(1, knotsV.GetBoundary(0), knotsV.GetBoundary(knotsV.spans));
    knotsV.Reverse();
}

void CNurbsSurf::SwapUV()
{
    ResetCaches();
    std::swap(nu, nv);
    std::swap(closedU, closedV);
    std::swap(orderU, orderV);
    std::swap(periodicU, periodicV);
    controlPoints.Transpose();
    weights.Transpose();
    if (trimLoops)
        for (CVertexArray& loop : *trimLoops) loop.SwapXY();
    std::swap(knotsU, knotsV);
}
