#pragma once
// Small meshes built by hand for the mesh tests.

#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshOrientation.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace meshtest {

// Appends a kept triangle with the same (u,v), vertex and normal indices.
inline int AddTriangle(CTrirep& mesh, int a, int b, int c)
{
    CTripel t;
    t.owner = &mesh;
    t.index = static_cast<int>(mesh.triangles.size());
    t.kept = 1;
    t.uvIndex = {a, b, c};
    t.vertexIndex = {a, b, c};
    t.normalIndex = {0, 0, 0};
    mesh.triangles.push_back(t);
    return t.index;
}

// Closed tetrahedron, outward orientation, with (u,v) points equal to the
// vertices' (x, y).
inline std::unique_ptr<CTrirep> Tetrahedron()
{
    auto mesh = std::make_unique<CTrirep>("tetra");
    mesh->vertices = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, 0, 1)};
    mesh->uvPoints = mesh->vertices;
    mesh->normals = {CVektor(0, 0, 1)};
    AddTriangle(*mesh, 0, 2, 1);
    AddTriangle(*mesh, 0, 1, 3);
    AddTriangle(*mesh, 0, 3, 2);
    AddTriangle(*mesh, 1, 2, 3);
    return mesh;
}

// Grid of nx x ny unit cells in the (u,v) plane, counterclockwise
// triangles, vertices (u, v, 0); point (i, j) has index j (nx + 1) + i.
// Cells listed in `holes` (column, row) are left out. Neighbours linked over
// the (u,v) indices.
inline std::unique_ptr<CTrirep> GridMesh(int nx, int ny, const std::vector<std::pair<int, int>>& holes = {})
{
    auto mesh = std::make_unique<CTrirep>("grid");
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            mesh->uvPoints.emplace_back(i, j, 0.0);
    mesh->vertices = mesh->uvPoints;
    mesh->normals = {CVektor(0, 0, 1)};
    const auto id = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            bool hole = false;
            for (const auto& h : holes)
                hole = hole || (h.first == i && h.second == j);
            if (hole)
                continue;
            AddTriangle(*mesh, id(i, j), id(i + 1, j), id(i + 1, j + 1));
            AddTriangle(*mesh, id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    mesh->BuildUVNeighbours();
    return mesh;
}

// Undirected edge -> number of triangles that use it, on vertex indices.
inline std::map<std::pair<int, int>, int> EdgeUse(const CTrirep& mesh)
{
    std::map<std::pair<int, int>, int> use;
    for (const CTripel& t : mesh.triangles)
        for (int i = 0; i < 3; ++i) {
            int a = t.vertexIndex[static_cast<std::size_t>((i + 1) % 3)];
            int b = t.vertexIndex[static_cast<std::size_t>((i + 2) % 3)];
            if (a > b)
                std::swap(a, b);
            ++use[{a, b}];
        }
    return use;
}

// Enclosed volume by the divergence theorem (outward orientation positive).
using ::EnclosedVolume;

} // namespace meshtest
