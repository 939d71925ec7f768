/*
 * Turns the bytes of an STL file into a linked triangle mesh. LoadStl reads the whole file into
 * one string, picks the format and hands over to ReadAscii or ReadBinary, which both pass their
 * corners to AddFacet. AddFacet gives each triangle three vertices of its own, so shared edges
 * appear only once the vertices are merged, and linking has to come after that. Normals in the
 * file are ignored, and failure shows only as a null pointer.
 */
#pragma once
// A small STL loader for the mesh tests, so that they can cut the real parts
// of the test data without the exchange-format layer above the geometry.
// Binary and ASCII; the triangles are welded at 1e-6 and linked. Only for
// the trusted files of the test data: it checks sizes but reports nothing.

#include "geometry/mesh/CTrirep.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace stltest {

inline void AddFacet(CTrirep& mesh, const CVertex& a, const CVertex& b, const CVertex& c)
{
    CTripel t;
    t.owner = &mesh;
    t.index = static_cast<int>(mesh.triangles.size());
    t.kept = 1;
    const int v = static_cast<int>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {a, b, c});
    t.vertexIndex = {v, v + 1, v + 2};
    // Index 0 is the single (u,v) point and the single normal that LoadStl puts into the mesh
    // beforehand.
    t.uvIndex = {0, 0, 0};
    t.normalIndex = {0, 0, 0};
    mesh.triangles.push_back(t);
}

inline bool ReadBinary(const std::string& bytes, CTrirep& mesh)
{
    if (bytes.size() < 84)
        return false;
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    // An 80-byte header and a 4-byte count precede records of 50 bytes, so two facets need 184
    // bytes. The product is formed in std::size_t because 32 bits would wrap for large counts.
    if (bytes.size() < 84 + std::size_t(count) * 50)
        return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        // The extra 12 bytes skip the record's normal: the corners of facet 1 start at 84 + 50 +
        // 12 = 146.
        const char* f = bytes.data() + 84 + std::size_t(k) * 50 + 12;
        CVertex p[3];
        for (int i = 0; i < 3; ++i) {
            float xyz[3];
            std::memcpy(xyz, f + 12 * i, 12);
            p[i] = CVertex(xyz[0], xyz[1], xyz[2]);
        }
        AddFacet(mesh, p[0], p[1], p[2]);
    }
    return true;
}

inline bool ReadAscii(const std::string& text, CTrirep& mesh)
{
    std::vector<CVertex> corners;
    std::string_view rest(text);
    for (std::size_t at = rest.find("vertex"); at != std::string_view::npos; at = rest.find("vertex")) {
        rest.remove_prefix(at + 6);
        double xyz[3];
        for (double& c : xyz) {
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            // from_chars does not skip leading blanks itself, hence the loop before it.
            const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), c);
            if (r.ec != std::errc())
                return false;
            rest.remove_prefix(std::size_t(r.ptr - rest.data()));
        }
        corners.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    // Facets are added only after the whole text has parsed; one or two corners left over at the
    // end are dropped.
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3)
        AddFacet(mesh, corners[k], corners[k + 1], corners[k + 2]);
    return !corners.empty();
}

inline std::unique_ptr<CTrirep> LoadStl(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto mesh = std::make_unique<CTrirep>("stl");
    mesh->uvPoints = {CVertex(0, 0, 0)};
    mesh->normals = {CVektor(0, 0, 1)};
    // A binary header may also begin with "solid", so the other words are asked for as well. A
    // missing "vertex" gives npos, which is not below 1024.
    const bool ascii = bytes.compare(0, 5, "solid") == 0 && bytes.find("facet", 0) != std::string::npos &&
                       bytes.find("vertex") < 1024;
    if (!(ascii ? ReadAscii(bytes, *mesh) : ReadBinary(bytes, *mesh)))
        return nullptr;
    mesh->MergeVertices(1e-6);
    mesh->BuildNeighbours();
    return mesh;
}

} // namespace stltest
