#include "Lumo_Techno/passdesign/ShapeFormulas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {


struct RoundedSquareTerms {
    double R, r, u, D;
};

RoundedSquareTerms RoundedSquare(double x)
{
    RoundedSquareTerms t;
    t.R = RoundedSquareFlankRadius(x);
    t.r = RoundedSquareCornerRadius(x);
    t.u = x / 2.0 - t.r;
    t.D = std::sqrt(2.0 * (t.R - t.r) * (t.R - t.r) - t.u * t.u);
    return t;
}

// Green's theorem on the quarter: side arc, flank line, top arc. The flank
// normal angle psi solves (a - d) cos psi - (b - c) sin psi = c - d. Stable
// where the closed form divides by cos or sin of the flank angle.
double RhombAreaByBoundary(double a, double b, double c, double d)
{
    const double K = std::hypot(a - d, b - c);
    const double beta = std::atan2(b - c, a - d);
    const double psi = std::acos(std::clamp((c - d) / K, -1.0, 1.0)) - beta;
    const double cs = std::cos(psi), sn = std::sin(psi);
    const double p2x = a - d + d * cs, p2y = d * sn; // end of the side arc
    const double p1x = c * cs, p1y = b - c + c * sn; // start of the top arc
    const double quarter = 0.5 * (d * d * psi + (a - d) * d * sn + (p2x * p1y - p2y * p1x) +
                                  c * c * (std::numbers::pi / 2.0 - psi) + (b - c) * c * cs);
    return 4.0 * quarter;
}

// Area of the oval of half sizes p >= q.
double OvalAreaOfHalves(double p, double q)
{
    const double R = p * (p + q) / (2.0 * q);
    const double e = q * q / p;
    return std::numbers::pi * R * R - 2.0 * (std::asin((R - q) / (R - e)) * (R * R - e * e) + (p - e) * (R - q));
}

} // namespace

double RoundedSquareFlankRadius(double x)
{
    return 0.8659072 * x + 7.164087;
}

double RoundedSquareCornerRadius(double x)
{
    return 0.090927713 * x + 1.101983;
}

double EqualAreaDiameter(double A)
{
    return 2.0 * std::sqrt(A / std::numbers::pi);
}

double RoundedSquareCorrection(double x)
{
    const RoundedSquareTerms t = RoundedSquare(x);
    return 2.0 * (t.R - std::fabs(t.u - t.D) * std::sqrt(0.5));
}

double RoundedSquareArea(double x)
{
    const RoundedSquareTerms t = RoundedSquare(x);
    const double f = std::fabs(t.u - t.D) / 2.0;
    return std::numbers::pi * t.R * t.R - 4.0 * (std::atan(f / (f + t.u)) * (t.R * t.R - t.r * t.r) + f * t.u);
}

double RhombArea(double W, double H, double c, double d)
{
    const double a = W / 2.0, b = H / 2.0;
    const double E = (a - d) * (a - d);
    const double F = (c - d) * (c - d);
    const double G = std::sqrt((b - c) * (b - c) + E - F);
    // E == F (the width twice the top radius) gives atan of infinity: the
    // flank is vertical and the terms over cos phi cancel. Near there, and
    // where sin phi vanishes, the boundary integral takes over.
    const double phi = std::atan((G * (c - d) + (a - d) * (b - c)) / (E - F));
    const double s = std::sin(phi), t = std::cos(phi);
    if (!std::isfinite(phi) || std::fabs(s) < 1e-4 || std::fabs(t) < 1e-4)
        return RhombAreaByBoundary(a, b, c, d);
    return 2.0 * (a * c * (1.0 / t - 1.0) + a * b + b * d * (1.0 / s - 1.0) +
                  c * d * (1.0 / s - 1.0) * (1.0 / t - 1.0) + (phi - s / t) * c * c +
                  (std::numbers::pi / 2.0 - phi - t / s) * d * d);
}

