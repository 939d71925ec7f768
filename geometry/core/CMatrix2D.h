#pragma once
// Row-major grid of cells with a stored column count: the control points of
// curves (one row) and surfaces (rows and columns are the two parameter
// directions), weight grids and dense matrices.
//
// Cell (c, r) is elements[r * columns + c]. The row count is never stored:
// it is the cell count divided by the column count, a column count of 0
// dividing as 1, so a grid without columns and cells has no rows.
//
// The line operations (a "line" is a column for direction 0 and a row for
// direction 1) are written once for every cell type, because the surface
// code needs them for weight grids and patch nets as well as point grids.
// An index or block outside the grid throws std::out_of_range instead of
// touching memory outside the cells.

#include "geometry/core/CVertex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

class CTransform;
struct CPlane;

template <class T>
class CMatrix2D {
public:
    std::uint32_t columns = 0;
    std::vector<T> elements;

    CMatrix2D() = default;
    CMatrix2D(std::uint32_t c, std::uint32_t r) : columns(c), elements(std::size_t(c) * r, T{}) {}
    CMatrix2D(const CMatrix2D&) = default;
    CMatrix2D(CMatrix2D&&) noexcept = default;
    CMatrix2D& operator=(const CMatrix2D&) = default;
    CMatrix2D& operator=(CMatrix2D&&) noexcept = default;

    std::uint32_t GetColumns() const { return columns; }
    std::uint32_t GetRows() const
    {
        return static_cast<std::uint32_t>(elements.size() / (columns == 0 ? 1 : columns));
    }
    std::size_t GetSize() const { return elements.size(); }
    bool IsEmpty() const { return elements.empty(); }

    T& operator()(std::uint32_t c, std::uint32_t r) { return elements.at(Index(c, r)); }
    const T& operator()(std::uint32_t c, std::uint32_t r) const { return elements.at(Index(c, r)); }

    // New column and row counts; cells keep their (column, row) position,
    // new cells are zero. The old cells stay until the new vector is complete.
    void Resize(std::uint32_t C, std::uint32_t R)
    {
        const std::uint32_t oldC = columns;
        const std::uint32_t oldR = GetRows();
        if (C == oldC && R == oldR) return;
        std::vector<T> cells(std::size_t(C) * R, T{});
        const std::uint32_t keepC = std::min(C, oldC);
        const std::uint32_t keepR = std::min(R, oldR);
        for (std::uint32_t r = 0; r < keepR; ++r)
            for (std::uint32_t c = 0; c < keepC; ++c)
                cells[std::size_t(r) * C + c] = std::move(elements[Index(c, r)]);
        elements = std::move(cells);
        columns = C;
    }

    void Fill(const T& value) { std::fill(elements.begin(), elements.end(), value); }

    void SwapRows(std::uint32_t i, std::uint32_t j)
    {
        const std::uint32_t R = GetRows();
        if (i >= R || j >= R) throw std::out_of_range("CMatrix2D::SwapRows: row outside the grid");
        if (i == j) return;
        std::swap_ranges(elements.begin() + std::size_t(i) * columns, elements.begin() + std::size_t(i + 1) * columns,
                         elements.begin() + std::size_t(j) * columns);
    }

    // Pastes the source with its cell (c, r) at (c0 + c, r0 + r); returns
    // the source's row count (0 for an empty source, which pastes nothing).
    std::uint32_t SetBlock(std::uint32_t c0, std::uint32_t r0, const CMatrix2D& src)
    {
        const std::uint32_t SC = src.columns, SR = src.GetRows();
        if (SC == 0 || SR == 0) return 0;
        if (std::uint64_t(c0) + SC > columns || std::uint64_t(r0) + SR > GetRows())
            throw std::out_of_range("CMatrix2D::SetBlock: block outside the grid");
        for (std::uint32_t r = 0; r < SR; ++r)
            for (std::uint32_t c = 0; c < SC; ++c) elements[Index(c0 + c, r0 + r)] = src.elements[src.Index(c, r)];
        return SR;
    }

