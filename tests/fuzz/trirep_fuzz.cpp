// Fuzz entry point of the mesh record reader and of the mesh algorithms on
// whatever topology a record describes: broken links, cycles, collapsed and
// non-manifold edges must end in an exception or a result, never in a
// crash, a hang or a read outside a list.
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/TrirepRecord.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

void Walks(const CTrirep& mesh)
{
    const int points = static_cast<int>(mesh.uvPoints.size());
    const int triangles = static_cast<int>(mesh.triangles.size());
    if (points == 0 || triangles == 0)
        return;
    for (int p = 0; p < points && p < 8; ++p)
        for (const int start : {-1, 0, triangles - 1})
            (void)mesh.WalkToUVPoint(p, start);
}

// The record's (u,v) points, shifted a little, as a trim loop: insertion,
// marking and edge recovery on whatever triangulation the record holds.
void Trim(CTrirep& mesh)
{
    if (mesh.uvPoints.empty() || mesh.triangles.empty())
        return;
    CVertexArray loop;
    for (std::size_t i = 0; i < mesh.uvPoints.size() && i < 8; ++i)
        loop.Add(mesh.uvPoints[i] + CVektor(0.013, 0.007, 0.0));
    loop.Add(loop[0]);
    (void)mesh.InsertBoundaryPolyline(loop);
    (void)mesh.ClassifyTrimRegions();
    delete mesh.ExtractBorderPolylines();
}

void CleanUp(CTrirep& mesh)
{
    mesh.BuildUVNeighbours();
    Walks(mesh);
    Trim(mesh);
    (void)mesh.GetAdjacentPairs();
    (void)mesh.ComputeFreedomMasks();
    if (!mesh.triangles.empty() && !mesh.uvPoints.empty())
        for (int e = 0; e < 3; ++e)
            (void)mesh.triangles[0].FlipIfNotDelaunayUV(e);
    mesh.BuildNeighbours();
    mesh.RemoveDegenerateTriangles();
    mesh.RemoveDuplicateTriangles();
    mesh.MergeVertices(0.1);
    mesh.MergeNormals();
    mesh.BuildNeighbours();
    mesh.StitchBoundaryEdges();
    mesh.Reverse();
    (void)mesh.GetBoundingBox();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    std::unique_ptr<CTrirep> mesh = ReadTrirepRecord(data, size, error);
    if (!mesh)
        return 0;
    // The record's own links first, as they stand.
    try {
        Walks(*mesh);
    } catch (const std::out_of_range&) {
    }
    try {
        CleanUp(*mesh);
    } catch (const std::out_of_range&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
