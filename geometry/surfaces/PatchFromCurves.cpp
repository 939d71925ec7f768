// Patches built from other geometry: from four boundary curves (with the
// twist correction from cross-boundary tangents), least-squares fits of
// point grids with and without tangent rows, and the four-row fit of the
// fillet sections.

#include "geometry/surfaces/CPatch.h"

#include "geometry/core/Bernstein.h"
#include "geometry/curves/CCseg.h"

#include <cstddef>
#include <vector>

namespace {

// The degree of the first segment of a curve (0 for none or a null curve).
int FirstSegmentDegree(const CCseg* curve)
{
    if (!curve || curve->segmentCount < 1 || curve->order.GetSize() < 1) return 0;
    return curve->GetSegmentOrder(0);
}

// The first degree + 1 control points of the curve's first segment, raised
// to that degree on a copy when it is lower. Points the curve lacks (a null
// or broken curve) are the origin.
std::vector<CVertex> FirstSegmentAtDegree(const CCseg* curve, int degree)
{
    std::vector<CVertex> points(std::size_t(degree) + 1);
    if (!curve) return points;
    CCseg copy(*curve);
    if (copy.segmentCount >= 1 && copy.GetSegmentOrder(0) < degree) copy.ElevateSegmentOrder(0, degree);
    const std::size_t first = copy.segmentStart.empty() ? 0 : copy.segmentStart[0];
    for (std::size_t k = 0; k < points.size() && first + k < copy.controlPoints.elements.size(); ++k)
        points[k] = copy.controlPoints.elements[first + k];
    return points;
}

// Sample parameters i / (n - 1) of n rows; a single row sits at 0.
double UniformParam(std::uint32_t i, std::uint32_t n)
{
    return n > 1 ? double(i) / double(n - 1) : 0.0;
}

// The common part of both grid fits: end rows interpolated, inner rows from
// the normal equations of the collocation matrix A (d + 1 columns) against
// the right-hand side rhs (one row per row of A), whose end-row parts are
// still to be subtracted here.
void SolveInnerRows(CMatrix2D<CVertex>& net, const CMatrix2D<double>& A, CMatrix2D<CVertex> rhs)
{
    const std::uint32_t C = net.GetColumns(), d = net.GetRows() - 1;
    const std::uint32_t rows = A.GetRows();
    for (std::uint32_t k = 0; k < rows; ++k)
        for (std::uint32_t c = 0; c < C; ++c) rhs(c, k) -= A(0, k) * net(c, 0) + A(d, k) * net(c, d);
    if (d < 2) return;
    // A' = the inner columns of A; solve (A'^T A') X = A'^T rhs.
    CMatrix2D<double> At(rows, d - 1);
    for (std::uint32_t k = 0; k < rows; ++k)
        for (std::uint32_t j = 1; j < d; ++j) At(k, j - 1) = A(j, k);
    CMatrix2D<double> normal(d - 1, d - 1);
    for (std::uint32_t r = 0; r + 1 < d; ++r)
        for (std::uint32_t c = 0; c + 1 < d; ++c) {
            double sum = 0.0;
            for (std::uint32_t k = 0; k < rows; ++k) sum += At(k, r) * At(k, c);
            normal(c, r) = sum;
        }
    CMatrix2D<double> inverse;
    if (!normal.Invert(inverse)) return;
    const CMatrix2D<CVertex> X = inverse.MultiplyPoints(At.MultiplyPoints(rhs));
    for (std::uint32_t r = 0; r + 1 < d; ++r)
        for (std::uint32_t c = 0; c < C; ++c) net(c, r + 1) = X(c, r);
}

// Collocation rows of the point samples: the end rows are the unit rows,
// the inner rows the Bernstein values at the uniform parameters.
void FillPointRows(CMatrix2D<double>& A, std::uint32_t M, std::uint32_t d)
{
    double b[kMaxBezierOrder + 1];
    for (std::uint32_t k = 0; k < M; ++k) {
        if (k == 0) {
            A(0, k) = 1.0;
        } else if (k == M - 1) {
            A(d, k) = 1.0;
        } else {
            BernsteinValues(UniformParam(k, M), int(d), b);
            for (std::uint32_t j = 0; j <= d; ++j) A(j, k) = b[j];
        }
    }
}

// The net of a grid fit: C columns and degree + 1 rows, the end rows taken
// from the grid's first and last row. False when nothing more is to do (a
// degree beyond the tables leaves the patch empty, a grid without rows
// leaves zero rows).
bool StartGridFit(CMatrix2D<CVertex>& net, const CMatrix2D<CVertex>& grid, std::uint32_t d)
{
    const std::uint32_t C = grid.GetColumns(), M = grid.GetRows();
    if (d > std::uint32_t(kMaxBezierOrder)) return false;
    net = CMatrix2D<CVertex>(C, d + 1);
    if (M == 0) return false;
    for (std::uint32_t c = 0; c < C; ++c) {
        net(c, 0) = grid(c, 0);
        net(c, d) = grid(c, M - 1);
    }
    return true;
}

}  // namespace