    // Copies the overlapping block of the source into the top-left corner.
    void CopyOverlap(const CMatrix2D& src)
    {
        const std::uint32_t m = std::min(columns, src.columns);
        const std::uint32_t k = std::min(GetRows(), src.GetRows());
        for (std::uint32_t r = 0; r < k; ++r)
            for (std::uint32_t c = 0; c < m; ++c) elements[Index(c, r)] = src.elements[src.Index(c, r)];
    }

    // Inserts count columns (direction 0) or rows (direction 1) at pos. The
    // new line pos + j is filled, from the old grid, with:
    //   fill  columns               rows
    //   1     column pos - 1        row pos
    //   2     column pos            row pos - 1
    //   3     column pos-count+j    row pos + j
    //   4     column pos + j        row pos - count + j
    //   else  the given value       the given value
    // Codes 1/2 and 3/4 name opposite neighbours for columns and rows; the
    // knot insertion of surfaces and the curve point edits rely on that.
    void Insert(std::uint32_t pos, int direction, std::uint32_t count, int fill, const T& value)
    {
        if (count == 0 || (direction != 0 && direction != 1)) return;
        const std::uint32_t C = columns, R = GetRows();
        const std::uint32_t lines = direction == 0 ? C : R;
        if (pos > lines) throw std::out_of_range("CMatrix2D::Insert: position outside the grid");
        auto source = [&](std::uint32_t j) -> std::int64_t {
            const std::int64_t p = pos, n = count;
            switch (fill) {
            case 1: return direction == 0 ? p - 1 : p;
            case 2: return direction == 0 ? p : p - 1;
            case 3: return direction == 0 ? p - n + j : p + j;
            case 4: return direction == 0 ? p + j : p - n + j;
            default: return -1;
            }
        };
        const bool copies = fill >= 1 && fill <= 4;
        if (copies) {
            for (std::uint32_t j = 0; j < count; ++j) {
                const std::int64_t s = source(j);
                if (s < 0 || s >= lines)
                    throw std::out_of_range("CMatrix2D::Insert: fill line outside the grid");
            }
        }
        // The new lines are filled before any old cell moves over: the
        // value may be one of the cells. The old cells are moved, not
        // copied (the cells of a patch net each own their points, and a copy
        // of every patch for each split line was most of a surface split).
        if (direction == 0) {
            const std::uint32_t NC = C + count;
            std::vector<T> cells(std::size_t(NC) * R);
            for (std::uint32_t r = 0; r < R; ++r)
                for (std::uint32_t j = 0; j < count; ++j)
                    cells[std::size_t(r) * NC + pos + j] =
                        copies ? elements[Index(static_cast<std::uint32_t>(source(j)), r)] : value;
            for (std::uint32_t r = 0; r < R; ++r) {
                T* row = cells.data() + std::size_t(r) * NC;
                for (std::uint32_t c = 0; c < C; ++c) row[c < pos ? c : c + count] = std::move(elements[Index(c, r)]);
            }
            elements = std::move(cells);
            columns = NC;
        } else {
            const std::uint32_t NR = R + count;
            std::vector<T> cells(std::size_t(C) * NR);
            for (std::uint32_t j = 0; j < count; ++j)
                for (std::uint32_t c = 0; c < C; ++c)
                    cells[std::size_t(pos + j) * C + c] =
                        copies ? elements[Index(c, static_cast<std::uint32_t>(source(j)))] : value;
            for (std::uint32_t r = 0; r < R; ++r)
                for (std::uint32_t c = 0; c < C; ++c)
                    cells[std::size_t(r < pos ? r : r + count) * C + c] = std::move(elements[Index(c, r)]);
            elements = std::move(cells);
        }
    }

