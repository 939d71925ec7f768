#include "PatchTestUtil.h"

#include "geometry/surfaces/CPatch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using patchtest::MakePatch;
using patchtest::WavyPatch;

namespace {

// Gauss-Legendre nodes and weights on [0, 1]; 16 points integrate the
// polynomials of the tests (degree below 32) exactly.
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w)
{
    x.assign(n, 0.0);
    w.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1, p1 = 0;
            for (int k = 1; k <= n; ++k) {
                const double p2 = p1;
                p1 = p0;
                p0 = ((2 * k - 1) * z * p1 - (k - 1) * p2) / k;
            }
            dp = n * (z * p0 - p1) / (z * z - 1);
            const double dz = p0 / dp;
            z -= dz;
            if (std::fabs(dz) < 1e-16) break;
        }
        x[i] = (1 - z) / 2;
        w[i] = 1 / ((1 - z * z) * dp * dp);
    }
}

// Integral of z (x_u y_v - x_v y_u) over u in [a, d], v from the line through
// (a, b), (d, e) to the line through (a, c), (d, f), on the Bezier form.
double NumericVolume(const CPatch& bez, double a, double b, double c, double d, double e, double f)
{
    std::vector<double> x, w;
    GaussLegendre(16, x, w);
    double V = 0.0;
    for (std::size_t iu = 0; iu < x.size(); ++iu) {
        const double u = a + (d - a) * x[iu];
        const double lo = b + (e - b) * (u - a) / (d - a), hi = c + (f - c) * (u - a) / (d - a);
        for (std::size_t iv = 0; iv < x.size(); ++iv) {
            const double v = lo + (hi - lo) * x[iv];
            const CVertex P = bez.PointAt(u, v);
            const CVektor su = bez.DerivU(u, v), sv = bez.DerivV(u, v);
            V += w[iu] * w[iv] * P.z * (su.x * sv.y - sv.x * su.y) * (d - a) * (hi - lo);
        }
    }
    return V;
}

} // namespace

TEST(PatchMeasure, UnitSquareVolumes)
{
    // Power coefficients x = u, y = v, z = 1.
    CPatch p = MakePatch(2, 2, [](int c, int r) {
        if (c == 0 && r == 0) return CVertex(0, 0, 1);
        if (c == 1 && r == 0) return CVertex(1, 0, 0);
        if (c == 0 && r == 1) return CVertex(0, 1, 0);
        return CVertex();
    });
    EXPECT_NEAR(p.PowerBasisVolume(0, 0, 1, 1, 0, 1), 1.0, 1e-14);
    EXPECT_NEAR(p.PowerBasisVolume(0, 0, 0, 1, 0, 1), 0.5, 1e-14);
    EXPECT_EQ(p.PowerBasisVolume(0, 0, 1, 1e-11, 0, 1), 0.0);
}

TEST(PatchMeasure, VolumeOfCurvedPatchesMatchesIntegration)
{
    // Bicubic, mixed degrees and a quartic (beyond the bicubic work tables),
    // over the whole square, a strip and a wedge with slanted bounds.
    for (auto [C, R] : {std::pair{4u, 4u}, std::pair{2u, 3u}, std::pair{5u, 4u}}) {
        const CPatch bez = WavyPatch(C, R);
        CPatch pow = bez;
        pow.ToPowerBasis();
        for (auto r : {std::array<double, 6>{0, 0, 1, 1, 0, 1}, std::array<double, 6>{0.1, 0.3, 0.4, 0.9, 0.3, 0.4},
                       std::array<double, 6>{0.2, 0.1, 0.3, 0.8, 0.5, 0.9}}) {
            const double expect = NumericVolume(bez, r[0], r[1], r[2], r[3], r[4], r[5]);
            EXPECT_NEAR(pow.PowerBasisVolume(r[0], r[1], r[2], r[3], r[4], r[5]), expect, 1e-11 * (1 + std::fabs(expect)))
                << C << "x" << R << " " << r[0] << " " << r[1];
        }
    }
}

TEST(PatchMeasure, CornerQuadCentroid)
{
    const CPatch square(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0));
    CVertex c;
    double area = -1;
    square.CornerQuadCentroid(c, area);
    ExpectNear(c, CVertex(0.5, 0.5, 0), 1e-12);
    EXPECT_NEAR(area, 1.0, 1e-15);

    // A trapezoid as the corners of a larger net: only the corners count.
    CPatch trap = MakePatch(4, 3, [](int i, int j) { return CVertex(i * (1 + j / 2.0), j, 7.0 * (i % 2)); });
    trap.net(0, 0).z = trap.net(3, 0).z = trap.net(0, 2).z = trap.net(3, 2).z = 0;
    trap.CornerQuadCentroid(c, area);
    // Corners (0,0) (3,0) (0,2) (6,2): triangles of area 3 and 6.
    EXPECT_NEAR(area, 9.0, 1e-12);
    ExpectNear(c, CVertex(7.0 / 3.0, 10.0 / 9.0, 0), 1e-12);

    const CPatch point(CVertex(2, 3, 4), CVertex(2, 3, 4), CVertex(2, 3, 4), CVertex(2, 3, 4));
    point.CornerQuadCentroid(c, area);
    EXPECT_EQ(c, CVertex(2, 3, 4));
    EXPECT_EQ(area, 0.0);
}

TEST(PatchMeasure, RangesAndFlatness)
{
    const CPatch p = WavyPatch(3, 3);
    const auto [zmin, zmax] = p.ZRange();
    const BoundingBox box = p.ControlBox();
    EXPECT_EQ(box.zmin, zmin);
    EXPECT_EQ(box.zmax, zmax);
    for (const CVertex& v : p.net.elements) {
        EXPECT_LE(box.xmin, v.x);
        EXPECT_GE(box.ymax, v.y);
    }
    EXPECT_TRUE(CPatch().ControlBox().IsEmpty());

    CPatch flatCubic = MakePatch(4, 4, [](int i, int j) { return CVertex(i, j, 0); });
    EXPECT_FALSE(flatCubic.IsFlatBilinear());
    EXPECT_TRUE(CPatch(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 1e-7)).IsFlatBilinear());
    EXPECT_FALSE(CPatch(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 1e-5)).IsFlatBilinear());
    EXPECT_FALSE(CPatch().IsFlatBilinear());
}