double OvalArea(double x, double y)
{
    if (std::fabs(x - y) < 1e-6) {
        const double d = (x + y) / 2.0;
        return std::numbers::pi * d * d / 4.0;
    }
    return OvalAreaOfHalves(std::max(x, y) / 2.0, std::min(x, y) / 2.0);
}

double OvalSmallerSize(double w, double A)
{
    if (A > std::numbers::pi * w * w / 4.0)
        return OvalLargerSize(w, A);
    const double p = w / 2.0;
    double pEnd = p, otherEnd = A / (2.0 * w);
    double mid = (pEnd + otherEnd) / 2.0;
    for (int step = 0; step < kMaxBisectionSteps; ++step) {
        mid = (pEnd + otherEnd) / 2.0;
        const double area = OvalArea(w, 2.0 * mid);
        if (A > area)
            otherEnd = mid;
        else if (A < area)
            pEnd = mid;
        else
            break;
        if (std::fabs(pEnd - otherEnd) <= 1e-8 * std::fabs(pEnd))
            break;
    }
    return 2.0 * mid;
}

double OvalLargerSize(double h, double A)
{
    if (A < std::numbers::pi * h * h / 4.0)
        return OvalSmallerSize(h, A);
    const double q = h / 2.0;
    double areaEnd = A / h, qEnd = q;
    double mid = (areaEnd + qEnd) / 2.0;
    for (int step = 0; step < kMaxBisectionSteps; ++step) {
        mid = (areaEnd + qEnd) / 2.0;
        const double area = OvalArea(2.0 * mid, h);
        if (A < area)
            areaEnd = mid;
        else if (A > area)
            qEnd = mid;
        else
            break;
        if (std::fabs(areaEnd - qEnd) <= 1e-8 * std::fabs(areaEnd))
            break;
    }
    return 2.0 * mid;
}

double LensArea(double x, double y)
{
    const double a = std::min(x, y); // height
    const double b = std::max(x, y); // width
    const double R = (a * a + b * b) / (4.0 * a);
    // a == b is the circle: atan of infinity gives its half turn.
    return 2.0 * (std::atan((b / 2.0) / (R - a / 2.0)) * R * R - (R - a / 2.0) * b / 2.0);
}

double LensLargerSize(double h, double A)
{
    if (A < std::numbers::pi * h * h / 4.0)
        return LensSmallerSize(h, A);
    double areaEnd = 2.0 * A / h, hEnd = h;
    double mid = (areaEnd + hEnd) / 2.0;
    for (int step = 0; step < kMaxBisectionSteps; ++step) {
        mid = (areaEnd + hEnd) / 2.0;
        const double area = LensArea(h, mid);
        if (A > area)
            hEnd = mid;
        else if (A < area)
            areaEnd = mid;
        else
            break;
        if (std::fabs(areaEnd - hEnd) / std::fabs(areaEnd) <= 1e-8)
            break;
    }
    return mid;
}

double LensSmallerSize(double w, double A)
{
    if (A > std::numbers::pi * w * w / 4.0)
        return LensLargerSize(w, A);
    double wEnd = w, zeroEnd = 0.0;
    double mid = (wEnd + zeroEnd) / 2.0;
    for (int step = 0; step < kMaxBisectionSteps; ++step) {
        mid = (wEnd + zeroEnd) / 2.0;
        const double area = LensArea(mid, w);
        if (A > area)
            zeroEnd = mid;
        else if (A < area)
            wEnd = mid;
        else
            break;
        if (std::fabs(wEnd - zeroEnd) / std::fabs(wEnd) <= 1e-8)
            break;
    }
    return mid;
}

int BisectionSteps(double width)
{
    // The logarithm of a width that is not positive is not finite, and
    // turning that into an int is undefined.
    if (!(width > 1e-6))
        return 1;
    return std::max(1, static_cast<int>(std::min(std::ceil(std::log2(width / 1e-6)), double(kMaxBisectionSteps))));
}
