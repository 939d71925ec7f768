#include "geometry/mesh/MergedTrirep.h"

#include "geometry/core/BorrowedGroup.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "geometry/surfaces/CSurface.h"

#include <memory>

CTrirep* BuildMergedTrirep(CGeo& tree, const CTridesign& design)
{
    if (tree.Count(GT_SURFACE_FAMILY) == 0 && tree.Count(GT_TRIREP) == 0)
        return nullptr;
    const BorrowedGroup surfaces{tree.CollectByClass(KS_RUNTIME_CLASS(CSurface))};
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
    WeldAppendedTriangles(*merged, 0.1, CTrirep::kStitchTolerance);
    merged->ClassifyEdges();
    return merged.release();
}
