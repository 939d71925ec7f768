#include "geometry/curves/BezierIntegrals.h"

#include "geometry/core/Bernstein.h"

#include <array>
#include <numbers>

namespace {

// C(n, k) for n up to 3 * 15 - 1 = 44 (and a little room): the volume
// weights need C(3n - 1, .). Every entry is an integer below 2^53 and
// therefore exact in a double.
constexpr int kBinomRows = 48;

struct BinomialTable {
    std::array<std::array<double, kBinomRows>, kBinomRows> c{};
    constexpr BinomialTable()
    {
        for (int n = 0; n < kBinomRows; ++n) {
            c[n][0] = 1.0;
            for (int k = 1; k <= n; ++k)
                c[n][k] = c[n - 1][k - 1] + (k <= n - 1 ? c[n - 1][k] : 0.0);
        }
    }
};

constexpr BinomialTable kBinom{};

inline double C(int n, int k) { return kBinom.c[n][k]; }

inline bool OrderOk(int n) { return n >= 1 && n <= kMaxBezierOrder; }

} // namespace

double LineArea(const CVertex& p0, const CVertex& p1)
{
    return (p1.x - p0.x) * (p0.y + p1.y) * 0.5;
}

double LineVolume(const CVertex& p0, const CVertex& p1)
{
    return std::numbers::pi * (p0.y * p0.y + p0.y * p1.y + p1.y * p1.y) * (p1.x - p0.x) / 3.0;
}

double CubicArea(const CVertex* cp)
{
    static constexpr double T[4][4] = {
        {-10.0, -6.0, -3.0, -1.0},
        {6.0, 0.0, -3.0, -3.0},
        {3.0, 3.0, 0.0, -6.0},
        {1.0, 3.0, 6.0, 10.0},
    };
    double sum = 0.0;
    for (int j = 0; j < 4; ++j) {
        double row = 0.0;
        for (int k = 0; k < 4; ++k)
            row += T[j][k] * cp[k].y;
        sum += cp[j].x * row;
    }
    return sum / 20.0;
}

double BezierArea(const CVertex* cp, int n)
{
    if (!OrderOk(n))
        return 0.0;
    if (n == 1)
        return LineArea(cp[0], cp[1]);
    // n * integral of B(k, n) B(m, n - 1) = n C(n, k) C(n - 1, m) / (2n C(2n - 1, k + m)).
    double sum = 0.0;
    for (int m = 0; m < n; ++m) {
        const double dx = cp[m + 1].x - cp[m].x;
        double inner = 0.0;
        for (int k = 0; k <= n; ++k)
            inner += C(n, k) / C(2 * n - 1, k + m) * cp[k].y;
        sum += C(n - 1, m) * dx * inner;
    }
    return 0.5 * sum;
}

double BezierVolume(const CVertex* cp, int n)
{
    if (!OrderOk(n))
        return 0.0;
    if (n == 1)
        return LineVolume(cp[0], cp[1]);
    // n * integral of B(i, n) B(k, n) B(m, n - 1)
    //   = n C(n, i) C(n, k) C(n - 1, m) / (3n C(3n - 1, i + k + m));
    // each unordered pair of y values once, the mixed ones twice.
    double sum = 0.0;
    for (int m = 0; m < n; ++m) {
        const double dx = cp[m + 1].x - cp[m].x;
        double inner = 0.0;
        for (int i = 0; i <= n; ++i) {
            double pairs = 0.0;
            for (int k = 0; k <= i; ++k) {
                const double w = k < i ? 2.0 : 1.0;
                pairs += w * C(n, k) / C(3 * n - 1, i + k + m) * cp[k].y;
            }
            inner += C(n, i) * cp[i].y * pairs;
        }
        sum += C(n - 1, m) * dx * inner;
    }
    return std::numbers::pi * sum / 3.0;
}

bool BezierPiece(const CVertex* cp, int n, double u0, double u1, CVertex* out)
{
    if (!OrderOk(n))
        return false;
    // Control point j of the piece is the blossom with j arguments u1 and
    // n - j arguments u0: a de Casteljau cascade with one parameter per level.
    for (int j = 0; j <= n; ++j) {
        double x[kMaxBezierOrder + 1], y[kMaxBezierOrder + 1], z[kMaxBezierOrder + 1];
        for (int i = 0; i <= n; ++i) {
            x[i] = cp[i].x;
            y[i] = cp[i].y;
            z[i] = cp[i].z;
        }
        for (int level = 1; level <= n; ++level) {
            const double u = level <= j ? u1 : u0;
            const double v = 1.0 - u;
            for (int i = 0; i <= n - level; ++i) {
                x[i] = v * x[i] + u * x[i + 1];
                y[i] = v * y[i] + u * y[i + 1];
                z[i] = v * z[i] + u * z[i + 1];
            }
        }
        out[j] = CVertex(x[0], y[0], z[0]);
    }
    return true;
}

double BezierAreaPart(const CVertex* cp, int n, double u0, double u1)
{
    if (!OrderOk(n) || u0 == u1)
        return 0.0;
    CVertex piece[kMaxBezierOrder + 1];
    BezierPiece(cp, n, u0, u1, piece);
    return BezierArea(piece, n);
}

double BezierVolumePart(const CVertex* cp, int n, double u0, double u1)
{
    if (!OrderOk(n) || u0 == u1)
        return 0.0;
    CVertex piece[kMaxBezierOrder + 1];
    BezierPiece(cp, n, u0, u1, piece);
    return BezierVolume(piece, n);
}
