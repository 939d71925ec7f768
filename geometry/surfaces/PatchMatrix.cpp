// Dense-matrix and point-grid members of the grid template that the patch
// algorithms use (evaluation, interpolation, least-squares fitting).
#include "geometry/surfaces/PatchMatrix.h"

#include "geometry/core/Bernstein.h"
#include "geometry/core/SmallNumerics.h"

#include <cmath>
#include <stdexcept>
#include <utility>

// Builds Bernstein collocation matrices and gives the grid template its dense solves, products and
// point-net operations. For interpolation, the collocation matrix goes through Invert, and the
// inverse's rows then weight the points of each grid row. Cells are addressed as (column, row) and
// stored row by row. SetDiagonal and SetLine write in place, while the operations with an output
// grid build a local one and swap it in.
CMatrix2D<double> BernsteinCollocationMatrix(const std::vector<double>& t)
{
    if (t.empty() || t.size() > std::size_t(kMaxBezierOrder) + 1) return {};
    const int n = static_cast<int>(t.size()) - 1;
    CMatrix2D<double> M(n + 1, n + 1);
    // The end rows get only their single 1, so the code relies on a new matrix starting out as
    // zeros. With one parameter n is 0 and both lines set the same cell.
    M(0, 0) = 1.0;
    M(n, n) = 1.0;
    double b[kMaxBezierOrder + 1];
    for (int i = 1; i < n; ++i) {
        BernsteinValues(t[i], n, b);
        for (int j = 0; j <= n; ++j) M(j, i) = b[j];
    }
    return M;
}

// Works for non-square grids too: cells with r == c get d, all others off.
template <>
void CMatrix2D<double>::SetDiagonal(double d, double off)
{
    const std::uint32_t R = GetRows();
    for (std::uint32_t r = 0; r < R; ++r)
        for (std::uint32_t c = 0; c < columns; ++c) elements[Index(c, r)] = r == c ? d : off;
}

// Gauss-Jordan elimination on the n x 2n block [A | I]: once the left half is reduced to I, the
// right half holds the inverse. On failure out keeps its old content.
template <>
bool CMatrix2D<double>::Invert(CMatrix2D<double>& out) const
{
    const std::uint32_t n = columns;
    if (GetRows() != n || elements.size() != std::size_t(n) * n) return false;
    const std::uint32_t w = 2 * n;
    CMatrix2D<double> W(w, n);
    for (std::uint32_t r = 0; r < n; ++r) {
        for (std::uint32_t c = 0; c < n; ++c) W(c, r) = elements[Index(c, r)];
        W(n + r, r) = 1.0;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        // The largest remaining entry of column i becomes the pivot, so a zero on the diagonal, as
        // in the rows (0 1), (1 0), is swapped away instead of ending the inversion.
        std::uint32_t d = i;
        for (std::uint32_t r = i + 1; r < n; ++r)
            if (std::fabs(W(i, r)) > std::fabs(W(i, d))) d = r;
        // Also refuses NaN pivots: the comparison is false for them.
        if (!(std::fabs(W(i, d)) >= 1e-12)) return false;
        W.SwapRows(i, d);
        // p and f are copied out first because the loops overwrite the cells they come from.
        // Starting at column i is enough, as the pivot row is already zero to its left.
        const double p = W(i, i);
        for (std::uint32_t c = i; c < w; ++c) W(c, i) /= p;
        for (std::uint32_t r = 0; r < n; ++r) {
            if (r == i) continue;
            const double f = W(i, r);
            if (f == 0.0) continue;
            for (std::uint32_t c = i; c < w; ++c) W(c, r) -= f * W(c, i);
        }
    }
    CMatrix2D<double> inv(n, n);
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c) inv(c, r) = W(n + c, r);
    out.Swap(inv);
    return true;
}

namespace {

// Rows of b beyond a's column count are ignored; only too few rows throw.
template <class Cell>
CMatrix2D<Cell> MultiplyInto(const CMatrix2D<double>& a, const CMatrix2D<Cell>& b)
{
    const std::uint32_t K = a.columns, R = a.GetRows(), C = b.columns;
    if (K > b.GetRows()) throw std::invalid_argument("CMatrix2D::Multiply: too few rows in the right factor");
    CMatrix2D<Cell> out(C, R);
    for (std::uint32_t r = 0; r < R; ++r)
        for (std::uint32_t c = 0; c < C; ++c) {
            Cell sum{};
            for (std::uint32_t k = 0; k < K; ++k) sum += a.elements[std::size_t(r) * K + k] * b(c, k);
            out(c, r) = sum;
        }
    return out;
}

} // namespace

