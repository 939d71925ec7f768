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

    // One strip per tenth of every patch column: its share of the cross-section
    // area sampled at ten places per patch row. All strips and rows run in
    // one parallel loop (a loop per strip spent more on starting threads than
    // on the work), with no more threads than the work pays for.
    const int stripPoints = kTenths * nv + 2;
    const int stripCount = nu * kTenths;
    std::vector<std::vector<CVertex>> strips(std::size_t(stripCount),
                                             std::vector<CVertex>(static_cast<std::size_t>(stripPoints)));
    const long pieces = long(stripCount) * nv;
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
            std::vector<CVertex>& Q = strips[std::size_t(strip)];
            for (int j = 0; j < kTenths; ++j) {
                const double a = 0.1 * j, b = a + 0.1;
                const double W = power.PowerBasisVolume(s0, a, b, s1, a, b);
                const CVertex X0 = bezier.PointAt(m, a);
                const CVertex X1 = bezier.PointAt(m, b);
                const CVertex Xm = bezier.PointAt(m, 0.5 * (a + b));
                const double dx = X1.x - X0.x;
                // A piece without length along x has no area to spread over
                // it; dividing would put an infinity into the curve.
                const double area = std::fabs(dx) > 1e-12 ? std::fabs(W) / dx : 0.0;
                Q[std::size_t(kTenths * r + j + 1)] = CVertex(Xm.x, area, 0.0);
            }
        });
    }
    if (failure.Caught()) {
        delete result;
        failure.Rethrow();
    }
    for (std::vector<CVertex>& Q : strips) {
        Q.front() = CVertex(0.0, Q[1].y, 0.0);
        Q.back() = CVertex(L, Q[std::size_t(stripPoints - 2)].y, 0.0);
    }

    std::vector<std::size_t> cursor(strips.size(), 0);
    for (int i = 0; i < kAreaSamples; ++i) {
        const double x = std::min(L, L * i / double(kAreaSamples - 1));
        double A = 0.0;
        for (std::size_t s = 0; s < strips.size(); ++s) {
            const std::vector<CVertex>& Q = strips[s];
            std::size_t& k = cursor[s];
            while (k + 2 < Q.size() && x > Q[k + 1].x)
                ++k;
            const CVertex& p = Q[k];
            const CVertex& q = Q[k + 1];
            const double w = q.x - p.x;
            A += w != 0.0 ? p.y + (q.y - p.y) * (x - p.x) / w : p.y;
        }
        (*result)[i] = CVertex(x, A, 0.0);
    }
    return result;
}
