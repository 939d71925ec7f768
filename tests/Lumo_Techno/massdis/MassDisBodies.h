#pragma once
// Closed bodies whose cross sections are known exactly, for the brick-matrix
// and mass-curve tests, and a scope that sets the current mass-distribution
// profile.
//
// Bodies of revolution about the x axis use a circle of four cubic arcs
// (u) swept along a profile (x, r) of straight spans (v): the section at x
// is r(x)^2 times the area of that cubic circle, which is computed exactly.

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/curves/COrder.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "tests/geometry/mesh/StlTestLoader.h"
#include "tests/geometry/surfaces/sections/SectionTestBodies.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace massdis_test {

// Sets profile values for a scope and puts the old ones back.
class ProfileScope {
public:
    ProfileScope() : m_old(Current()) {}
    ~ProfileScope() { static_cast<lumo::SMassDisValues&>(Current()) = m_old; }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;
    static lumo::SMassDisProfile& Current() { return GetMassDisProfiles().GetCurrent(); }

    ProfileScope& Axes(bool autoDirection, int main = 1, int forge = 3)
    {
        Current().autoDirection = autoDirection;
        Current().mainDirection = main;
        Current().forgeDirection = forge;
        return *this;
    }
    ProfileScope& Scheme(int scheme)
    {
        Current().scheme = scheme;
        return *this;
    }
    ProfileScope& Symmetry(int mask)
    {
        Current().symmetry = mask;
        return *this;
    }

private:
    lumo::SMassDisValues m_old;
};

// The cubic unit circle and its exact area are shared with the section tests.
using sections_test::CubicCircleArea;
using sections_test::kArc;
inline std::vector<std::pair<double, double>> CubicCirclePoints() { return sections_test::CirclePoints(); }

// Body of revolution about x of the profile (x_j, r_j) (straight spans);
// `half` sweeps only the upper half (z >= 0), open along the plane z = 0.
inline CBezSurf* RevolvedBody(const std::vector<std::pair<double, double>>& profile, bool half = false)
{
    auto c = CubicCirclePoints();
    if (half)
        c.resize(7);
    CMatrix2D<CVertex> net(std::uint32_t(c.size()), std::uint32_t(profile.size()));
    for (std::uint32_t j = 0; j < profile.size(); ++j)
        for (std::uint32_t i = 0; i < c.size(); ++i)
            net(i, j) = CVertex(profile[j].first, profile[j].second * c[i].first, profile[j].second * c[i].second);
    const COrder ou(half ? 2 : 4, 3);
    const COrder ov(profile.size() - 1, 1);
    return new CBezSurf(net, ou, ov, nullptr, "body");
}

// Section area at x of a revolved profile (straight spans, x ascending
// apart from vertical steps); the half body has half of it.
inline double RevolvedArea(const std::vector<std::pair<double, double>>& profile, double x, bool half = false)
{
    double r = 0.0;
    for (std::size_t j = 0; j + 1 < profile.size(); ++j) {
        const auto& [x0, r0] = profile[j];
        const auto& [x1, r1] = profile[j + 1];
        if (x1 > x0 && x >= x0 && x <= x1) {
            r = r0 + (r1 - r0) * (x - x0) / (x1 - x0);
            break;
        }
    }
    return r * r * CubicCircleArea() * (half ? 0.5 : 1.0);
}

// The six faces of an axis-parallel box as bilinear surfaces.
inline void AddBox(CGroupArray& group, const CVertex& lo, const CVertex& hi)
{
    const auto corner = [&](int i) {
        return CVertex((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    };
    // Corner indices of each face, p00 p10 p01 p11.
    const int faces[6][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
    for (const auto& f : faces)
        group.Add(new CNurbsSurf(corner(f[0]), corner(f[1]), corner(f[2]), corner(f[3]), "face"));
}

// ---- meshes ------------------------------------------------------------------

inline CTrirep* FinishMesh(CTrirep* mesh)
{
    mesh->MergeVertices(1e-6);
    mesh->BuildNeighbours();
    return mesh;
}

inline CTrirep* NewMesh()
{
    auto* mesh = new CTrirep("mesh");
    mesh->uvPoints = {CVertex(0, 0, 0)};
    mesh->normals = {CVektor(0, 0, 1)};
    return mesh;
}

// Facets of the profile (x_j, r_j) revolved about the line y = centreY,
// z = 0, with `segments` facets over `sweep` of a full turn (1 closes the
// body), added to the mesh.
inline void AddRevolvedFacets(CTrirep& mesh, const std::vector<std::pair<double, double>>& profile, int segments,
                              double centreY = 0.0, double sweep = 1.0)
{
    const auto at = [&](double x, double r, int k) {
        const double a = 2.0 * M_PI * sweep * k / segments;
        return CVertex(x, centreY + r * std::cos(a), r * std::sin(a));
    };
    for (std::size_t j = 0; j + 1 < profile.size(); ++j) {
        const auto& [x0, r0] = profile[j];
        const auto& [x1, r1] = profile[j + 1];
        for (int k = 0; k < segments; ++k) {
            const CVertex a = at(x0, r0, k), b = at(x0, r0, k + 1), c = at(x1, r1, k), d = at(x1, r1, k + 1);
            if (r0 > 0)
                stltest::AddFacet(mesh, a, b, c);
            if (r1 > 0)
                stltest::AddFacet(mesh, b, d, c);
        }
    }
}

// Closed mesh of the profile (x_j, r_j) revolved about x with `segments`
// facets around: its section at x is the regular polygon of radius r(x).
inline CTrirep* RevolvedMesh(const std::vector<std::pair<double, double>>& profile, int segments)
{
    CTrirep* mesh = NewMesh();
    AddRevolvedFacets(*mesh, profile, segments);
    return FinishMesh(mesh);
}

// The profile with every span cut into pieces no longer than `step`: swept
// by RevolvedMesh it gives rings of facets about as long as they are wide
// (where `step` is the width of a facet round the largest radius), as a
// fine mesh of a real part has them, instead of facets that run the whole
// length of a span.
inline std::vector<std::pair<double, double>> SubdividedProfile(const std::vector<std::pair<double, double>>& profile,
                                                                double step)
{
    std::vector<std::pair<double, double>> out;
    if (profile.empty())
        return out;
    out.push_back(profile.front());
    for (std::size_t j = 0; j + 1 < profile.size(); ++j) {
        const auto& [x0, r0] = profile[j];
        const auto& [x1, r1] = profile[j + 1];
        const int pieces = std::max(1, int(std::ceil(std::hypot(x1 - x0, r1 - r0) / step)));
        for (int k = 1; k <= pieces; ++k) {
            const double t = double(k) / pieces;
            out.emplace_back(x0 + (x1 - x0) * t, r0 + (r1 - r0) * t);
        }
    }
    return out;
}

inline double PolygonArea(double r, int segments)
{
    return 0.5 * segments * r * r * std::sin(2.0 * M_PI / segments);
}

inline CTrirep* BoxMesh(const CVertex& lo, const CVertex& hi)
{
    CTrirep* mesh = NewMesh();
    const auto corner = [&](int i) {
        return CVertex((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    };
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : faces) {
        stltest::AddFacet(*mesh, corner(f[0]), corner(f[1]), corner(f[2]));
        stltest::AddFacet(*mesh, corner(f[0]), corner(f[2]), corner(f[3]));
    }
    return FinishMesh(mesh);
}

} // namespace massdis_test
