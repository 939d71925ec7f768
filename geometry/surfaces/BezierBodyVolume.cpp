// Volume between parameter polylines and the cross-section area distribution
// of Bezier bodies, both from the closed-form patch volume of a power-basis
// copy of the surface.

#include "geometry/surfaces/BezierBodyVolume.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/FirstLoopException.h"
#include "geometry/surfaces/CBezSurf.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <omp.h>
#include <vector>

namespace {

constexpr int kAreaSamples = 1000;
constexpr int kTenths = 10;
// Strip pieces (ten volume integrals and thirty points each, some 20 us) one
// thread should have to itself before another one is worth starting: waking
// threads on a busy machine can cost milliseconds.
constexpr long kPiecesPerThread = 2048;

// Patch column of a u segment: the one under its middle, kept inside the net.
int ColumnOf(double u0, double u1, int columns)
{
    const double mid = 0.5 * (u0 + u1);
    const int c = std::isfinite(mid) ? static_cast<int>(std::clamp(mid, 0.0, double(columns - 1))) : 0;
    return std::clamp(c, 0, columns - 1);
}

}  // namespace

double VolumeBetweenUvPolylines(const CBezSurf& S, const CVertexArray& lower, const CVertexArray& upper)
{
    const int C = int(S.patchNet.GetColumns()), R = int(S.patchNet.GetRows());
    if (C == 0 || R == 0 || (lower.IsEmpty() && upper.IsEmpty()))
        return 0.0;
    double vmin = HUGE_VAL, vmax = -HUGE_VAL;
    for (const CVertexArray* line : {&lower, &upper})
        for (const CVertex& p : *line) {
            vmin = std::min(vmin, p.y);
            vmax = std::max(vmax, p.y);
        }
    // Rows r0 .. r1 - 1 hold the region; boundaries are the patch indices.
    const int r0 = static_cast<int>(std::clamp(std::floor(vmin), 0.0, double(R)));
    const int r1 = static_cast<int>(std::clamp(std::ceil(vmax), 0.0, double(R)));

    double V = 0.0;
    for (int r = r0; r < r1; ++r)
        for (int c = 0; c < C; ++c)
            V += S.Patch(c, r).PowerBasisVolume(0, 0, 1, 1, 0, 1);

    // Below the lower polyline: from the row's bottom up to the line.
    for (int k = 0; k + 1 < lower.GetSize(); ++k) {
        const CVertex& a = lower[k];
        const CVertex& b = lower[k + 1];
        const int c = ColumnOf(a.x, b.x, C);
        for (int r = r0; r < r1; ++r) {
            double h0, h1;
            if (a.y >= r + 1 && b.y >= r + 1) {
                h0 = h1 = 1.0;
            } else if (a.y > r || b.y > r) {
                h0 = a.y - r;
                h1 = b.y - r;
            } else {
                break;  // the segment lies below this row and all above it
            }
            V -= S.Patch(c, r).PowerBasisVolume(a.x - c, 0.0, h0, b.x - c, 0.0, h1);
        }
    }
    // Above the upper polyline: from the line up to the row's top.
    for (int k = 0; k + 1 < upper.GetSize(); ++k) {
        const CVertex& a = upper[k];
        const CVertex& b = upper[k + 1];
        const int c = ColumnOf(a.x, b.x, C);
        for (int r = r0; r < r1; ++r) {
            if (a.y >= r + 1 && b.y >= r + 1)
                continue;
            const bool wholeRow = a.y <= r && b.y <= r;
            const double t0 = wholeRow ? 0.0 : a.y - r;
            const double t1 = wholeRow ? 0.0 : b.y - r;
            V -= S.Patch(c, r).PowerBasisVolume(a.x - c, t0, 1.0, b.x - c, t1, 1.0);
        }
    }
    return V;
}

