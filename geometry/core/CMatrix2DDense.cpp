// The dense-matrix members of the grid template: thin forms of the routines
// in DenseMatrix.cpp, which the rest of the kernel also calls directly.

#include "geometry/core/CMatrix2D.h"
#include "geometry/core/DenseMatrix.h"

// Each member hands its own grid to the free function of the same name. The leading :: is needed:
// inside a member the plain name finds the member itself, whose parameter list does not fit the
// call.
template <>
void CMatrix2D<double>::SetColumn(std::uint32_t c, const std::vector<double>& x)
{
    ::SetColumn(*this, c, x);
}

template <>
void CMatrix2D<double>::ZeroSmall(double tol)
{
    ::ZeroSmall(*this, tol);
}

template <>
void CMatrix2D<double>::MirrorLowerToUpper()
{
    ::MirrorLowerToUpper(*this);
}

template <>
std::pair<std::uint32_t, std::uint32_t> CMatrix2D<double>::MaxOffDiagonal() const
{
    return ::MaxOffDiagonal(*this);
}

template <>
std::vector<double> CMatrix2D<double>::DiagonalAboveTol(double tol) const
{
    return ::DiagonalAboveTol(*this, tol);
}

template <>
double CMatrix2D<double>::JacobiRotate(double tol)
{
    return ::JacobiRotate(*this, tol);
}

// The matrix and b go in as const; output can only travel through m and the returned bool.
template <>
bool CMatrix2D<double>::GaussEliminate(CMatrix2D<double>& m, const std::vector<double>& b) const
{
    return ::GaussEliminate(*this, m, b);
}

template <>
void CMatrix2D<double>::BackSubstitute(std::vector<double>& x)
{
    ::BackSubstitute(*this, x);
}

template <>
CMatrix2D<double> CMatrix2D<double>::Eigenvectors(const std::vector<double>& lambda) const
{
    return ::Eigenvectors(*this, lambda);
}

// This one is specialised for a grid of CVertex, not of double, so it exists for point matrices
// alone.
template <>
CPlane CMatrix2D<CVertex>::BestFitPlane() const
{
    return ::BestFitPlane(*this);
}
