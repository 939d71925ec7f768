#pragma once
// Collocation matrices of the Bezier interpolation used by the patch
// fitting, the row interpolation of point grids and the blend surfaces.

#include "geometry/core/CMatrix2D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// TensorSumOfCells with the loops' lengths fixed where FixedC and FixedR
// are not 0: the same operations in the same order.
template <std::uint32_t FixedC, std::uint32_t FixedR, class Cell>
CVertex TensorSumOfCellsSized(const Cell* cells, std::uint32_t C, std::uint32_t R, const double* u, const double* v)
{
    const std::uint32_t columns = FixedC ? FixedC : C, rows = FixedR ? FixedR : R;
    double x = 0.0, y = 0.0, z = 0.0;
    for (std::uint32_t r = 0; r < rows; ++r) {
        double rx = 0.0, ry = 0.0, rz = 0.0;
        const Cell* row = cells + std::size_t(r) * columns;
        for (std::uint32_t c = 0; c < columns; ++c) {
            rx += u[c] * row[c].x;
            ry += u[c] * row[c].y;
            rz += u[c] * row[c].z;
        }
        x += v[r] * rx;
        y += v[r] * ry;
        z += v[r] * rz;
    }
    return CVertex(x, y, z);
}

// Sum over rows r of v[r] times the sum over columns c of u[c] times the
// cell (c, r) of C x R cells stored row by row; a cell is anything with x,
// y and z. Patch evaluation sums its nets through this one loop, so a net
// on the stack gives the same values as a matrix. The nets of bicubic and
// lower patches and their differences (most of what the section tracing
// sums, thousands of times per plane) go through loops of fixed length.
template <class Cell>
CVertex TensorSumOfCells(const Cell* cells, std::uint32_t C, std::uint32_t R, const double* u, const double* v)
{
    switch (C * 32 + R) {
    case 2 * 32 + 2: return TensorSumOfCellsSized<2, 2>(cells, C, R, u, v);
    case 2 * 32 + 3: return TensorSumOfCellsSized<2, 3>(cells, C, R, u, v);
    case 2 * 32 + 4: return TensorSumOfCellsSized<2, 4>(cells, C, R, u, v);
    case 3 * 32 + 2: return TensorSumOfCellsSized<3, 2>(cells, C, R, u, v);
    case 3 * 32 + 3: return TensorSumOfCellsSized<3, 3>(cells, C, R, u, v);
    case 3 * 32 + 4: return TensorSumOfCellsSized<3, 4>(cells, C, R, u, v);
    case 4 * 32 + 2: return TensorSumOfCellsSized<4, 2>(cells, C, R, u, v);
    case 4 * 32 + 3: return TensorSumOfCellsSized<4, 3>(cells, C, R, u, v);
    case 4 * 32 + 4: return TensorSumOfCellsSized<4, 4>(cells, C, R, u, v);
    default: return TensorSumOfCellsSized<0, 0>(cells, C, R, u, v);
    }
}

// The (n + 1) x (n + 1) matrix whose row i holds B(j, n)(t[i]), j = 0 .. n,
// for the n + 1 parameters t. Rows 0 and n are the unit rows e_0 and e_n
// (the values at t = 0 and t = 1) whatever t[0] and t[n] say. Empty for no
// parameters or a degree beyond the Bernstein tables (more than 16 values).
CMatrix2D<double> BernsteinCollocationMatrix(const std::vector<double>& t);
