#pragma once
// Bezier bodies of revolution about the x axis whose plane sections have
// areas in closed form, for the section tests.
//
// The net is the tensor product of a unit circle made of four cubic arcs
// (u, closed) and a profile (x, r) along v: P(i, j) = (x_j, r_j c_i). At a
// plane x = w the section is r(v*) times that circle, where x(v*) = w, so
// its area is r(v*)^2 times the area of the cubic circle.

#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/COrder.h"
#include "geometry/surfaces/CBezSurf.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace sections_test {

constexpr double kArc = 0.55228474983079356;  // 4/3 (sqrt 2 - 1)

// The 13 control points of the closed cubic unit circle, counter-clockwise.
inline std::vector<std::pair<double, double>> CirclePoints()
{
    const double k = kArc;
    return {{1, 0}, {1, k}, {k, 1}, {0, 1}, {-k, 1}, {-1, k}, {-1, 0},
            {-1, -k}, {-k, -1}, {0, -1}, {k, -1}, {1, -k}, {1, 0}};
}

// Exact area of the cubic unit circle by Green's theorem (x y' is of degree
// 5, so three Gauss points per arc are exact).
inline double CubicCircleArea()
{
    const auto c = CirclePoints();
    const double g[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)};
    const double wgt[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
    double area = 0.0;
    for (int arc = 0; arc < 4; ++arc) {
        const auto* p = &c[std::size_t(3 * arc)];
        for (int q = 0; q < 3; ++q) {
            const double t = 0.5 * (g[q] + 1.0), s = 1.0 - t;
            const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
            const double d[3] = {3 * s * s, 6 * s * t, 3 * t * t};
            double x = 0, y = 0, dx = 0, dy = 0;
            for (int i = 0; i < 4; ++i) {
                x += b[i] * p[i].first;
                y += b[i] * p[i].second;
            }
            for (int i = 0; i < 3; ++i) {
                dx += d[i] * (p[i + 1].first - p[i].first);
                dy += d[i] * (p[i + 1].second - p[i].second);
            }
            area += 0.5 * wgt[q] * 0.5 * (x * dy - y * dx);
        }
    }
    return area;
}

// Profile control points (x_j, r_j) of one piecewise Bezier curve whose spans
// all have the given degree.
inline std::unique_ptr<CBezSurf> RevolutionBody(const std::vector<std::pair<double, double>>& profile, int degreeV)
{
    const auto c = CirclePoints();
    CMatrix2D<CVertex> net(std::uint32_t(c.size()), std::uint32_t(profile.size()));
    for (std::uint32_t j = 0; j < profile.size(); ++j)
        for (std::uint32_t i = 0; i < c.size(); ++i)
            net(i, j) = CVertex(profile[j].first, profile[j].second * c[i].first, profile[j].second * c[i].second);
    const COrder ou(4, 3);
    const COrder ov((profile.size() - 1) / std::size_t(degreeV), std::uint8_t(degreeV));
    return std::make_unique<CBezSurf>(net, ou, ov, nullptr, "body");
}

// Cylinder of radius r from x0 to x1 (one linear span in v).
inline std::unique_ptr<CBezSurf> Cylinder(double r, double x0, double x1)
{
    return RevolutionBody({{x0, r}, {x1, r}}, 1);
}

// Closed body with a parabolic profile r(x) = R (1 - x^2 / R^2) on [-R, R]:
// x linear in v, r = 4 R v (1 - v); tangent to the planes x = +-R at its poles.
inline std::unique_ptr<CBezSurf> Spheroid(double R)
{
    return RevolutionBody({{-R, 0.0}, {0.0, 2.0 * R}, {R, 0.0}}, 2);
}

// Torus-like ring: the tube is the cubic circle of radius a about (0, Rc) in
// the (x, r) plane, swept about the x axis.
inline std::unique_ptr<CBezSurf> Ring(double Rc, double a)
{
    std::vector<std::pair<double, double>> profile;
    for (const auto& p : CirclePoints())
        profile.emplace_back(a * p.first, Rc + a * p.second);
    return RevolutionBody(profile, 3);
}

// Area enclosed by a closed section polyline lying in a plane x = const.
inline double AreaInYZ(const CVertexArray& polyline)
{
    CVertexArray flat;
    for (const CVertex& p : polyline)
        flat.Add(CVertex(p.y, p.z, 0.0));
    return std::fabs(flat.SignedAreaXY());
}

}  // namespace sections_test
