#include "geometry/core/Bernstein.h"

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

using IntRows = std::array<std::array<std::int32_t, kMaxBezierOrder + 1>, kMaxBezierOrder + 1>;

constexpr IntRows MakeIntegerTable()
{
    IntRows rows{};
    for (int n = 0; n <= kMaxBezierOrder; ++n)
        for (int k = 0; k <= n; ++k)
            rows[n][k] = static_cast<std::int32_t>(kBinomial[n][k]);
    return rows;
}

constexpr IntRows kBinomialInt = MakeIntegerTable();

// [n][i][h] = C(i, h) / C(n, h); entries beyond h = i stay 0.
using RatioTable = std::array<std::array<std::array<double, kMaxBezierOrder + 1>, kMaxBezierOrder + 1>,
                              kMaxBezierOrder + 1>;

constexpr RatioTable MakeRatioTable()
{
    RatioTable r{};
    for (int n = 1; n <= kMaxBezierOrder; ++n)
        for (int i = 0; i <= n; ++i)
            for (int h = 0; h <= i; ++h)
                r[n][i][h] = kBinomial[i][h] / kBinomial[n][h];
    return r;
}

constexpr RatioTable kPowerToBezier = MakeRatioTable();

template <class T>
void PowerToBezierImpl(const T* a, int n, double s, T* b)
{
    if (n < 1 || n > kMaxBezierOrder)
        return;
    // Scaled coefficients first, so a and b may be the same array.
    T scaled[kMaxBezierOrder + 1];
    double sp = 1.0;
    for (int h = 0; h <= n; ++h) {
        scaled[h] = a[h] * sp;
        sp *= s;
    }
    for (int i = 0; i <= n; ++i) {
        T sum = scaled[0] * kPowerToBezier[n][i][0];
        for (int h = 1; h <= i; ++h)
            sum = sum + scaled[h] * kPowerToBezier[n][i][h];
        b[i] = sum;
    }
}


} // namespace

double Binomial(int n, int k)
{
    if (n < 0 || n > kMaxBezierOrder || k < 0 || k > n)
        return 0.0;
    return kBinomial[n][k];
}

void BernsteinValuesOfAnyDegree(double t, int n, double* out)
{
    if (n < 0 || n > kMaxBezierOrder)
        return;
    BernsteinRecurrence(t, n, kBinomial[n].data(), out);
}

const std::int32_t* BinomialRow(int n)
{
    if (n < 0 || n > kMaxBezierOrder)
        return nullptr;
    return kBinomialInt[n].data();
}

const double* PowerToBezierRow(int n, int i)
{
    if (n < 1 || n > kMaxBezierOrder || i < 0 || i > n)
        return nullptr;
    return kPowerToBezier[n][i].data();
}

void PowerToBezier(const CVertex* a, int n, double s, CVertex* b)
{
    PowerToBezierImpl(a, n, s, b);
}

void PowerToBezier(const double* a, int n, double s, double* b)
{
    PowerToBezierImpl(a, n, s, b);
}

void BernsteinDerivatives(double t, int n, double* out)
{
    if (n < 0 || n > kMaxBezierOrder)
        return;
    if (n == 0) {
        out[0] = 0.0;
        return;
    }
    // Powers of (1 - t) in place: out[i] = (1 - t)^(n - i).
    const double s = 1.0 - t;
    out[n] = 1.0;
    for (int i = n - 1; i >= 0; --i)
        out[i] = out[i + 1] * s;
    // Left to right: out[j + 1] still holds its power when out[j] is built.
    // The j t^(j - 1) term is skipped for j = 0, so t = 0 gives no 0 * inf.
    double tj = 1.0, tjm1 = 0.0;
    for (int j = 0; j < n; ++j) {
        const double first = j > 0 ? j * tjm1 * out[j] : 0.0;
        out[j] = (first - (n - j) * tj * out[j + 1]) * kBinomial[n][j];
        tjm1 = tj;
        tj *= t;
    }
    out[n] = n * tjm1;
}
