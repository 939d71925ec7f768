#include "geometry/mesh/FaceGroupMeshes.h"

#include "geometry/core/BorrowedGroup.h"
#include "geometry/core/CMSBO.h"
#include "geometry/core/ParallelOnDemand.h"
#include "geometry/core/ScratchBuffer.h"
#include "geometry/mesh/MeshOrientation.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <array>
#include <cstdint>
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
    merged.StitchBoundaryEdges(JoinTolerance(merged, stitch), true);
}

std::unique_ptr<CTrirep> WeldMeshes(const std::vector<CTrirep*>& meshes, double weld, double stitch)
{
    auto merged = std::make_unique<CTrirep>("merged");
    // Room for all at once: growing the lists mesh by mesh copied them
    // again and again onto fresh pages.
    std::size_t triangles = 0, vertices = 0, normals = 0;
    for (const CTrirep* mesh : meshes)
        if (mesh) {
            // Only kept triangles are appended.
            triangles += static_cast<std::size_t>(std::count_if(mesh->triangles.begin(), mesh->triangles.end(),
                                                                [](const CTripel& t) { return t.kept != 0; }));
            vertices += mesh->vertices.size();
            normals += mesh->normals.size();
        }
    // The stitch's splits add triangles: a third more on large solids, up
    // to four fifths on small ones. Room for twice as many keeps the list
    // from moving mid-stitch onto fresh pages; the first half more is
    // mapped ahead.
    kest::ReserveMapped(merged->triangles, 2 * triangles, triangles + triangles / 2);
    kest::ReserveMapped(merged->vertices, vertices);
    kest::ReserveMapped(merged->normals, normals);
    for (std::size_t k = 0; k < meshes.size(); ++k) {
        const CTrirep* mesh = meshes[k];
        if (!mesh)
            continue;
        const std::size_t first = merged->triangles.size();
        merged->AppendMesh(mesh);
        for (std::size_t t = first; t < merged->triangles.size(); ++t)
            merged->triangles[t].cell = static_cast<int>(k);
        // Only a chord above the default stitch raises it (a model meshed at
        // a chord raised to its size): below, the faces of a small part
        // share their loop points and a caller's finer stitch is kept.
        if (mesh->surface && std::isfinite(mesh->design.sektol) && mesh->design.sektol > CTrirep::kStitchTolerance)
            stitch = std::max(stitch, kJoinChords * mesh->design.sektol);
    }
    WeldAppendedTriangles(*merged, weld, stitch);
    return merged;
}

