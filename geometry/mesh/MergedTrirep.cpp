/*
 * Turns a geometry tree into welded triangle meshes, either one for the whole tree or one per
 * solid. The per-solid path walks the tree, hands each solid to the whole-tree builder and turns
 * the result outward if it closes. Meshes that belong to no solid are cloned, so the caller owns
 * everything it receives and the tree keeps its own.
 */
#include "geometry/mesh/MergedTrirep.h"

#include "geometry/core/BorrowedGroup.h"
#include "geometry/core/CMSBO.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "geometry/mesh/MeshOrientation.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <memory>

CTrirep* BuildMergedTrirep(CGeo& tree, const CTridesign& design)
{
    if (tree.Count(GT_SURFACE_FAMILY) == 0 && tree.Count(GT_TRIREP) == 0)
        return nullptr;
    const BorrowedGroup surfaces{tree.CollectByClass(KS_RUNTIME_CLASS(CSurface))};
    // Meshes are collected only when there are no surfaces; in a mixed tree the merged mesh holds
    // the surfaces' triangles alone.
    const BorrowedGroup meshes{surfaces ? nullptr : tree.CollectByClass(KS_RUNTIME_CLASS(CTrirep))};
    if (surfaces)
        surfaces->GenTrirepMT(design);

    auto merged = std::make_unique<CTrirep>(tree.GetName());
    merged->SetColor(tree.GetColor());
    merged->flags |= Compacted;
    if (surfaces) {
        for (int i = 0; i < surfaces->GetSize(); ++i)
            if (CGeo* s = (*surfaces)[i])
                if (CTrirep* mesh = s->GetTrirep()) {
                    mesh->EvaluateVertices();
                    merged->AppendMesh(mesh);
                }
    } else if (meshes) {
        for (int i = 0; i < meshes->GetSize(); ++i)
            if (auto* mesh = dynamic_cast<CTrirep*>((*meshes)[i]))
                merged->AppendMesh(mesh);
    }
    // Neighbouring faces meshed apart leave cracks no wider than the chord
    // tolerance along their common edges; stitching farther moves
    // boundary points for nothing.
    WeldAppendedTriangles(*merged, CTrirep::kWeldTolerance, std::min(CTrirep::kStitchTolerance, design.sektol));
    merged->ClassifyEdges();
    // Until here the unique_ptr frees the mesh if a step throws; from now on the caller must
    // delete it.
    return merged.release();
}

namespace {

void AddSolidMesh(CGeo& solid, const CTridesign& design, std::vector<std::unique_ptr<CTrirep>>& out)
{
    std::unique_ptr<CTrirep> merged(BuildMergedTrirep(solid, design));
    // Null means neither surfaces nor meshes were found, and an empty mesh that they gave no
    // triangles; both add nothing to the list.
    if (!merged || merged->triangles.empty())
        return;
    OrientClosedMesh(*merged); // leaves an open mesh as it is
    out.push_back(std::move(merged));
}

void CollectSolidMeshes(CGeo& entity, const CTridesign& design, std::vector<std::unique_ptr<CTrirep>>& out)
{
    if (auto* mesh = dynamic_cast<CTrirep*>(&entity)) {
        out.emplace_back(static_cast<CTrirep*>(mesh->Clone(0)));
        return;
    }
    if (auto* solid = dynamic_cast<CMSBO*>(&entity)) {
        AddSolidMesh(solid->faces, design, out);
        return;
    }
    auto* group = dynamic_cast<CGroupArray*>(&entity);
    if (!group)
        return;
    // Only direct members decide. A group of two subgroups that each hold faces is no solid
    // itself, so the recursion below gives two meshes, not one.
    bool holdsFaces = false;
    for (CGeo* member : group->GetMembers())
        holdsFaces = holdsFaces || dynamic_cast<CSurface*>(member) != nullptr;
    if (holdsFaces) {
        // Its mesh takes every face below it; meshes below it still go out.
        AddSolidMesh(*group, design, out);
        // With surfaces present BuildMergedTrirep passes over the meshes, so they would be lost
        // without these copies.
        const BorrowedGroup meshes{group->CollectByClass(KS_RUNTIME_CLASS(CTrirep))};
        if (meshes)
            for (CGeo* mesh : meshes->GetMembers())
                if (CGeo* copy = mesh->Clone(0))
                    out.emplace_back(static_cast<CTrirep*>(copy));
        return;
    }
    for (CGeo* member : group->GetMembers())
        if (member)
            CollectSolidMeshes(*member, design, out);
}

} // namespace

std::vector<std::unique_ptr<CTrirep>> BuildSolidMeshes(CGeo& tree, const CTridesign& design)
{
    std::vector<std::unique_ptr<CTrirep>> out;
    // CollectSolidMeshes acts on meshes, CMSBO solids and groups only, so a tree that is itself a
    // surface is meshed directly.
    if (tree.IsSurface())
        AddSolidMesh(tree, design, out);
    else
        CollectSolidMeshes(tree, design, out);
    return out;
}
