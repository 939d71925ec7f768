#include "geometry/mesh/MergedTrirep.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "geometry/surfaces/CSurface.h"

#include <memory>

namespace {

// A temporary group of borrowed pointers, emptied before it goes.
struct BorrowedGroup {
    CGroupArray* group;
    ~BorrowedGroup()
    {
        if (group) {
            group->ReleaseAll();
            delete group;
        }
    }
};

} // namespace

CTrirep* BuildMergedTrirep(CGeo& tree, const CTridesign& design)
{
    if (tree.Count(GT_SURFACE_FAMILY) == 0 && tree.Count(GT_TRIREP) == 0)
        return nullptr;
    const BorrowedGroup surfaces{tree.CollectByClass(KS_RUNTIME_CLASS(CSurface))};
    const BorrowedGroup meshes{surfaces.group ? nullptr : tree.CollectByClass(KS_RUNTIME_CLASS(CTrirep))};
    if (surfaces.group)
        surfaces.group->GenTrirepMT(design);

    auto merged = std::make_unique<CTrirep>(tree.GetName());
    merged->SetColor(tree.GetColor());
    merged->flags |= Compacted;
    if (surfaces.group) {
        for (int i = 0; i < surfaces.group->GetSize(); ++i)
            if (CGeo* s = (*surfaces.group)[i])
                if (CTrirep* mesh = s->GetTrirep()) {
                    mesh->EvaluateVertices();
                    merged->AppendMesh(mesh);
                }
    } else if (meshes.group) {
        for (int i = 0; i < meshes.group->GetSize(); ++i)
            if (auto* mesh = dynamic_cast<CTrirep*>((*meshes.group)[i]))
                merged->AppendMesh(mesh);
    }
    WeldAppendedTriangles(*merged, 0.1, CTrirep::kStitchTolerance);
    merged->ClassifyEdges();
    return merged.release();
}
