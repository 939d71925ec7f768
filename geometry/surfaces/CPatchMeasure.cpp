// Measures of one patch: the volume under a power-basis patch, the corner
// quadrilateral, control-point ranges and the flatness of bilinear patches.
#include "geometry/surfaces/CPatch.h"

#include "geometry/core/Line3D.h"
#include "geometry/core/Bernstein.h"

#include <cfloat>
#include <cmath>
#include <vector>

double CPatch::PowerBasisVolume(double a, double b, double c, double d, double e, double f) const
{
    if (std::fabs(d - a) < 1e-10) return 0.0;
    const int p = DegreeU(), q = DegreeV();
    if (p < 1 || q < 1 || p > kMaxBezierOrder || q > kMaxBezierOrder) return 0.0;

    // v runs from y1(u) = b1 + G u to y2(u) = c1 + J u.
    const double w = d - a;
    const double G = (e - b) / w, b1 = (b * d - a * e) / w;
    const double J = (f - c) / w, c1 = (c * d - a * f) / w;

    // Moments M(m, s) of u^m v^s over the region. The tables are sized by the
    // degrees, so any evaluable patch fits (not only bicubic ones).
    const int MU = 3 * p, MV = 3 * q;
    std::vector<double> A(std::size_t(MU + MV) + 2, 0.0);  // A(k) = (d^k - a^k) / k
    for (int k = 1; k < int(A.size()); ++k) A[k] = (std::pow(d, k) - std::pow(a, k)) / k;
    // Binomials up to 3q: beyond the degree-15 table for q > 5.
    std::vector<std::vector<double>> C(std::size_t(MV) + 1);
    for (int n = 0; n <= MV; ++n) {
        C[n].assign(std::size_t(n) + 1, 1.0);
        for (int k = 1; k < n; ++k) C[n][k] = C[n - 1][k - 1] + C[n - 1][k];
    }
    std::vector<double> M(std::size_t(MU) * MV);
    auto Mom = [&](int m, int s) -> double& { return M[std::size_t(m) * MV + s]; };
    const bool straight = std::fabs(G) < 0.001 && std::fabs(J) < 0.001;
    for (int m = 0; m < MU; ++m)
        for (int s = 0; s < MV; ++s) {
            if (straight) {
                Mom(m, s) = A[m + 1] * (std::pow(c1, s + 1) - std::pow(b1, s + 1)) / (s + 1);
                continue;
            }
            double sum = 0.0;
            for (int k = 0; k <= s + 1; ++k)
                sum += C[s + 1][k] * (std::pow(c1, s + 1 - k) * std::pow(J, k) - std::pow(b1, s + 1 - k) * std::pow(G, k)) /
                       (s + 1) * A[m + k + 1];
            Mom(m, s) = sum;
        }

    // x, y, z coefficient of u^c v^r is cell (c, r).
    double V = 0.0;
    for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= q; ++j) {
            double inner = 0.0;
            for (int r = 0; r <= q; ++r)
                for (int cc = 0; cc <= p; ++cc) {
                    const CVertex& xi = net(i, r);
                    const CVertex& xc = net(cc, j);
                    const double jac = xi.x * xc.y - xi.y * xc.x;
                    if (jac == 0.0) continue;
                    double zs = 0.0;
                    for (int m = 0; m <= p; ++m)
                        for (int l = 0; l <= q; ++l) zs += net(m, l).z * Mom(i - 1 + cc + m, j - 1 + r + l);
                    inner += jac * zs;
                }
            V += double(i) * j * inner;
        }
    return V;
}

void CPatch::CornerQuadCentroid(CVertex& centroid, double& area) const
{
    if (net.IsEmpty() || net.GetColumns() == 0) {
        centroid = kOrigin;
        area = 0.0;
        return;
    }
    const std::uint32_t p = net.GetColumns() - 1, q = net.GetRows() - 1;
    const CVertex A = net(0, 0), B = net(p, 0), D = net(0, q), E = net(p, q);
    const double D1 = Cross(B - A, E - A).Length();
    const double D2 = Cross(D - A, E - A).Length();
    area = (D1 + D2) / 2.0;
    if (area < 1e-6) {
        centroid = A;
        return;
    }
    centroid = D2 * (A + D + E) + D1 * (A + B + E);
    if (6.0 * area >= 1e-20) centroid *= 1.0 / (6.0 * area);
}

std::pair<double, double> CPatch::ZRange() const
{
    std::pair<double, double> r{DBL_MAX, -DBL_MAX};
    for (const CVertex& v : net.elements) {
        if (v.z < r.first) r.first = v.z;
        if (v.z > r.second) r.second = v.z;
    }
    return r;
}

BoundingBox CPatch::ControlBox() const { return BoundingBox::FromPoints(net.elements); }

bool CPatch::IsFlatBilinear() const
{
    const int p = DegreeU(), q = DegreeV();
    if (p < 0 || q < 0 || p * q > 1) return false;
    const CVertex A = net(0, 0), B = net(p, 0), D = net(0, q), E = net(p, q);
    const CPlane plane = PlaneThroughThreePoints(A, B, D);
    return std::fabs(Dot(E - A, plane.normal)) < 1e-6;
}
