/*
 * Turns a mesh into a flat byte record and back, the reader taking the fields in exactly the order
 * the writer puts them. A change to a field has to be made in both functions and in the byte sizes
 * below. The reader fills a new mesh, relinks its triangles and then checks the indices, and hands
 * the mesh over only when every check has passed.
 */
#include "geometry/mesh/TrirepRecord.h"

#include "geometry/mesh/CTrirep.h"
#include "platform/CObjectArchive.h"

#include <algorithm>
#include <array>

namespace {

constexpr char kMagic[4] = {'K', 'T', 'R', '1'};
constexpr std::size_t kPointBytes = 3 * sizeof(double);
// One triangle in the record: 1 + 48 + 6 = 55 bytes. ReadCount is given this size to hold a
// claimed count against the bytes left.
constexpr std::size_t kTriangleBytes = 1 + 12 * sizeof(std::int32_t) + 3 * sizeof(std::uint16_t);

template <class Point>
void WritePoints(CObjectArchive& ar, const std::vector<Point>& points)
{
    ar.WriteCount(points.size());
    for (const Point& p : points)
        ar << p.x << p.y << p.z;
}

template <class Point>
void ReadPoints(CObjectArchive& ar, std::vector<Point>& points)
{
    points.resize(ar.ReadCount(kPointBytes));
    for (Point& p : points)
        ar >> p.x >> p.y >> p.z;
}

} // namespace

std::vector<std::uint8_t> WriteTrirepRecord(const CTrirep& mesh)
{
    CObjectArchive ar;
    ar.Write(kMagic, sizeof kMagic);
    WritePoints(ar, mesh.uvPoints);
    WritePoints(ar, mesh.vertices);
    WritePoints(ar, mesh.normals);
    ar.WriteCount(mesh.triangles.size());
    for (const CTripel& t : mesh.triangles) {
        ar << t.kept;
        // Indices into an empty list mean nothing (a merged mesh keeps
        // stale (u,v) indices): they are written as 0.
        const std::vector<const std::array<int, 3>*> triples{&t.uvIndex, &t.vertexIndex, &t.normalIndex, &t.neighbour};
        // The last entry is for the neighbour links, which refer to the triangle list itself; that
        // list cannot be empty inside this loop, so they are written unchanged.
        const bool listEmpty[4] = {mesh.uvPoints.empty(), mesh.vertices.empty(), mesh.normals.empty(), false};
        for (std::size_t k = 0; k < triples.size(); ++k)
            for (const int i : *triples[k])
                ar << static_cast<std::int32_t>(listEmpty[k] ? 0 : i);
        for (const std::uint16_t f : t.edgeFlags)
            ar << f;
    }
    return ar.GetBuffer();
}

std::unique_ptr<CTrirep> ReadTrirepRecord(const std::uint8_t* data, std::size_t size, std::string& error)
{
    error.clear();
    auto mesh = std::make_unique<CTrirep>();
    try {
        CObjectArchive ar(data, size);
        char magic[4] = {};
        ar.Read(magic, sizeof magic);
        if (!std::equal(magic, magic + 4, kMagic)) {
            error = "not a mesh record";
            return nullptr;
        }
        ReadPoints(ar, mesh->uvPoints);
        ReadPoints(ar, mesh->vertices);
        ReadPoints(ar, mesh->normals);
        mesh->triangles.resize(ar.ReadCount(kTriangleBytes));
        for (CTripel& t : mesh->triangles) {
            ar >> t.kept;
            for (auto* triple : {&t.uvIndex, &t.vertexIndex, &t.normalIndex, &t.neighbour})
                for (int& i : *triple) {
                    // Read through a fixed 32-bit value, because the record's width must not
                    // depend on that of int.
                    std::int32_t v;
                    ar >> v;
                    i = v;
                }
            for (std::uint16_t& f : t.edgeFlags)
                ar >> f;
        }
    } catch (const CObjectArchiveException& e) {
        // An archive failure at any point of the reading ends here; the half-filled mesh is freed
        // with its unique_ptr.
        error = e.what();
        return nullptr;
    }
    mesh->RelinkTriangles();
    // Indices into an empty list must be 0: tables sized by the largest
    // index would otherwise follow a hostile value.
    for (const CTripel& t : mesh->triangles)
        for (int k = 0; k < 3; ++k) {
            const auto s = static_cast<std::size_t>(k);
            // The writer puts 0 in these places, so with no normals listed a normal index of 5 or
            // of -1 is refused.
            if ((mesh->uvPoints.empty() && t.uvIndex[s] != 0) || (mesh->vertices.empty() && t.vertexIndex[s] != 0) ||
                (mesh->normals.empty() && t.normalIndex[s] != 0)) {
                error = "index into an empty list";
                return nullptr;
            }
        }
    // An empty text means the mesh is consistent; any other text is handed to the caller as the
    // reason for the null result.
    error = mesh->CheckConsistency();
    if (!error.empty())
        return nullptr;
    return mesh;
}
