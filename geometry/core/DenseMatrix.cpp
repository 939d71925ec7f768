/*
 * Fits a plane to points by finding the direction in which they vary least. BestFitPlaneOfPoints
 * builds a covariance, JacobiRotate drives a copy of it towards diagonal form, and the sorted
 * diagonal goes with the unrotated matrix to Eigenvectors. For each eigenvalue that function runs
 * GaussEliminate, ZeroSmall and BackSubstitute in this order; the clean-up in between decides
 * which unknown counts as free. Several helpers overwrite the matrix they are given, so callers
 * copy what they still need.
 */
#include "geometry/core/DenseMatrix.h"

#include "geometry/core/NaNOrder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

std::size_t RowsOf(const CMatrix2D<double>& a)
{
    // Integer division drops an incomplete last row: 7 elements in 3 columns count as 2 rows.
    return a.columns ? a.elements.size() / a.columns : 0;
}

double& At(CMatrix2D<double>& a, std::size_t r, std::size_t c)
{
    return a.elements[r * a.columns + c];
}

double At(const CMatrix2D<double>& a, std::size_t r, std::size_t c)
{
    return a.elements[r * a.columns + c];
}

// Order of the side of the matrix that both indices may use.
std::size_t SquareOrder(const CMatrix2D<double>& a)
{
    return std::min<std::size_t>(a.columns, RowsOf(a));
}

} // namespace

void SetColumn(CMatrix2D<double>& a, uint32_t c, const std::vector<double>& x)
{
    if (c >= a.columns)
        return;
    const std::size_t rows = std::min(RowsOf(a), x.size());
    for (std::size_t r = 0; r < rows; ++r)
        At(a, r, c) = x[r];
}

void ZeroSmall(CMatrix2D<double>& a, double tol)
{
    for (double& e : a.elements)
        if (std::fabs(e) < tol)
            e = 0.0;
}

void MirrorLowerToUpper(CMatrix2D<double>& a)
{
    const std::size_t n = SquareOrder(a);
    for (std::size_t r = 1; r < n; ++r)
        for (std::size_t c = 0; c < r; ++c)
            At(a, c, r) = At(a, r, c);
}

std::pair<uint32_t, uint32_t> MaxOffDiagonal(const CMatrix2D<double>& a)
{
    std::pair<uint32_t, uint32_t> best{0, 0};
    // Starting below 0 lets an element of magnitude 0 win, so an all-zero lower triangle gives (0,
    // 1) and JacobiRotate gets two different indices.
    double largest = -DBL_MAX;
    const std::size_t rows = RowsOf(a);
    for (std::size_t r = 1; r < rows; ++r)
        for (std::size_t c = 0; c < r && c < a.columns; ++c) {
            const double m = std::fabs(At(a, r, c));
            if (m > largest) {
                largest = m;
                best = {static_cast<uint32_t>(c), static_cast<uint32_t>(r)};
            }
        }
    return best;
}

std::vector<double> DiagonalAboveTol(const CMatrix2D<double>& a, double tol)
{
    const std::size_t n = SquareOrder(a);
    std::vector<double> d(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = At(a, i, i);
        if (std::fabs(v) > tol)
            d[i] = v;
    }
    return d;
}