    // Removes count columns (direction 0) or rows (direction 1) starting at pos.
    void Remove(std::uint32_t pos, int direction, std::uint32_t count)
    {
        if (count == 0 || (direction != 0 && direction != 1)) return;
        const std::uint32_t C = columns, R = GetRows();
        const std::uint32_t lines = direction == 0 ? C : R;
        if (std::uint64_t(pos) + count > lines) throw std::out_of_range("CMatrix2D::Remove: lines outside the grid");
        if (direction == 0) {
            for (std::uint32_t r = 0; r < R; ++r)
                for (std::uint32_t c = pos + count; c < C; ++c)
                    elements[Index(c - count, r)] = std::move(elements[Index(c, r)]);
            Resize(C - count, R);
        } else {
            for (std::uint32_t r = pos + count; r < R; ++r)
                for (std::uint32_t c = 0; c < C; ++c)
                    elements[Index(c, r - count)] = std::move(elements[Index(c, r)]);
            Resize(C, R - count);
        }
    }

    // Line dst + i receives a copy of line src + i; overlapping ranges are
    // copied in the safe order. The grid size does not change.
    void MoveLines(std::uint32_t dst, std::uint32_t src, int direction, std::uint32_t count)
    {
        if (dst == src || count == 0 || (direction != 0 && direction != 1)) return;
        const std::uint32_t C = columns, R = GetRows();
        const std::uint32_t lines = direction == 0 ? C : R;
        if (std::uint64_t(dst) + count > lines || std::uint64_t(src) + count > lines)
            throw std::out_of_range("CMatrix2D::MoveLines: lines outside the grid");
        auto copyLine = [&](std::uint32_t to, std::uint32_t from) {
            if (direction == 0)
                for (std::uint32_t r = 0; r < R; ++r) elements[Index(to, r)] = elements[Index(from, r)];
            else
                for (std::uint32_t c = 0; c < C; ++c) elements[Index(c, to)] = elements[Index(c, from)];
        };
        if (src < dst)
            for (std::uint32_t i = count; i-- > 0;) copyLine(dst + i, src + i);
        else
            for (std::uint32_t i = 0; i < count; ++i) copyLine(dst + i, src + i);
    }

    // Keeps only the C x R block whose top-left cell is (c0, r0).
    void Crop(std::uint32_t c0, std::uint32_t r0, std::uint32_t C, std::uint32_t R)
    {
        if (std::uint64_t(c0) + C > columns || std::uint64_t(r0) + R > GetRows())
            throw std::out_of_range("CMatrix2D::Crop: block outside the grid");
        std::vector<T> cells(std::size_t(C) * R);
        for (std::uint32_t r = 0; r < R; ++r)
            for (std::uint32_t c = 0; c < C; ++c)
                cells[std::size_t(r) * C + c] = std::move(elements[Index(c0 + c, r0 + r)]);
        elements = std::move(cells);
        columns = C;
    }

    // Resize that gives the new cells the value instead of zero.
    void ResizeFill(std::uint32_t C, std::uint32_t R, const T& value)
    {
        const std::uint32_t oldC = columns, oldR = GetRows();
        Resize(C, R);
        for (std::uint32_t r = 0; r < R; ++r)
            for (std::uint32_t c = 0; c < C; ++c)
                if (c >= oldC || r >= oldR) elements[Index(c, r)] = value;
    }

    // Removes one column; the columns right of it move one place left.
    void RemoveColumn(std::uint32_t c) { Remove(c, 0, 1); }

    // --- numeric grids (weights, parameter tables) -----------------------------
    // Largest |cell - value|; 0 for an empty grid. A NaN cell counts as an
    // infinite deviation, so it never passes for a constant.
    // (Member templates: an explicit instantiation for point grids must not
    // reach these numeric members, and not every compiler skips them otherwise.)
    template <class U = T>
        requires std::is_arithmetic_v<U>
    double MaxDeviation(const U& value) const
    {
        double m = 0.0;
        for (const T& e : elements) {
            const double d = static_cast<double>(e) - static_cast<double>(value);
            const double a = d < 0.0 ? -d : d;
            if (a != a) return std::numeric_limits<double>::infinity();
            m = std::max(m, a);
        }
        return m;
    }

