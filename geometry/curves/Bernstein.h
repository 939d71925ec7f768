#pragma once
// Bernstein basis of Bezier segments and surface patches.
//
// The binomial coefficients come from one constant table of 16 rows, so a
// degree may be 0 to 15; every evaluation routine keeps its scratch values in
// fixed arrays of kMaxBezierOrder + 1 entries and allocates nothing.

// Highest polynomial degree (segment order) the Bezier routines accept.
inline constexpr int kMaxBezierOrder = 15;

// C(n, k) for 0 <= k <= n <= 15; 0 outside that range.
double Binomial(int n, int k);

// Writes B(i, n)(t) = C(n, i) t^i (1 - t)^(n - i) for i = 0..n into out[0..n].
// A degree outside 0..15 writes nothing.
void BernsteinValues(double t, int n, double* out);
