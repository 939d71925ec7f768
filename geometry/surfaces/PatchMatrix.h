#pragma once
// Collocation matrices of the Bezier interpolation used by the patch
// fitting, the row interpolation of point grids and the blend surfaces.

#include "geometry/core/CMatrix2D.h"

#include <vector>

// The (n + 1) x (n + 1) matrix whose row i holds B(j, n)(t[i]), j = 0 .. n,
// for the n + 1 parameters t. Rows 0 and n are the unit rows e_0 and e_n
// (the values at t = 0 and t = 1) whatever t[0] and t[n] say. Empty for no
// parameters or a degree beyond the Bernstein tables (more than 16 values).
CMatrix2D<double> BernsteinCollocationMatrix(const std::vector<double>& t);