    // Keeps a column only when some row differs from the last kept column by
    // more than tol; the first column is always kept. On a sorted one-row
    // table this drops duplicates.
    template <class U = T>
        requires std::is_arithmetic_v<U>
    void UniqueColumns(double tol)
    {
        const std::uint32_t C = columns, R = GetRows();
        if (C == 0 || R == 0) return;
        std::vector<std::uint32_t> keep{0};
        for (std::uint32_t c = 1; c < C; ++c) {
            bool differs = false;
            for (std::uint32_t r = 0; r < R && !differs; ++r) {
                const double d = static_cast<double>(elements[Index(c, r)]) -
                                 static_cast<double>(elements[Index(keep.back(), r)]);
                differs = d > tol || d < -tol;
            }
            if (differs) keep.push_back(c);
        }
        std::vector<T> cells(keep.size() * R);
        for (std::uint32_t r = 0; r < R; ++r)
            for (std::size_t j = 0; j < keep.size(); ++j) cells[r * keep.size() + j] = elements[Index(keep[j], r)];
        elements = std::move(cells);
        columns = static_cast<std::uint32_t>(keep.size());
    }

    // Direction 0 reverses the cells of every row, direction 1 the order of the rows.
    void Reverse(int direction)
    {
        const std::uint32_t C = columns, R = GetRows();
        if (direction == 0) {
            for (std::uint32_t r = 0; r < R; ++r)
                std::reverse(elements.begin() + std::size_t(r) * C, elements.begin() + std::size_t(r + 1) * C);
        } else if (direction == 1) {
            for (std::uint32_t i = 0; i < R / 2; ++i) SwapRows(i, R - 1 - i);
        }
    }

    // Cell (c, r) moves to (r, c): columns and rows exchange. The new grid is
    // built aside, so the old cells go only once it is complete.
    void Transpose()
    {
        const std::uint32_t C = columns, R = GetRows();
        CMatrix2D t(R, C);
        for (std::uint32_t r = 0; r < R; ++r)
            for (std::uint32_t c = 0; c < C; ++c) t.elements[std::size_t(c) * R + r] = std::move(elements[Index(c, r)]);
        Swap(t);
    }

    // Calls f on every cell, row by row (rows outer, columns inner).
    template <class F>
    void ForEach(F f)
    {
        for (T& cell : elements) f(cell);
    }
    template <class F>
    void ForEach(F f) const
    {
        for (const T& cell : elements) f(cell);
    }

    // Exchanges column counts and cells with the other grid.
    void Swap(CMatrix2D& other) noexcept
    {
        std::swap(columns, other.columns);
        elements.swap(other.elements);
    }

    // Cyclic shift of the columns (direction 0) or rows (direction 1): line i
    // moves to line (i + n) mod lines, so the last n lines come to the front.
    // A negative n shifts backwards; a grid without lines stays as it is.
    void Rotate(int direction, std::int64_t n)
    {
        if (direction != 0 && direction != 1) return;
        const std::uint32_t C = columns, R = GetRows();
        const std::int64_t lines = direction == 0 ? C : R;
        if (lines == 0) return;
        n %= lines;
        if (n < 0) n += lines;
        if (n == 0) return;
        if (direction == 1) {
            std::rotate(elements.begin(), elements.end() - std::ptrdiff_t(n) * C, elements.end());
        } else {
            for (std::uint32_t r = 0; r < R; ++r) {
                auto first = elements.begin() + std::ptrdiff_t(r) * C;
                std::rotate(first, first + (C - n), first + C);
            }
        }
    }