double JacobiRotate(CMatrix2D<double>& a, double tol)
{
    const std::size_t n = SquareOrder(a);
    // A 1 x 1 matrix has nothing below its diagonal to rotate away.
    if (n < 2)
        return 0.0;
    double m = -DBL_MAX;
    for (std::size_t i = 0; i < n; ++i)
        m = std::max(m, At(a, i, i));
    const auto [q, p] = MaxOffDiagonal(a);
    const double e = At(a, p, q);
    // The ratio describes the matrix before this rotation, so a caller's loop ends one call after
    // the rotation that brought it below tol.
    const double ratio = std::fabs(e) / m;
    if (tol > ratio)
        return ratio;
    // A zero element is already rotated away; rotating it anyway divides 0 by
    // 0 when the two diagonal elements are equal and fills the matrix with NaN
    // (the zero covariance of coincident points).
    if (e == 0.0)
        return ratio;
    const double theta = (At(a, p, p) - At(a, q, q)) / (2.0 * At(a, q, p));
    if (std::isnan(theta))
        return ratio;
    // t is the tangent of the rotation angle, the smaller root of t * t + 2 * theta * t - 1 = 0,
    // which keeps the angle within 45 degrees. With both diagonal elements 2 and e = 1, theta is
    // 0, t stays 1 and the diagonal becomes 1 and 3.
    double t = 1.0;
    if (theta > 0.0)
        t = 1.0 / (theta + std::sqrt(theta * theta + 1.0));
    else if (theta < 0.0)
        t = 1.0 / (theta - std::sqrt(theta * theta + 1.0));
    const double c = 1.0 / std::sqrt(t * t + 1.0);
    const double s = t * c;
    // With tau each new element is the old one plus a correction, which loses less to rounding
    // than c * g - s * h.
    const double tau = s / (1.0 + c);
    At(a, q, q) -= t * e;
    At(a, p, p) += t * e;
    At(a, p, q) = 0.0;
    At(a, q, p) = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == p || i == q)
            continue;
        // Both old values are read before either is replaced; the results go into both triangles
        // because the next call reads a[p][q] and a[q][p].
        const double g = At(a, i, q);
        const double h = At(a, i, p);
        const double nq = g - s * (h + g * tau);
        const double np = h + s * (g - h * tau);
        At(a, i, q) = At(a, q, i) = nq;
        At(a, i, p) = At(a, p, i) = np;
    }
    return ratio;
}

bool GaussEliminate(const CMatrix2D<double>& a, CMatrix2D<double>& m, const std::vector<double>& b)
{
    const std::size_t n = a.columns;
    const std::size_t rowsA = RowsOf(a);
    const std::size_t w = n + 1;
    m.columns = static_cast<uint32_t>(w);
    m.elements.assign(w * rowsA, 0.0);
    for (std::size_t r = 0; r < rowsA; ++r)
        for (std::size_t c = 0; c < n; ++c)
            m.elements[r * w + c] = At(a, r, c);
    if (n == 0)
        return false;
    if (rowsA < n || b.size() < rowsA)
        return false;
    for (std::size_t r = 0; r < rowsA; ++r)
        m.elements[r * w + n] = b[r];

    // With n = 3 the passes are i = 0 and i = 1; the last pivot is left as it comes out, near 0
    // for a singular matrix.
    for (std::size_t i = 0;; ++i) {
        std::size_t pivotRow = i;
        double largest = -DBL_MAX;
        for (std::size_t r = i; r < n; ++r) {
            const double v = std::fabs(At(m, r, i));
            if (v > largest) {
                largest = v;
                pivotRow = r;
            }
        }
        // A column of exact zeros needs no elimination and is passed over, while a tiny non-zero
        // pivot fails because dividing by it would magnify rounding errors.
        if (largest != 0.0) {
            if (largest > 0.0 && largest < 1e-12)
                return false;
            m.SwapRows(static_cast<uint32_t>(i), static_cast<uint32_t>(pivotRow));
            const double f = At(m, i, i);
            for (std::size_t j = i + 1; j < n; ++j) {
                const double h = At(m, j, i);
                if (h == 0.0)
                    continue;
                At(m, j, i) = 0.0;
                for (std::size_t k = i + 1; k <= n; ++k)
                    At(m, j, k) -= (h / f) * At(m, i, k);
            }
        }
        if (i + 1 >= n - 1)
            return true;
    }
}

void BackSubstitute(CMatrix2D<double>& m, std::vector<double>& x)
{
    if (m.columns == 0)
        return;
    const std::size_t n = m.columns - 1;
    x.resize(n, 1.0);
    const std::size_t rows = std::min(RowsOf(m), n);
    // Bottom row first, since row j needs every x[k] with k > j. A zero pivot leaves x[j] as it
    // is: starting from an empty x, diag(1, 1, 0) with a zero right-hand side gives (0, 0, 1).
    for (std::size_t j = rows; j-- > 0;) {
        double& rhs = At(m, j, n);
        for (std::size_t k = j + 1; k < n; ++k)
            rhs -= At(m, j, k) * x[k];
        const double d = At(m, j, j);
        if (d != 0.0)
            x[j] = rhs / d;
    }
}