template <>
CMatrix2D<double> CMatrix2D<double>::Multiply(const CMatrix2D<double>& b) const
{
    return MultiplyInto(*this, b);
}

template <>
CMatrix2D<CVertex> CMatrix2D<double>::MultiplyPoints(const CMatrix2D<CVertex>& p) const
{
    return MultiplyInto(*this, p);
}

// Direction 0 writes column index, 1 writes row index; other directions return before the index is
// checked. Surplus points are dropped.
template <>
void CMatrix2D<CVertex>::SetLine(std::uint32_t index, int direction, const std::vector<CVertex>& points,
                                 const CVertex& fill)
{
    if (direction != 0 && direction != 1) return;
    const std::uint32_t C = columns, R = GetRows();
    if (index >= (direction == 0 ? C : R)) throw std::out_of_range("CMatrix2D::SetLine: line outside the grid");
    const std::uint32_t n = direction == 0 ? R : C;
    for (std::uint32_t k = 0; k < n; ++k) {
        CVertex& cell = direction == 0 ? elements[Index(index, k)] : elements[Index(k, index)];
        cell = k < points.size() ? points[k] : fill;
    }
}

template <>
CVertex CMatrix2D<CVertex>::TensorSum(const double* u, const double* v) const
{
    return TensorSumOfCells(elements.data(), columns, GetRows(), u, v);
}

// f receives the lower-index neighbour first. A 4 x 4 net gives 3 x 4 for direction 0 and 4 x 3
// for direction 1.
template <>
void CMatrix2D<CVertex>::DifferenceNet(CMatrix2D<CVertex>& out, int direction,
                                       CVertex (*f)(const CVertex&, const CVertex&)) const
{
    if (!f) throw std::invalid_argument("CMatrix2D::DifferenceNet: no difference function");
    const std::uint32_t C = columns, R = GetRows();
    if (direction == 0) {
        CMatrix2D<CVertex> d(C == 0 ? 0 : C - 1, R);
        for (std::uint32_t r = 0; r < R; ++r)
            for (std::uint32_t c = 0; c + 1 < C; ++c) d(c, r) = f(elements[Index(c, r)], elements[Index(c + 1, r)]);
        out.Swap(d);
    } else {
        CMatrix2D<CVertex> d(C, R == 0 ? 0 : R - 1);
        if (direction == 1)
            for (std::uint32_t r = 0; r + 1 < R; ++r)
                for (std::uint32_t c = 0; c < C; ++c) d(c, r) = f(elements[Index(c, r)], elements[Index(c, r + 1)]);
        out.Swap(d);
    }
}

// Replaces each row's points, taken as curve points at uniform parameters, by the Bezier control
// points of the curve through them. For three points with values 0, 1, 0 the middle weights are
// -0.5, 2, -0.5, giving 0, 2, 0.
template <>
bool CMatrix2D<CVertex>::InterpolateRowsUniform(CMatrix2D<CVertex>& out) const
{
    const std::uint32_t C = columns, R = GetRows();
    if (C > std::uint32_t(kMaxBezierOrder) + 1) return false;
    if (C < 2) {
        out = *this;
        return true;
    }
    const std::uint32_t n = C - 1;
    std::vector<double> t;
    FillLinearSpacing(0.0, 1.0, int(n) + 1, t);
    CMatrix2D<double> inv;
    // The parameters depend only on the column count, so one inverse serves every row.
    const bool ok = BernsteinCollocationMatrix(t).Invert(inv);
    CMatrix2D<CVertex> result(C, R);
    for (std::uint32_t r = 0; r < R; ++r) {
        result(0, r) = elements[Index(0, r)];
        result(n, r) = elements[Index(n, r)];
        for (std::uint32_t j = 1; j < n; ++j) {
            CVertex q;
            if (ok)
                for (std::uint32_t k = 0; k <= n; ++k) q += inv(k, j) * elements[Index(k, r)];
            result(j, r) = q;
        }
    }
    // A failed inversion still replaces out, with default inner points, whereas too many columns
    // returned false earlier and left out alone.
    out.Swap(result);
    return ok;
}