    // Seam shift of a closed grid whose first and last line are equal: old
    // line n becomes the first and the last line, the lines keep their cyclic
    // order and the duplicate old last line drops out. n outside
    // [0, lines - 1] or a grid of fewer than two lines changes nothing.
    void RotateClosed(int direction, std::int64_t n)
    {
        if (direction != 0 && direction != 1) return;
        const std::uint32_t C = columns, R = GetRows();
        const std::int64_t lines = direction == 0 ? C : R;
        if (n <= 0 || lines < 2 || n >= lines) return;
        const auto L = static_cast<std::uint32_t>(lines);
        const auto k = static_cast<std::uint32_t>(n);
        Rotate(direction, -n);
        // The old last line (a duplicate of old line 0) sits at L - k - 1:
        // pull old lines 0 .. k - 1 over it and close with old line n.
        MoveLines(L - k - 1, L - k, direction, k);
        MoveLines(L - 1, 0, direction, 1);
    }

    // --- point grids only -----------------------------------------------------
    // True when every row starts and ends at the same point within tol.
    bool AreRowsClosed(double tol) const;
    // Closed test of row 0 alone; false for rows of at most 2 points.
    bool IsFirstRowClosed(double tol) const;
    // The points of row 0.
    std::vector<T> FirstRow() const;
    // Maps every point.
    void Transform(const CTransform& t);
    // Bytes the flat record needs; written only when buffer is given and size suffices.
    std::size_t SaveFlat(std::size_t size, void* buffer) const;
    // Reads a flat record; returns the bytes used, or 0 (nothing changed)
    // when the buffer is short or the header is inconsistent.
    std::size_t LoadFlat(std::size_t size, const void* buffer);

    // --- dense matrices (double; DenseMatrix.h has the algorithms) ----------
    // a[r][c] is cell (c, r). The square matrices have n = columns rows.
    void SetColumn(std::uint32_t c, const std::vector<T>& x);
    void ZeroSmall(double tol);
    void MirrorLowerToUpper();
    // (column, row) of the largest element below the diagonal.
    std::pair<std::uint32_t, std::uint32_t> MaxOffDiagonal() const;
    std::vector<T> DiagonalAboveTol(double tol) const;
    double JacobiRotate(double tol);
    // m receives the eliminated augmented matrix [this | b].
    bool GaussEliminate(CMatrix2D& m, const std::vector<T>& b) const;
    // Solves this eliminated augmented matrix into x; consumes its last column.
    void BackSubstitute(std::vector<T>& x);
    // One unit eigenvector per eigenvalue, as columns.
    CMatrix2D Eigenvectors(const std::vector<T>& lambda) const;

    // --- patch algorithms: dense matrices (double) ----------------------------
    // Cell (c, r) := d on the diagonal (r == c), off elsewhere; any shape.
    void SetDiagonal(double d, double off);
    // Gauss-Jordan inverse with partial pivoting of a square matrix into out
    // (n x n). False, out untouched, for a pivot below 1e-12 or a matrix that
    // is not square.
    bool Invert(CMatrix2D& out) const;
    // this x b: b.columns columns, this.rows rows, summed over this.columns;
    // throws std::invalid_argument when b has fewer rows than this has columns.
    CMatrix2D Multiply(const CMatrix2D& b) const;
    // this x p for a point grid p, the same shapes and check as Multiply.
    CMatrix2D<CVertex> MultiplyPoints(const CMatrix2D<CVertex>& p) const;

