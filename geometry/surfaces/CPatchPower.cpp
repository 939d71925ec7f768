// Degree elevation of patches and the conversions between Bezier control
// points and power-basis coefficients (the exchange formats store patches
// as polynomials).
#include "geometry/surfaces/CPatch.h"

#include "geometry/core/Bernstein.h"
#include "geometry/curves/BezierSegment.h"

#include <cstdint>
#include <vector>

namespace {

// Applies op to every row (direction 0: the row runs along u) or every column
// (direction 1) of the net through a buffer of the line's points.
template <class Op>
void ForEachLine(CMatrix2D<CVertex>& net, int direction, Op op)
{
    const std::uint32_t C = net.GetColumns(), R = net.GetRows();
    const std::uint32_t lines = direction == 0 ? R : C, len = direction == 0 ? C : R;
    std::vector<CVertex> q(len);
    for (std::uint32_t l = 0; l < lines; ++l) {
        for (std::uint32_t k = 0; k < len; ++k) q[k] = direction == 0 ? net(k, l) : net(l, k);
        op(q.data(), int(len) - 1);
        for (std::uint32_t k = 0; k < len; ++k) (direction == 0 ? net(k, l) : net(l, k)) = q[k];
    }
}

// Degree elevation along rows (direction 0) or columns (1) to degree n.
bool Elevate(CMatrix2D<CVertex>& net, int direction, int n)
{
    const int lines = int(direction == 0 ? net.GetColumns() : net.GetRows());
    const int p = lines - 1;
    if (net.IsEmpty() || p >= n) return false;
    const int k = n - p;
    // Room in front, filled with copies of the first line (fill code 2 for
    // columns and 1 for rows both name line 0 here).
    net.Insert(0, direction, std::uint32_t(k), direction == 0 ? 2 : 1, CVertex());
    ForEachLine(net, direction, [&](CVertex* x, int) {
        for (int s = 1; s <= k; ++s) ElevateBezierInPlace(x + (k - s), p + s - 1);
    });
    return true;
}

// Bezier control points -> power coefficients of one line of degree d:
// a_i = sum_k C(d, i) (-1)^(i-k) C(i, k) b_k, computed from the top down so
// every coefficient reads the control points below it unchanged.
void LineToPower(CVertex* x, int d)
{
    for (int i = d; i >= 0; --i) {
        CVertex sum;
        for (int k = 0; k <= i; ++k) {
            const double w = Binomial(d, i) * Binomial(i, k) * (((i - k) & 1) ? -1.0 : 1.0);
            sum += w * x[k];
        }
        x[i] = sum;
    }
}

bool InTables(const CMatrix2D<CVertex>& net)
{
    return net.GetColumns() <= std::uint32_t(kMaxBezierOrder) + 1 &&
           net.GetRows() <= std::uint32_t(kMaxBezierOrder) + 1;
}

} // namespace

bool CPatch::ElevateDegreeU(int degree) { return Elevate(net, 0, degree); }

bool CPatch::ElevateDegreeV(int degree) { return Elevate(net, 1, degree); }

void CPatch::ToPowerBasis()
{
    if (!InTables(net)) return;
    ForEachLine(net, 1, LineToPower);
    ForEachLine(net, 0, LineToPower);
}

void ReparametrizePolynomialPatch(CPatch& patch, double du, double dv)
{
    if (!InTables(patch.net)) return;
    // PowerToBezier leaves a line of degree 0 as it is.
    ForEachLine(patch.net, 1, [&](CVertex* x, int d) { PowerToBezier(x, d, dv, x); });
    ForEachLine(patch.net, 0, [&](CVertex* x, int d) { PowerToBezier(x, d, du, x); });
}