CMatrix2D<double> Eigenvectors(const CMatrix2D<double>& a, const std::vector<double>& lambda)
{
    const std::size_t rows = RowsOf(a);
    CMatrix2D<double> e;
    e.columns = static_cast<uint32_t>(lambda.size());
    e.elements.assign(lambda.size() * rows, 0.0);
    const std::vector<double> zeros(rows, 0.0);
    const std::size_t n = SquareOrder(a);
    for (std::size_t i = 0; i < lambda.size(); ++i) {
        CMatrix2D<double> b = a;
        for (std::size_t k = 0; k < n; ++k)
            At(b, k, k) -= lambda[i];
        CMatrix2D<double> m;
        const bool ok = GaussEliminate(b, m, zeros);
        // The last pivot of a singular matrix may come out as rounding noise. BackSubstitute would
        // then divide the zero right-hand side by it and end with the zero vector; cleared to 0,
        // it leaves that unknown free.
        ZeroSmall(m, 1e-6);
        if (!ok)
            continue;
        std::vector<double> x;
        BackSubstitute(m, x);
        if (x.size() >= 3) {
            const double len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
            if (len >= 1e-20) {
                x[0] /= len;
                x[1] /= len;
                x[2] /= len;
            }
        }
        SetColumn(e, static_cast<uint32_t>(i), x);
    }
    return e;
}

CPlane BestFitPlaneOfPoints(const CVertex* points, std::size_t n)
{
    CPlane plane;
    if (n == 0)
        return plane;
    double cx = 0.0, cy = 0.0, cz = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        cx += points[i].x;
        cy += points[i].y;
        cz += points[i].z;
    }
    const double inv = 1.0 / static_cast<double>(n);
    const CVertex centroid(cx * inv, cy * inv, cz * inv);
    plane.point = centroid;

    CMatrix2D<double> k;
    k.columns = 3;
    k.elements.assign(9, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double d[3] = {points[i].x - centroid.x, points[i].y - centroid.y, points[i].z - centroid.z};
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c <= r; ++c)
                At(k, r, c) += d[r] * d[c];
    }
    bool anyNonZero = false;
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c <= r; ++c) {
            double& v = At(k, r, c);
            v *= inv;
            // The limit applies to a variance: a standard deviation below 0.001 along an axis
            // counts as no spread.
            if (std::fabs(v) < 1e-6)
                v = 0.0;
            if (v != 0.0)
                anyNonZero = true;
        }
    // Coincident points span no plane: the normal stays the zero vector.
    if (!anyNonZero)
        return plane;
    // Only the lower triangle was summed, but the rotations and the elimination read both.
    MirrorLowerToUpper(k);

    // The rotations change j alone, because the eigenvectors must be those of the unrotated k.
    CMatrix2D<double> j = k;
    for (int rotation = 0; rotation < 50; ++rotation)
        if (JacobiRotate(j, 1e-12) < 1e-12)
            break;
    std::vector<double> eigen = DiagonalAboveTol(j, 1e-12);
    // Ascending order puts the direction of least spread in column 0, which becomes the normal.
    // The corners of a 2 x 2 square in z = 0 give the covariance diag(1, 1, 0), the eigenvalues 0,
    // 1, 1 and the normal (0, 0, 1).
    std::sort(eigen.begin(), eigen.end(), AscendingNaNLast);

    const CMatrix2D<double> vectors = Eigenvectors(k, eigen);
    CVektor normal(At(vectors, 0, 0), At(vectors, 1, 0), At(vectors, 2, 0));
    const double len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (len >= 1e-20)
        normal = CVektor(normal.x / len, normal.y / len, normal.z / len);
    plane.normal = normal;
    return plane;
}

CPlane BestFitPlane(const CMatrix2D<CVertex>& grid)
{
    // Points of an incomplete last row are left out, as in RowsOf.
    const std::size_t rows = grid.columns ? grid.elements.size() / grid.columns : 0;
    return BestFitPlaneOfPoints(grid.elements.data(), std::size_t(grid.columns) * rows);
}