CPatch::CPatch(const CCseg* const curves[4])
{
    const int degreeU = FirstSegmentDegree(curves[0]) > 1 || FirstSegmentDegree(curves[1]) > 1 ? 3 : 1;
    const int degreeV = FirstSegmentDegree(curves[2]) > 1 || FirstSegmentDegree(curves[3]) > 1 ? 3 : 1;
    net = CMatrix2D<CVertex>(std::uint32_t(degreeU) + 1, std::uint32_t(degreeV) + 1);
    const std::vector<CVertex> first = FirstSegmentAtDegree(curves[0], degreeU);
    const std::vector<CVertex> last = FirstSegmentAtDegree(curves[1], degreeU);
    for (int i = 0; i <= degreeU; ++i) {
        net(i, 0) = first[std::size_t(i)];
        net(i, degreeV) = last[std::size_t(i)];
    }
    if (degreeV == 3) {
        // Only the inner points of the u sides: the corners are those of
        // curves 0 and 1.
        const std::vector<CVertex> uMin = FirstSegmentAtDegree(curves[2], 3);
        const std::vector<CVertex> uMax = FirstSegmentAtDegree(curves[3], 3);
        for (int j = 1; j <= 2; ++j) {
            net(0, j) = uMin[std::size_t(j)];
            net(degreeU, j) = uMax[std::size_t(j)];
        }
    }
    if (degreeU == 3 && degreeV == 3) {
        net(1, 1) = net(1, 0) + net(0, 1) - net(0, 0);
        net(2, 1) = net(2, 0) + net(3, 1) - net(3, 0);
        net(1, 2) = net(0, 2) + net(1, 3) - net(0, 3);
        net(2, 2) = net(3, 2) + net(2, 3) - net(3, 3);
    }
}

void CPatch::AddTwistFromCrossTangents(const CCseg* const curves[4])
{
    if (GetColumns() < 4 || GetRows() < 4) return;
    std::vector<CVertex> t[4];
    for (int s = 0; s < 4; ++s) {
        t[s] = FirstSegmentAtDegree(curves[s], 3);
        for (std::uint32_t k = 0; k < 4; ++k) {
            // A and B lie across the v sides: scaled by the chord of column
            // k; C and D by the chord of row k.
            const double chord = s < 2 ? Distance(net(k, 0), net(k, 3)) : Distance(net(0, k), net(3, k));
            CVertex& p = t[s][k];
            const double length = p.Length();
            p *= length < 1e-20 ? chord : chord / length;
        }
    }
    const std::vector<CVertex>&A = t[0], &B = t[1], &C = t[2], &D = t[3];
    net(1, 1) += (1.0 / 6.0) * ((C[1] - C[0]) + (A[1] - A[0]));
    net(2, 1) += (1.0 / 6.0) * ((D[0] - D[1]) + (A[2] - A[3]));
    net(1, 2) += (1.0 / 6.0) * ((C[2] - C[3]) + (B[0] - B[1]));
    net(2, 2) += (1.0 / 6.0) * ((D[3] - D[2]) + (B[3] - B[2]));
}

CPatch::CPatch(const CMatrix2D<CVertex>& grid, std::uint32_t degree)
{
    if (!StartGridFit(net, grid, degree)) return;
    const std::uint32_t M = grid.GetRows(), d = degree;
    CMatrix2D<double> A(d + 1, M);
    FillPointRows(A, M, d);
    SolveInnerRows(net, A, grid);
}

CPatch::CPatch(const CMatrix2D<CVertex>& grid, const CMatrix2D<CVertex>& tangents, std::uint32_t degree)
{
    if (!StartGridFit(net, grid, degree)) return;
    const std::uint32_t C = grid.GetColumns(), M = grid.GetRows(), d = degree;
    // Too narrow a tangent grid adds no conditions rather than reading
    // past its rows.
    const std::uint32_t K = tangents.GetColumns() >= C ? tangents.GetRows() : 0;
    CMatrix2D<double> A(d + 1, M + K);
    FillPointRows(A, M, d);
    CMatrix2D<CVertex> rhs(C, M + K);
    for (std::uint32_t k = 0; k < M; ++k)
        for (std::uint32_t c = 0; c < C; ++c) rhs(c, k) = grid(c, k);
    double b[kMaxBezierOrder + 1];
    for (std::uint32_t i = 0; i < K; ++i) {
        BernsteinDerivatives(UniformParam(i, K), int(d), b);
        for (std::uint32_t j = 0; j <= d; ++j) A(j, M + i) = b[j];
        for (std::uint32_t c = 0; c < C; ++c) rhs(c, M + i) = tangents(c, i);
    }
    SolveInnerRows(net, A, std::move(rhs));
}

void CPatch::FitThroughFourRows(double t1, double t2, const CVertex* row1, const CVertex* row2)
{
    const std::uint32_t C = GetColumns(), R = GetRows();
    if (R == 0)
        net.Resize(C, 4);
    else if (R < 4)
        net.Insert(1, 1, 4 - R, 0, CVertex());
    else if (R > 4)
        net.Remove(1, 1, R - 4);
    for (std::uint32_t c = 0; c < C; ++c) {
        net(c, 1) = row1[c];
        net(c, 2) = row2[c];
    }
    const double params[4] = {0.0, t1, t2, 1.0};
    InterpolateThroughRows(params);
}
