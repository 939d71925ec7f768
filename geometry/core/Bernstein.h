#pragma once
// Bernstein basis of Bezier segments and surface patches.
//
// The binomial coefficients come from one constant table of 16 rows, so a
// degree may be 0 to 15; every evaluation routine keeps its scratch values in
// fixed arrays of kMaxBezierOrder + 1 entries and allocates nothing.

#include "geometry/core/CVertex.h"

#include <cstdint>
#include <type_traits>

// Highest polynomial degree (segment order) the Bezier routines accept.
inline constexpr int kMaxBezierOrder = 15;

// C(n, k) for 0 <= k <= n <= 15; 0 outside that range.
double Binomial(int n, int k);

// BernsteinValues for any degree, out of line.
void BernsteinValuesOfAnyDegree(double t, int n, double* out);

// The values' recurrence: powers of (1 - t) from the top down, then scaled
// by C(n, i) t^i. The degree is an int or a compile-time constant (whose
// loops unroll); either gives the same values to the bit.
template <class Degree>
inline void BernsteinRecurrence(double t, Degree n, const double* binomials, double* out)
{
    const double s = 1.0 - t;
    out[n] = 1.0;
    for (int i = n - 1; i >= 0; --i)
        out[i] = out[i + 1] * s;
    double tp = 1.0;
    for (int i = 0; i <= n; ++i) {
        out[i] *= binomials[i] * tp;
        tp *= t;
    }
}

// BernsteinValues of degree 1 to 3 (nearly every patch the section tracing
// evaluates, several times per point), inline, the binomials the table's.
template <int N>
inline void BernsteinValuesOfLowDegree(double t, double* out)
{
    static_assert(N >= 1 && N <= 3);
    constexpr double kBinomials[4][4] = {{1.0}, {1.0, 1.0}, {1.0, 2.0, 1.0}, {1.0, 3.0, 3.0, 1.0}};
    BernsteinRecurrence(t, std::integral_constant<int, N>{}, kBinomials[N], out);
}

// Writes B(i, n)(t) = C(n, i) t^i (1 - t)^(n - i) for i = 0..n into out[0..n].
// A degree outside 0..15 writes nothing.
inline void BernsteinValues(double t, int n, double* out)
{
    switch (n) {
    case 1: return BernsteinValuesOfLowDegree<1>(t, out);
    case 2: return BernsteinValuesOfLowDegree<2>(t, out);
    case 3: return BernsteinValuesOfLowDegree<3>(t, out);
    default: return BernsteinValuesOfAnyDegree(t, n, out);
    }
}

// Row n of the binomial table as integers, C(n, 0) .. C(n, n); null for n
// outside 0..15. The rows live for the whole process.
const std::int32_t* BinomialRow(int n);

// R(n, i, h) = C(i, h) / C(n, h) for h = 0..i: the weights that turn the
// power-basis coefficients a_h of a degree-n polynomial into its Bezier
// control points, b_i = sum_{h <= i} R(n, i, h) a_h. Null unless
// 1 <= n <= 15 and 0 <= i <= n.
const double* PowerToBezierRow(int n, int i);

// Bezier control points b[0..n] of the polynomial sum_h a[h] t^h restricted
// to t in [0, s] (s = 1: the whole unit interval), each b_i =
// sum_{h <= i} R(n, i, h) s^h a_h. Writes nothing for a degree outside 1..15.
void PowerToBezier(const CVertex* a, int n, double s, CVertex* b);
void PowerToBezier(const double* a, int n, double s, double* b);

// Writes d/dt B(i, n)(t) for i = 0..n into out[0..n]; they sum to 0. Degree
// 0 gives out[0] = 0; a degree outside 0..15 writes nothing.
void BernsteinDerivatives(double t, int n, double* out);

// b - a, component by component: the control points of a derivative are
// such differences of neighbouring control points.
inline CVertex ControlPointDifference(const CVertex& a, const CVertex& b)
{
    return CVertex(b.x - a.x, b.y - a.y, b.z - a.z);
}