    // --- patch algorithms: point grids (CVertex) ------------------------------
    // Resize under the name the patch fitting uses: old points kept where both
    // indices existed, (0, 0, 0) elsewhere, nothing when the shape is unchanged.
    void ResizeKeep(std::uint32_t C, std::uint32_t R) { Resize(C, R); }
    // A copy of the C x R block whose first cell is (c0, r0); a block outside
    // the grid throws std::out_of_range.
    CMatrix2D SubGrid(std::uint32_t c0, std::uint32_t r0, std::uint32_t C, std::uint32_t R) const
    {
        CMatrix2D out(*this);
        out.Crop(c0, r0, C, R);
        return out;
    }
    // Writes column index (direction 0) or row index (direction 1) from the
    // points, cells beyond them get fill; other directions write nothing. A
    // line outside the grid throws std::out_of_range.
    void SetLine(std::uint32_t index, int direction, const std::vector<T>& points, const T& fill);
    // Sum over rows r of v[r] times the sum over columns c of u[c] cell (c, r);
    // u holds columns values, v rows values.
    T TensorSum(const double* u, const double* v) const;
    // Net of f(cell, next cell) along direction 0 (columns - 1 columns) or 1
    // (rows - 1 rows); other directions give columns x (rows - 1) zero cells.
    // A grid without lines in that direction gives no cells. The hodograph
    // nets of the patch derivatives pass the control point difference.
    void DifferenceNet(CMatrix2D& out, int direction, T (*f)(const T&, const T&)) const;
    // Every row replaced by the control points of the Bezier curve of degree
    // columns - 1 through the row's points at t = 0, 1/n, .., 1 (into out).
    // Returns the inversion's result; false, out untouched, for more than 16
    // columns (beyond the Bernstein tables).
    bool InterpolateRowsUniform(CMatrix2D& out) const;

    // --- point grids only -----------------------------------------------------
    // Least-squares plane of all points of the grid.
    CPlane BestFitPlane() const;

private:
    std::size_t Index(std::uint32_t c, std::uint32_t r) const { return std::size_t(r) * columns + c; }
};

template <>
bool CMatrix2D<CVertex>::AreRowsClosed(double tol) const;
template <>
bool CMatrix2D<CVertex>::IsFirstRowClosed(double tol) const;
template <>
std::vector<CVertex> CMatrix2D<CVertex>::FirstRow() const;
template <>
void CMatrix2D<CVertex>::Transform(const CTransform& t);
template <>
std::size_t CMatrix2D<CVertex>::SaveFlat(std::size_t size, void* buffer) const;
template <>
std::size_t CMatrix2D<CVertex>::LoadFlat(std::size_t size, const void* buffer);

template <>
CPlane CMatrix2D<CVertex>::BestFitPlane() const;

template <>
void CMatrix2D<double>::SetColumn(std::uint32_t c, const std::vector<double>& x);
template <>
void CMatrix2D<double>::ZeroSmall(double tol);
template <>
void CMatrix2D<double>::MirrorLowerToUpper();
template <>
std::pair<std::uint32_t, std::uint32_t> CMatrix2D<double>::MaxOffDiagonal() const;
template <>
std::vector<double> CMatrix2D<double>::DiagonalAboveTol(double tol) const;
template <>
double CMatrix2D<double>::JacobiRotate(double tol);
template <>
bool CMatrix2D<double>::GaussEliminate(CMatrix2D<double>& m, const std::vector<double>& b) const;
template <>
void CMatrix2D<double>::BackSubstitute(std::vector<double>& x);
template <>
CMatrix2D<double> CMatrix2D<double>::Eigenvectors(const std::vector<double>& lambda) const;

template <>
void CMatrix2D<double>::SetDiagonal(double d, double off);
template <>
bool CMatrix2D<double>::Invert(CMatrix2D<double>& out) const;
template <>
CMatrix2D<double> CMatrix2D<double>::Multiply(const CMatrix2D<double>& b) const;
template <>
CMatrix2D<CVertex> CMatrix2D<double>::MultiplyPoints(const CMatrix2D<CVertex>& p) const;
template <>
void CMatrix2D<CVertex>::SetLine(std::uint32_t index, int direction, const std::vector<CVertex>& points,
                                 const CVertex& fill);
template <>
CVertex CMatrix2D<CVertex>::TensorSum(const double* u, const double* v) const;
template <>
void CMatrix2D<CVertex>::DifferenceNet(CMatrix2D<CVertex>& out, int direction,
                                       CVertex (*f)(const CVertex&, const CVertex&)) const;
template <>
bool CMatrix2D<CVertex>::InterpolateRowsUniform(CMatrix2D<CVertex>& out) const;

extern template class CMatrix2D<CVertex>;
extern template class CMatrix2D<double>;