namespace {

// The visible faces of one face group that have a mesh, and their meshes.
struct SMeshedFaces {
    std::vector<CSurface*> faces;
    std::vector<CTrirep*> meshes;
};

SMeshedFaces MeshedFacesOf(CGroupArray& group)
{
    SMeshedFaces result;
    const BorrowedGroup surfaces(group.CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    if (!surfaces)
        return result;
    for (CGeo* member : surfaces->GetMembers())
        if (auto* face = dynamic_cast<CSurface*>(member); face && face->IsVisible())
            if (CTrirep* mesh = face->GetTrirep()) {
                result.faces.push_back(face);
                result.meshes.push_back(mesh);
            }
    return result;
}

// The faces of a group most of whose area its welded mesh, oriented
// outward, turns; none when the group is no solid (fewer than two faces,
// or more than kOpenShare of the welded mesh's sides open).
std::vector<CSurface*> FacesFacingIn(const SMeshedFaces& group)
{
    if (group.faces.size() < 2)
        return {};
    const std::unique_ptr<CTrirep> merged = WeldMeshes(group.meshes);
    const std::size_t sides = 3 * merged->triangles.size();
    if (sides == 0 || double(merged->CountOpenEdges()) > kOpenShare * double(sides))
        return {};
    const std::vector<std::int8_t> turns = OutwardTurns(*merged);
    // Area of each face that keeps (index 0) and that turns (1).
    std::vector<std::array<double, 2>> area(group.faces.size(), {0.0, 0.0});
    for (std::size_t t = 0; t < turns.size(); ++t) {
        const CTripel& tri = merged->triangles[t];
        if (turns[t] >= 0 && tri.cell >= 0 && static_cast<std::size_t>(tri.cell) < group.faces.size())
            area[static_cast<std::size_t>(tri.cell)][static_cast<std::size_t>(turns[t])] += tri.GetArea();
    }
    std::vector<CSurface*> facingIn;
    for (std::size_t k = 0; k < group.faces.size(); ++k)
        if (area[k][1] > area[k][0])
            facingIn.push_back(group.faces[k]);
    return facingIn;
}

} // namespace

int TurnFacesOutward(CGroupArray& tree, const CTridesign& design)
{
    // Collecting borrows from the tree: done on this thread.
    std::vector<CGroupArray*> groups;
    CollectFaceGroups(tree, groups);
    std::vector<SMeshedFaces> meshed;
    std::vector<CTrirep*> meshes;
    for (CGroupArray* group : groups) {
        meshed.push_back(MeshedFacesOf(*group));
        meshes.insert(meshes.end(), meshed.back().meshes.begin(), meshed.back().meshes.end());
    }
    // The groups hold disjoint faces, and every step below touches one
    // face or one group only: they run side by side. Welding a group's
    // faces is the larger share of an import's meshing time.
    ForEachIndexOnDemandGuarded(static_cast<long>(meshes.size()),
                                [&](long k) { meshes[static_cast<std::size_t>(k)]->EvaluateVertices(); });

    std::vector<std::vector<CSurface*>> facingIn(meshed.size());
    ForEachIndexOnDemandGuarded(static_cast<long>(meshed.size()), [&](long g) {
        facingIn[static_cast<std::size_t>(g)] = FacesFacingIn(meshed[static_cast<std::size_t>(g)]);
    });

    // A turned surface is meshed again: its reversed parameters give other
    // triangles than the old mesh turned over.
    std::vector<CSurface*> turned;
    for (const std::vector<CSurface*>& faces : facingIn)
        turned.insert(turned.end(), faces.begin(), faces.end());
    ForEachIndexOnDemandGuarded(static_cast<long>(turned.size()), [&](long k) {
        CSurface& face = *turned[static_cast<std::size_t>(k)];
        face.FlipNormals();
        face.GenTrirep(design);
        if (CTrirep* mesh = face.GetTrirep())
            mesh->EvaluateVertices();
    });
    return static_cast<int>(turned.size());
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

namespace {

// Every surface at or below the entity.
void CollectSurfaces(const CGeo& entity, std::vector<const CSurface*>& out)
{
    if (const auto* surface = dynamic_cast<const CSurface*>(&entity)) {
        out.push_back(surface);
    } else if (const auto* group = dynamic_cast<const CGroupArray*>(&entity)) {
        for (const CGeo* member : group->GetMembers())
            if (member)
                CollectSurfaces(*member, out);
    } else if (const auto* solid = dynamic_cast<const CMSBO*>(&entity)) {
        CollectSurfaces(solid->faces, out);
    }
}

void AddWelded(const std::vector<CTrirep*>& meshes, SPartClosure& closure)
{
    if (meshes.empty())
        return;
    const std::unique_ptr<CTrirep> merged = WeldMeshes(meshes);
    if (merged->triangles.empty())
        return;
    ++closure.pieces;
    closure.openEdges += merged->CountOpenEdges();
}

void MeasureClosureOf(const CGeo& entity, SPartClosure& closure)
{
    if (const auto* mesh = dynamic_cast<const CTrirep*>(&entity)) {
        AddWelded({const_cast<CTrirep*>(mesh)}, closure);
        return;
    }
    const CGroupArray* group = dynamic_cast<const CGroupArray*>(&entity);
    if (const auto* solid = dynamic_cast<const CMSBO*>(&entity))
        group = &solid->faces;
    if (!group) {
        // A part of one face: a sheet, open unless it closes on itself.
        if (entity.IsSurface()) {
            if (CTrirep* mesh = entity.GetTrirep()) {
                mesh->EvaluateVertices();
                AddWelded({mesh}, closure);
            } else {
                closure.meshed = false;
            }
        }
        return;
    }
    bool holdsFaces = false;
    for (const CGeo* member : group->GetMembers())
        holdsFaces = holdsFaces || dynamic_cast<const CSurface*>(member) != nullptr;
    if (!holdsFaces) {
        for (const CGeo* member : group->GetMembers())
            if (member)
                MeasureClosureOf(*member, closure);
        return;
    }
    // As TessellateFaceGroups takes them: every face below the group is one
    // solid's, and the meshes of their own below it go alone.
    std::vector<const CSurface*> surfaces;
    CollectSurfaces(*group, surfaces);
    std::vector<CTrirep*> meshes;
    for (const CSurface* surface : surfaces) {
        CTrirep* mesh = surface->GetTrirep();
        if (!mesh) {
            closure.meshed = false;
            continue;
        }
        // The 3D vertices are the mesh's lazily made part, as a reader finds them.
        mesh->EvaluateVertices();
        meshes.push_back(mesh);
    }
    AddWelded(meshes, closure);
    for (const CGeo* member : group->GetMembers())
        if (const auto* own = dynamic_cast<const CTrirep*>(member))
            AddWelded({const_cast<CTrirep*>(own)}, closure);
}

} // namespace

SPartClosure MeasurePartClosure(const CGeo& part)
{
    SPartClosure closure;
    MeasureClosureOf(part, closure);
    return closure;
}
