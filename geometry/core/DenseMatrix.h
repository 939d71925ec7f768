#pragma once
// Dense linear algebra on CMatrix2D<double> and the least-squares plane of a
// point set.
//
// a[r][c] is the element of row r and column c, elements[r * columns + c]. The
// square matrices have n = columns rows; an augmented matrix [A | b] has n + 1
// columns and n rows. The eigen-analysis is the classical one: Jacobi rotations
// for the eigenvalues of a symmetric matrix, Gaussian elimination with partial
// pivoting and back substitution for the null vectors of A - lambda I.
// Fill and SwapRows are members of the grid template itself.

#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CPlane.h"
#include "geometry/core/CVertex.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// a[r][c] = x[r] for every row r (rows beyond x keep their value).
void SetColumn(CMatrix2D<double>& a, uint32_t c, const std::vector<double>& x);
// Every element of magnitude strictly below tol becomes 0.
void ZeroSmall(CMatrix2D<double>& a, double tol);
// The upper triangle takes the values of the lower one.
void MirrorLowerToUpper(CMatrix2D<double>& a);
// (column, row) of the element of largest magnitude strictly below the
// diagonal; the first one on ties; (0, 0) with fewer than two rows.
std::pair<uint32_t, uint32_t> MaxOffDiagonal(const CMatrix2D<double>& a);
// n values: a[i][i] when its magnitude is greater than tol, else 0.
std::vector<double> DiagonalAboveTol(const CMatrix2D<double>& a, double tol);
// One Jacobi rotation of a symmetric matrix on its largest off-diagonal
// element, unless that element is below tol relative to the largest diagonal
// element. Returns that ratio. Eigenvectors are not accumulated.
double JacobiRotate(CMatrix2D<double>& a, double tol);
// Fills m with the eliminated augmented matrix [A | b] (partial pivoting). The
// last column is never tested, so a singular A - lambda I still eliminates.
// False for an empty matrix, a pivot of magnitude in (0, 1e-12), or arguments
// that do not fit (fewer than n rows, fewer right-hand values than rows).
bool GaussEliminate(const CMatrix2D<double>& a, CMatrix2D<double>& m, const std::vector<double>& b);
// Solves an eliminated augmented matrix m into x (resized to n; new values
// 1.0, so a free variable takes 1). The right-hand column of m is consumed.
void BackSubstitute(CMatrix2D<double>& m, std::vector<double>& x);
// One unit eigenvector per eigenvalue, as the columns of the result; a column
// stays 0 when the elimination for its eigenvalue fails.
CMatrix2D<double> Eigenvectors(const CMatrix2D<double>& a, const std::vector<double>& lambda);

// Least-squares plane of all points of a grid: the centroid and the unit
// eigenvector of the smallest eigenvalue of the covariance. No points, or
// points that all coincide, give the centroid (the origin when empty) with a
// zero normal.
CPlane BestFitPlane(const CMatrix2D<CVertex>& grid);
// The same for n points in a row; the point lists share it.
CPlane BestFitPlaneOfPoints(const CVertex* points, std::size_t n);
