#include "geometry/curves/Bernstein.h"

#include <array>

namespace {

using BinomialRows = std::array<std::array<double, kMaxBezierOrder + 1>, kMaxBezierOrder + 1>;

// Built at compile time: no start-up order to worry about, and the table is
// read-only, so parallel loops may evaluate curves without any lock.
constexpr BinomialRows MakeBinomialTable()
{
    BinomialRows rows{};
    for (int n = 0; n <= kMaxBezierOrder; ++n) {
        rows[n][0] = 1.0;
        for (int k = 1; k <= n; ++k)
            rows[n][k] = rows[n - 1][k - 1] + (k < n ? rows[n - 1][k] : 0.0);
    }
    return rows;
}

constexpr BinomialRows kBinomial = MakeBinomialTable();

} // namespace

double Binomial(int n, int k)
{
    if (n < 0 || n > kMaxBezierOrder || k < 0 || k > n)
        return 0.0;
    return kBinomial[n][k];
}

void BernsteinValues(double t, int n, double* out)
{
    if (n < 0 || n > kMaxBezierOrder)
        return;
    // Powers of (1 - t) from the top down, then scaled by C(n, i) t^i.
    const double s = 1.0 - t;
    out[n] = 1.0;
    for (int i = n - 1; i >= 0; --i)
        out[i] = out[i + 1] * s;
    double tp = 1.0;
    for (int i = 0; i <= n; ++i) {
        out[i] *= kBinomial[n][i] * tp;
        tp *= t;
    }
}