CVertexArray* AreaDistributionAlongX(const CBezSurf& S)
{
    const int nu = int(S.patchNet.GetColumns()), nv = int(S.patchNet.GetRows());
    auto* result = new CVertexArray(std::size_t(kAreaSamples));
    if (nu == 0 || nv == 0)
        return result;
    const std::unique_ptr<CBezSurf> P(CBezSurf::CloneAsPowerBasis(S));
    const double L = S.PointAt(double(nu), double(nv)).x;

    // One strip per tenth of every patch column, cut by the patch rows into
    // pieces; a piece's signed volume over its x extent is its share of the
    // cross-section area there (the integral of z dy along its part of the
    // profile). The shares are summed with their signs: where the profile
    // turns back (a C or a U shape) they cancel, as the area demands. Each
    // piece row holds its shares at ten places and carries them to its own
    // x ends, and nothing beyond: an end face (a row without x extent) is a
    // step in the area, not a ramp. All pieces run in one parallel loop,
    // with no more threads than the work pays for.
    const int stripCount = nu * kTenths;
    const long pieces = long(stripCount) * nv;
    // Per piece row: its x ends and, for every tenth, the middle x and the share.
    struct Row {
        double x0 = 0.0, x1 = 0.0;
        double xm[kTenths] = {};
        double share[kTenths] = {};
    };
    std::vector<Row> rows(static_cast<std::size_t>(pieces));
    const int threads = int(std::clamp(pieces / kPiecesPerThread, 1L, long(omp_get_max_threads())));
    // The volume integral allocates its tables: the first failure is
    // raised again after the loop.
    FirstLoopException failure;
#pragma omp parallel for schedule(dynamic, 8) num_threads(threads) if (threads > 1)
    for (long piece = 0; piece < pieces; ++piece) {
        failure.Guard([&] {
            const int strip = int(piece / nv), r = int(piece % nv);
            const int c = strip / kTenths, k = strip % kTenths;
            const double s0 = 0.1 * k, s1 = s0 + 0.1, m = s0 + 0.05;
            const CPatch& power = P->Patch(c, r);
            const CPatch& bezier = S.Patch(c, r);
            Row& row = rows[std::size_t(piece)];
            row.x0 = bezier.PointAt(m, 0.0).x;
            row.x1 = bezier.PointAt(m, 1.0).x;
            for (int j = 0; j < kTenths; ++j) {
                const double a = 0.1 * j, b = a + 0.1;
                const double W = power.PowerBasisVolume(s0, a, b, s1, a, b);
                const double dx = bezier.PointAt(m, b).x - bezier.PointAt(m, a).x;
                // A piece without length along x has no area to spread over
                // it; dividing would put an infinity into the curve.
                row.share[j] = std::fabs(dx) > 1e-12 ? W / dx : 0.0;
                row.xm[j] = bezier.PointAt(m, 0.5 * (a + b)).x;
            }
        });
    }
    if (failure.Caught()) {
        delete result;
        failure.Rethrow();
    }

    // Samples x_i = L i / 999; every piece row adds its share, interpolated
    // between its middles and extrapolated to its ends, to the samples in
    // its x range [lo, hi) (the last sample, at the body's end, to those
    // that reach it).
    std::vector<double> A(std::size_t(kAreaSamples), 0.0);
    const double last = double(kAreaSamples - 1);
    // A row's share at x: the parabola through the three middles nearest
    // to x (a body of revolution with a straight profile has a quadratic
    // area, which a straight line between middles and out to the row's
    // ends would miss by up to a percent).
    auto shareAt = [](const Row& row, double x) {
        const bool rising = row.xm[kTenths - 1] >= row.xm[0];
        int j = 0;
        while (j + 3 < kTenths && (rising ? x > row.xm[j + 1] : x < row.xm[j + 1]))
            ++j;
        if (j + 3 < kTenths && std::fabs(x - row.xm[j]) > std::fabs(x - row.xm[j + 3]))
            ++j;
        const double* X = row.xm + j;
        const double* Y = row.share + j;
        if (X[0] == X[1] || X[1] == X[2] || X[0] == X[2])
            return Y[1];
        return Y[0] * (x - X[1]) * (x - X[2]) / ((X[0] - X[1]) * (X[0] - X[2])) +
               Y[1] * (x - X[0]) * (x - X[2]) / ((X[1] - X[0]) * (X[1] - X[2])) +
               Y[2] * (x - X[0]) * (x - X[1]) / ((X[2] - X[0]) * (X[2] - X[1]));
    };
    // The ends of the body meet its first and last rows to rounding.
    const double endSlack = 1e-9 * std::fabs(L);
    if (L > 0.0) {
        for (const Row& row : rows) {
            const double lo = std::min(row.x0, row.x1), hi = std::max(row.x0, row.x1);
            if (!(hi - lo > 1e-12 * std::max(1.0, L)))
                continue;
            const long i0 = std::max(0L, long(std::ceil(lo / L * last)) - 1);
            const long i1 = std::min(long(kAreaSamples - 1), long(std::floor(hi / L * last)) + 1);
            for (long i = i0; i <= i1; ++i) {
                const double x = std::min(L, L * double(i) / last);
                const bool inside = i == kAreaSamples - 1 ? (x > lo && x <= hi + endSlack)
                                                          : (x >= lo - (i == 0 ? endSlack : 0.0) && x < hi);
                if (inside)
                    A[std::size_t(i)] += shareAt(row, x);
            }
        }
    }
    // The sign of the sum tells only which way the surface faces.
    for (int i = 0; i < kAreaSamples; ++i)
        (*result)[i] = CVertex(std::min(L, L * i / last), std::fabs(A[std::size_t(i)]), 0.0);
    return result;
}
