#include "geometry/mesh/FaceGroupMeshes.h"

#include "geometry/core/BorrowedGroup.h"
#include "geometry/mesh/MeshOrientation.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace {

// Closed pieces of a linked mesh: triangles joined across shared edges,
// counted when none of them has an open edge.
int CountClosedPieces(const CTrirep& mesh)
{
    const std::size_t n = mesh.triangles.size();
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    auto find = [&](std::size_t t) {
        while (parent[t] != t)
            t = parent[t] = parent[parent[t]];
        return t;
    };
    for (std::size_t t = 0; t < n; ++t)
        for (const int other : mesh.triangles[t].neighbour)
            if (other >= 0 && static_cast<std::size_t>(other) < n)
                parent[find(t)] = find(static_cast<std::size_t>(other));
    std::vector<char> open(n, 0);
    std::vector<char> root(n, 0);
    for (std::size_t t = 0; t < n; ++t) {
        const std::size_t r = find(t);
        root[r] = 1;
        for (const int other : mesh.triangles[t].neighbour)
            if (other < 0)
                open[r] = 1;
    }
    int closed = 0;
    for (std::size_t t = 0; t < n; ++t)
        if (root[t] && !open[t])
            ++closed;
    return closed;
}

} // namespace

void CollectFaceGroups(CGroupArray& group, std::vector<CGroupArray*>& out)
{
    bool holdsFaces = false;
    for (CGeo* member : group.GetMembers())
        holdsFaces = holdsFaces || dynamic_cast<CSurface*>(member) != nullptr;
    if (holdsFaces) {
        out.push_back(&group);
        return;
    }
    for (CGeo* member : group.GetMembers())
        if (auto* inner = dynamic_cast<CGroupArray*>(member))
            CollectFaceGroups(*inner, out);
}

std::vector<SFaceGroupMeshes> TessellateFaceGroups(CGroupArray& tree, const CTridesign& design)
{
    tree.GenTrirepMT(design);
    std::vector<CGroupArray*> faceGroups;
    CollectFaceGroups(tree, faceGroups);
    std::vector<SFaceGroupMeshes> result;
    for (CGroupArray* faces : faceGroups) {
        const BorrowedGroup surfaces(faces->CollectByClass(KS_RUNTIME_CLASS(CSurface)));
        if (!surfaces)
            continue;
        SFaceGroupMeshes entry;
        entry.group = faces;
        for (CGeo* surface : surfaces->GetMembers()) {
            ++entry.faces;
            if (CTrirep* mesh = surface->GetTrirep()) {
                mesh->EvaluateVertices();
                entry.meshes.push_back(mesh);
            }
        }
        result.push_back(std::move(entry));
    }
    return result;
}

double JoinTolerance(const CTrirep& merged, double stitch)
{
    BoundingBox box;
    for (const CTripel& t : merged.triangles)
        for (const int v : t.vertexIndex)
            if (v >= 0 && static_cast<std::size_t>(v) < merged.vertices.size())
                box.Grow(merged.vertices[static_cast<std::size_t>(v)]);
    const double diagonal = box.IsEmpty() ? 0.0 : Distance(box.Min(), box.Max());
    return std::isfinite(diagonal) ? std::max(stitch, kJoinShare * diagonal) : stitch;
}

void WeldAppendedTriangles(CTrirep& merged, double weld, double stitch)
{
    for (CTripel& t : merged.triangles)
        t.neighbour = {-1, -1, -1};
    merged.MergeVertices(weld);
    merged.RemoveDegenerateTriangles();
    merged.RemoveDuplicateTriangles();
    merged.BuildNeighbours();
    merged.StitchBoundaryEdges(JoinTolerance(merged, stitch));
}

std::unique_ptr<CTrirep> WeldMeshes(const std::vector<CTrirep*>& meshes, double weld, double stitch)
{
    auto merged = std::make_unique<CTrirep>("merged");
    for (const CTrirep* mesh : meshes)
        merged->AppendMesh(mesh);
    WeldAppendedTriangles(*merged, weld, stitch);
    return merged;
}

SWeldedMeshMeasures MeasureWeldedMesh(CTrirep& mesh, bool orient)
{
    SWeldedMeshMeasures m;
    m.openEdges = mesh.CountOpenEdges();
    m.closedPieces = CountClosedPieces(mesh);
    m.oriented = orient && OrientClosedMesh(mesh);
    const double volume = EnclosedVolume(mesh);
    m.volume = m.oriented ? volume : std::abs(volume);
    for (const CTripel& t : mesh.triangles)
        for (const int v : t.vertexIndex)
            m.box.Grow(mesh.vertices[static_cast<std::size_t>(v)]);
    return m;
}

SFaceGroupsMeasures MeasureFaceGroups(const std::vector<SFaceGroupMeshes>& groups, double weld, double stitch)
{
    SFaceGroupsMeasures sum;
    sum.closed = !groups.empty();
    for (const SFaceGroupMeshes& group : groups) {
        const std::unique_ptr<CTrirep> merged = WeldMeshes(group.meshes, weld, stitch);
        const SWeldedMeshMeasures m = MeasureWeldedMesh(*merged, group.group != nullptr);
        sum.closed = sum.closed && !merged->triangles.empty() && m.openEdges == 0;
        sum.closedPieces += m.closedPieces;
        sum.volume += m.volume;
        sum.box.Grow(m.box);
        sum.groups.push_back(m);
    }
    return sum;
}
