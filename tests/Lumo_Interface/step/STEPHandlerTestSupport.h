#pragma once
// The real handler registry with a few stand-ins under names no STEP file
// uses, so that product, topology and style handlers can be watched on
// small texts with simple loops and surfaces; and the merged mesh of an
// imported group with its closedness and enclosed volume.

#include "P21TestSupport.h"
#include "STEPTestHandlers.h"

#include "Lumo_Interface/step/CSTEPEvaluator.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "geometry/mesh/MeshOrientation.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CSurface.h"

#include <memory>
#include <string>
#include <vector>

namespace stephandlertest {

inline CVertex PointOf(const SSTEPValue& list)
{
    const std::vector<SSTEPValue>& xyz = GetList(list);
    return CVertex(GetReal(xyz.at(0)), GetReal(xyz.at(1)), GetReal(xyz.at(2)));
}

// T_LOOP(outer, ((x,y,z), ...)): a closed polygon of edges, flagged as an
// outer bound when outer is .T..
// T_PLANE((point), (normal)), T_POINT(x,y,z), T_PLACEMENT(), T_CONTEXT(),
// T_BILINEAR((p00),(p10),(p01),(p11)): a plane, a vertex, a placement, a
// bilinear NURBS surface.
inline void AddStandIns(steptest::CTestRegistry& r)
{
    r.Add("T_LOOP").simple = [](std::vector<SSTEPValue>& p) {
        auto loop = std::make_shared<CGroupArray>();
        const std::vector<SSTEPValue>& points = GetList(p.at(1));
        for (std::size_t k = 0; k < points.size(); ++k)
            loop->Add(new CEdge(PointOf(points[k]), PointOf(points[(k + 1) % points.size()])));
        SSTEPValue value{std::shared_ptr<CGeo>(loop)};
        if (GetLogical(p.at(0)))
            value.flags |= SSTEPValue::FaceOuterBound;
        return value;
    };
    r.Add("T_PLANE").simple = [](std::vector<SSTEPValue>& p) {
        return SSTEPValue(std::shared_ptr<CGeo>(std::make_shared<CGeoPlane>(PointOf(p.at(0)), PointOf(p.at(1)))));
    };
    r.Add("T_POINT").simple = [](std::vector<SSTEPValue>& p) {
        return SSTEPValue(std::shared_ptr<CGeo>(
            std::make_shared<CGeoVertex>(GetReal(p.at(0)), GetReal(p.at(1)), GetReal(p.at(2)))));
    };
    r.Add("T_PLACEMENT").simple = [](std::vector<SSTEPValue>&) { return SSTEPValue(SSTEPPlacement{}); };
    r.Add("T_CONTEXT").simple = [](std::vector<SSTEPValue>&) { return SSTEPValue(STEPContext{}); };
    r.Add("T_BILINEAR").simple = [](std::vector<SSTEPValue>& p) {
        return SSTEPValue(std::shared_ptr<CGeo>(std::make_shared<CNurbsSurf>(
            PointOf(p.at(0)), PointOf(p.at(1)), PointOf(p.at(2)), PointOf(p.at(3)), "")));
    };
}

// The process-wide handlers plus the stand-ins.
class CHandlers {
public:
    CHandlers()
    {
        test.registry = GetSTEPEntityRegistry();
        AddStandIns(test);
    }
    const CSTEPEntityRegistry& Registry() const { return test.registry; }
    steptest::CTestRegistry test;
};

// An evaluator over the data records (given without DATA/ENDSEC) after the link pass.
inline std::unique_ptr<CSTEPEvaluator> Link(const std::string& data, const CHandlers& handlers)
{
    SP21Sections s = p21test::ParseText("ISO-10303-21;DATA;" + data + "ENDSEC;");
    auto e = std::make_unique<CSTEPEvaluator>(&handlers.Registry());
    e->BuildTable(s.data);
    return e;
}

// The instances of a small product around one shape representation item
// list: #1 PRODUCT .. #5 SHAPE_DEFINITION_REPRESENTATION -> #6 rep(items).
inline std::string ProductAround(const std::string& representation, const std::string& items)
{
    return "#1=PRODUCT('P-1','Shaft','',(#9));#2=PRODUCT_DEFINITION_FORMATION('','',#1);"
           "#3=PRODUCT_DEFINITION('','',#2,#9);#4=PRODUCT_DEFINITION_SHAPE('','',#3);"
           "#5=SHAPE_DEFINITION_REPRESENTATION(#4,#6);#6=" +
           representation + "(''," + items + ",#7);#7=T_CONTEXT();#9=T_PLACEMENT();";
}

// Tessellated, welded mesh of every surface of the tree, as the export
// merges it: appended surface meshes welded (at the export's tolerance by
// default), cleaned, linked and stitched. A small part needs a stitch below
// the export's.
struct SMergedMesh {
    std::unique_ptr<CTrirep> mesh;
    int surfaces = 0;
    int openEdges = 0;
    double volume = 0.0; // enclosed, signed by the orientation of the faces
    BoundingBox box;
};

inline SMergedMesh MergeMesh(CGroupArray& tree, const CTridesign& design, double weld = CTrirep::kWeldTolerance,
                             double stitch = CTrirep::kStitchTolerance)
{
    SMergedMesh result;
    tree.GenTrirepMT(design);
    std::vector<CTrirep*> meshes;
    std::unique_ptr<CGroupArray> surfaces(tree.CollectByClass(KS_RUNTIME_CLASS(CSurface)));
    if (surfaces) {
        for (CGeo* s : surfaces->GetMembers()) {
            ++result.surfaces;
            if (CTrirep* mesh = s->GetTrirep()) {
                mesh->EvaluateVertices();
                meshes.push_back(mesh);
            }
        }
        surfaces->DetachMembers();
    }
    result.mesh = WeldMeshes(meshes, weld, stitch);
    const CTrirep& m = *result.mesh;
    result.openEdges = m.CountOpenEdges();
    result.volume = EnclosedVolume(m);
    for (const CTripel& t : m.triangles)
        for (const int v : t.vertexIndex)
            result.box.Grow(m.vertices[static_cast<std::size_t>(v)]);
    return result;
}

} // namespace stephandlertest
