#pragma once
// Roots of one-dimensional polynomials in Bezier (Bernstein) form, and the
// two roots of a quadratic.
//
// The plane sections of Bezier nets hand a row of signed distances to
// Bezsolve to find where the row crosses the plane. The three messages it
// can raise go through ShowMessageBox, which hands them to the UI thread
// when called from a worker or an OpenMP thread, so Bezsolve may run on any
// thread.

// Root of the polynomial with Bezier coefficients c[0..n] (degree n >= 1) on
// the local range [0, 1], mapped onto [a, b]. The caller makes sure c[0] and
// c[n] differ in sign; equal signs show "Bezsolve: Equal sign on both ends."
// and answer -1. An end value that is negligible against the other (1e-9)
// is taken as the root at once. Coefficients that are not finite (or whose
// arithmetic overflows) have no root: -1.
double Bezsolve(const double* c, int n, double a, double b);

// Local root in [0, 1] of the polynomial with Bezier coefficients c[0..n],
// degree 3 <= n <= 15: a start value from the control polygon (after at most
// 10 halvings), refined by second-order Newton steps. -1 when the start
// value cannot be found, for a degree outside 1..15 or for coefficients that
// are not finite; NaN when the refinement overflows.
double BezsolveGeneral(const double* c, int n);

// The two roots of a x^2 + b x + c: -p + sqrt(D) and -p - sqrt(D) with
// p = b / 2a and D = p^2 - c / a; both -p when D <= 0. When a is negligible
// against b (ratio 1e12) the linear root -c / b; 0 when a and b are both 0.
double QuadraticRootPlus(double a, double b, double c);
double QuadraticRootMinus(double a, double b, double c);
