// De Casteljau cuts of patch rows and columns, restriction and halving of
// patches, and removal of superfluous degree in u.
#include "geometry/surfaces/CPatch.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {

// A control row or column seen as a curve Q(0 .. d): points stride apart.
struct Line {
    CVertex* q;
    std::size_t stride;
    int d;
    CVertex& operator[](int k) const { return q[std::size_t(k) * stride]; }
};

Line RowLine(CMatrix2D<CVertex>& net, std::uint32_t j)
{
    if (j >= net.GetRows()) throw std::out_of_range("CPatch: no such control row");
    return Line{net.elements.data() + std::size_t(j) * net.columns, 1, int(net.columns) - 1};
}

Line ColumnLine(CMatrix2D<CVertex>& net, std::uint32_t i)
{
    if (i >= net.GetColumns() || net.IsEmpty()) throw std::out_of_range("CPatch: no such control column");
    return Line{net.elements.data() + i, net.columns, int(net.GetRows()) - 1};
}

// Keeps [0, t]: after level k, Q(k) is the k-th de Casteljau point of index 0.
void KeepBefore(const Line& Q, double t)
{
    if (t == 1.0 || Q.d < 1) return;
    for (int k = 0; k < Q.d; ++k)
        for (int idx = Q.d; idx > k; --idx) Q[idx] = t * Q[idx] + (1.0 - t) * Q[idx - 1];
}

// Keeps [t, 1].
void KeepAfter(const Line& Q, double t)
{
    if (t == 0.0) return;
    for (int k = Q.d; k >= 1; --k)
        for (int idx = 0; idx < k; ++idx) Q[idx] = (1.0 - t) * Q[idx] + t * Q[idx + 1];
}

// Every line of the direction (rows for u, columns for v).
std::vector<Line> Lines(CMatrix2D<CVertex>& net, bool rows)
{
    std::vector<Line> lines;
    if (net.IsEmpty()) return lines;
    const std::uint32_t n = rows ? net.GetRows() : net.GetColumns();
    for (std::uint32_t k = 0; k < n; ++k) lines.push_back(rows ? RowLine(net, k) : ColumnLine(net, k));
    return lines;
}

void Restrict(CMatrix2D<CVertex>& net, bool rows, double a, double b)
{
    double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const std::vector<Line> lines = Lines(net, rows);
    if (hi < 0.999999) {
        for (const Line& Q : lines) KeepBefore(Q, hi);
        lo /= hi;  // the lower bound in the parameters of the kept part
    }
    if (lo > 1e-6)
        for (const Line& Q : lines) KeepAfter(Q, lo);
}

// De Casteljau at 1/2 in place on every line of this net; the lines of out
// (a copy) receive the left halves.
void SplitHalf(CMatrix2D<CVertex>& net, CMatrix2D<CVertex>& out, bool rows)
{
    out = net;
    const std::vector<Line> lines = Lines(net, rows), outs = Lines(out, rows);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& Q = lines[l];
        for (int k = 1; k <= Q.d; ++k) {
            for (int idx = 0; idx <= Q.d - k; ++idx) Q[idx] = 0.5 * (Q[idx] + Q[idx + 1]);
            outs[l][k] = Q[0];
        }
    }
}

// The least degree e (>= 1) that every line of the direction has within its
// tolerance; d when the lines cannot be reduced.
int ReducibleDegree(const std::vector<Line>& lines, int d)
{
    int e = 1;
    std::vector<CVertex> diff;
    for (const Line& Q : lines) {
        const double tol = 1e-8 * SquaredDistance(Q[0], Q[d]);
        diff.resize(std::size_t(d));
        for (int k = 0; k < d; ++k) diff[k] = Q[k + 1] - Q[k];
        bool found = false;
        for (int r = 2; r <= d; ++r) {
            for (int k = 0; k + r <= d; ++k) diff[k] = diff[k + 1] - diff[k];
            if (r > e) {
                bool vanish = true;
                for (int k = 0; k + r <= d && vanish; ++k) vanish = diff[k].SquaredLength() <= tol;
                if (vanish) {
                    found = true;
                    break;
                }
            }
            e = std::max(e, r);
        }
        if (!found) e = d;
        if (e == d) return d;
    }
    return e;
}

} // namespace

void CPatch::CutRowAfter(double t, std::uint32_t row) { KeepBefore(RowLine(net, row), t); }

void CPatch::CutRowBefore(double t, std::uint32_t row) { KeepAfter(RowLine(net, row), t); }

void CPatch::CutColumnAfter(double t, std::uint32_t column) { KeepBefore(ColumnLine(net, column), t); }

void CPatch::CutColumnBefore(double t, std::uint32_t column) { KeepAfter(ColumnLine(net, column), t); }

void CPatch::RestrictU(double a, double b) { Restrict(net, true, a, b); }

void CPatch::RestrictV(double a, double b) { Restrict(net, false, a, b); }

void CPatch::SplitUHalf(CPatch& out) { SplitHalf(net, out.net, true); }

void CPatch::SplitVHalf(CPatch& out) { SplitHalf(net, out.net, false); }

void CPatch::ReduceDegree()
{
    const int d = DegreeU();
    if (d < 2 || net.IsEmpty()) return;
    const int e = ReducibleDegree(Lines(net, true), d);
    if (e >= d) return;
    // Keep the first e points and the last one, then undo the elevations
    // d -> d-1 -> .. -> e on the leading points.
    net.Remove(std::uint32_t(e), 0, std::uint32_t(d - e));
    for (const Line& Q : Lines(net, true))
        for (int c = d; c > e; --c)
            for (int k = 1; k < e; ++k) Q[k] = (1.0 / (c - k)) * (double(c) * Q[k] - double(k) * Q[k - 1]);
}
