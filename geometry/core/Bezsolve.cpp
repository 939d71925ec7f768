#include "geometry/core/Bezsolve.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "geometry/core/Bernstein.h"

#include <cmath>

namespace {

// +1 or -1 by the sign bit, so +0 counts as positive and -0 as negative.
inline double SignOf(double x) { return std::signbit(x) ? -1.0 : 1.0; }

// Walks the control polygon for a start value of the Newton steps. Returns
// false when neither side of the first crossing is monotone.
bool StartValueFromPolygon(const double* c, int n, double& d)
{
    const double s = -SignOf(c[0]);
    bool crossed = false;
    bool before = true;
    bool after = true;
    for (int j = 1; j <= n; ++j) {
        const double D = c[j] - c[j - 1];
        const bool towardsRoot = SignOf(D) * s > 0.0;
        if (!crossed) {
            if (!towardsRoot)
                before = false;
            if (SignOf(c[j]) * s > 0.0) {
                crossed = true;
                d = ((j - 1) * c[j] - j * c[j - 1]) / (D * n);
            }
        } else if (!towardsRoot) {
            after = false;
        }
    }
    if (!crossed)
        return false;
    if (before && after)
        return true;
    if (before) {
        d = std::fmax(0.0, d - 0.5 / n);
        return true;
    }
    if (after) {
        d = std::fmin(1.0, d + 0.5 / n);
        return true;
    }
    return false;
}

// Value at u of the Bezier polynomial with the control values c[0..n].
double BezierValue(const double* c, int n, double u)
{
    double b[kMaxBezierOrder + 1];
    BernsteinValues(u, n, b);
    double f = 0.0;
    for (int j = 0; j <= n; ++j)
        f += c[j] * b[j];
    return f;
}

// A root in [0, 1] of a polynomial whose end values c[0] and c[n] differ in
// sign, by bisection of that sign change.
double BisectRoot(const double* c, int n)
{
    double lo = 0.0, hi = 1.0;
    const bool startNegative = std::signbit(c[0]);
    for (int k = 0; k < 64 && hi - lo > 1e-16; ++k) {
        const double mid = 0.5 * (lo + hi);
        const double f = BezierValue(c, n, mid);
        if (f == 0.0)
            return mid;
        if (std::signbit(f) == startNegative)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

bool AllFinite(const double* c, int n)
{
    for (int j = 0; j <= n; ++j)
        if (!std::isfinite(c[j]))
            return false;
    return true;
}

} // namespace

double BezsolveGeneral(const double* coeffs, int n)
{
    if (n < 1 || n > kMaxBezierOrder || !AllFinite(coeffs, n))
        return -1.0;
    double c[kMaxBezierOrder + 1];
    for (int j = 0; j <= n; ++j)
        c[j] = coeffs[j];
    double u0 = 0.0, u1 = 1.0;
    double d = 0.0;

    for (int halvings = 0;; ++halvings) {
        if (StartValueFromPolygon(c, n, d))
            break;
        if (halvings == 10) {
            ShowMessageBox("Bezsolve: Point of Inflection cannot be removed.", MB_OK);
            return -1.0;
        }
        // De Casteljau at the middle: the left half collects the first
        // value of every level, the right half the last; both end in the
        // shared middle value left[n] == right[0].
        double left[kMaxBezierOrder + 1], right[kMaxBezierOrder + 1];
        {
            double tri[kMaxBezierOrder + 1];
            for (int j = 0; j <= n; ++j)
                tri[j] = c[j];
            left[0] = tri[0];
            right[n] = tri[n];
            for (int level = 1; level <= n; ++level) {
                for (int j = 0; j <= n - level; ++j)
                    tri[j] = 0.5 * (tri[j] + tri[j + 1]);
                left[level] = tri[0];
                right[n - level] = tri[n - level];
            }
        }
        const double mid = 0.5 * (u0 + u1);
        if (SignOf(c[0] * left[n]) > 0.0) {
            for (int j = 0; j <= n; ++j)
                c[j] = right[j];
            u0 = mid;
        } else {
            for (int j = 0; j <= n; ++j)
                c[j] = left[j];
            u1 = mid;
        }
    }

    double bn[kMaxBezierOrder + 1], bn1[kMaxBezierOrder + 1], bn2[kMaxBezierOrder + 1];
    bool converged = false;
    for (int step = 0; step < 50; ++step) {
        BernsteinValues(d, n, bn);
        BernsteinValues(d, n - 1, bn1);
        BernsteinValues(d, n - 2, bn2);
        double f = 0.0, f1 = 0.0, f2 = 0.0;
        for (int j = 0; j <= n; ++j)
            f += c[j] * bn[j];
        for (int j = 0; j < n; ++j)
            f1 += (c[j + 1] - c[j]) * bn1[j];
        for (int j = 0; j < n - 1; ++j)
            f2 += (c[j + 2] - 2.0 * c[j + 1] + c[j]) * bn2[j];
        f1 *= n;
        f2 *= double(n) * (n - 1);

        const double e = f1 * f1 - 2.0 * f * f2;
        double h;
        if (e < 0.0 || std::fabs(f2) < 1e-6)
            h = f1 != 0.0 ? -f / f1 : 0.0;
        else
            h = (SignOf(f1) * std::sqrt(e) - f1) / f2;
        d += h;
        // Coefficients near the end of the double range overflow here; the
        // estimate is then no root at all.
        if (!std::isfinite(d))
            return std::nan("");
        // On the magnitude: a large step towards smaller parameters is no
        // sign of convergence and must not end the refinement.
        if (!(std::fabs(h) >= 1e-8)) {
            converged = true;
            break;
        }
    }
    if (!converged)
        ShowMessageBox("Bezsolve: No convergence.", MB_OK);
    // Started at a crossing of the control polygon that the curve does not
    // share (the polygon crosses zero more often than the curve), the steps
    // can run out of the interval to a root of the polynomial beyond it, or
    // wander without end; the clamped end or the last estimate is then no
    // root at all (and after convergence nothing said so). The sign change
    // between the interval's ends is bisected instead.
    if ((!converged || !(d >= 0.0 && d <= 1.0)) && c[0] * c[n] < 0.0)
        d = BisectRoot(c, n);
    if (!(d >= 0.0))
        d = 0.0;
    if (d > 1.0)
        d = 1.0;
    return u0 + d * (u1 - u0);
}

double Bezsolve(const double* c, int n, double a, double b)
{
    if (n < 1 || !AllFinite(c, n))
        return -1.0;
    const double c0 = c[0], cn = c[n];
    if (std::fabs(c0) > std::fabs(cn) * 1e9)
        return b;
    if (std::fabs(cn) > std::fabs(c0) * 1e9)
        return a;
    if (c0 * cn > 0.0) {
        ShowMessageBox("Bezsolve: Equal sign on both ends.", MB_OK);
        return -1.0;
    }

    double u;
    if (n == 1) {
        u = c0 / (c0 - c[1]);
    } else if (n == 2) {
        const double g = c0 - 2.0 * c[1] + c[2];
        if (std::fabs(g) > 1e-8) {
            const double q = std::copysign(std::sqrt(std::fmax(0.0, c[1] * c[1] - c[2] * c0)), c0);
            u = (c0 - c[1] - q) / g;
        } else {
            u = c0 / (c0 - c[2]);
        }
    } else {
        u = BezsolveGeneral(c, n);
        if (std::isnan(u))
            return -1.0;
    }
    // NaN (both ends zero) falls to the lower clamp like every local root.
    if (!(u >= 1e-15))
        u = 1e-15;
    if (u > 1.0)
        u = 1.0;
    return a + u * (b - a);
}

double QuadraticRootPlus(double a, double b, double c)
{
    if (std::fabs(a) > 0.0 && std::fabs(b) / std::fabs(a) < 1e12) {
        const double p = b / (2.0 * a);
        const double D = p * p - c / a;
        return D > 0.0 ? -p + std::sqrt(D) : -p;
    }
    return std::fabs(b) > 0.0 ? -c / b : 0.0;
}

double QuadraticRootMinus(double a, double b, double c)
{
    if (std::fabs(a) > 0.0 && std::fabs(b) / std::fabs(a) < 1e12) {
        const double p = b / (2.0 * a);
        const double D = p * p - c / a;
        return D > 0.0 ? -p - std::sqrt(D) : -p;
    }
    return std::fabs(b) > 0.0 ? -c / b : 0.0;
}
