/*
 * Fills the table of mesh functions that the surface layer calls through, so that layer can build,
 * trim and query a mesh without using CTrirep's members itself. A static object runs the installer
 * at start-up, and each assignment overwrites the entry before it. Wireframes, section clipping
 * and iso values are set up by their own calls at the end.
 */
#include "geometry/mesh/MeshServices.h"

#include "geometry/core/CTrirepAttachment.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshIsoValueHooks.h"
#include "geometry/mesh/SurfaceTessellation.h"
#include "geometry/mesh/WireframeBuilders.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/SurfaceMeshHooks.h"
#include "geometry/surfaces/SurfaceSectionLines.h"

namespace {

// The geometry layer is linked whole, so this runs before main.
struct MeshServicesRegistrar {
    MeshServicesRegistrar() { InstallMeshServices(); }
};
// The order of static objects across source files is unspecified, so another one's constructor
// cannot count on the hooks being set.
const MeshServicesRegistrar g_registrar;

} // namespace

void InstallMeshServices()
{
    SSurfaceMeshHooks& hooks = SurfaceMeshHooks();
    hooks.genTrirep = &GenSurfaceTrirep;
    hooks.genTrirepDefault = &GenSurfaceTrirepDefault;
    hooks.transformTrirep = [](CTrirep& mesh, const CTransform& t) { mesh.Transform(t); };
    hooks.trirepBounds = [](const CTrirep& mesh) { return mesh.GetBoundingBox(); };
    hooks.countActiveTriangles = [](const CTrirep& mesh) { return mesh.CountActiveTriangles(); };
    hooks.flipTrirepNormals = [](CTrirep& mesh) { mesh.FlipNormals(); };
    hooks.trirepMeetsDesign = [](const CTrirep& mesh, const CTridesign& required) {
        return mesh.IsTrirepCurrent(required);
    };
    hooks.trirepCentroid = [](const CTrirep& mesh) { return mesh.GetCentroid(); };
    hooks.setTrirepOwner = [](CTrirep& mesh, CSurface* owner) { mesh.SetSurface(owner); };
    // The result counts pieces that could not be inserted: BuildSurfaceTrirep warns when it is
    // above 0.
    hooks.insertTrimPolyline = [](CTrirep& mesh, const CVertexArray& polyline) {
        return mesh.InsertBoundaryPolyline(polyline);
    };
    // Order matters: BuildSurfaceTrirep marks right after inserting loop 0, before later loops add
    // their edges, and classifies regions once all loops are in.
    hooks.markTrimEdgesOuter = [](CTrirep& mesh) { mesh.MarkTrimEdgesOuter(); };
    hooks.classifyTrimRegions = [](CTrirep& mesh) { return mesh.ClassifyTrimRegions(); };
    hooks.recordOuterKeptSides = [](CTrirep& mesh) { mesh.RecordOuterKeptSides(); };
    hooks.classifyTrimRegionsFromOuter = [](CTrirep& mesh) { return mesh.ClassifyTrimRegionsFromOuter(); };
    hooks.keepLargestRegion = [](CTrirep& mesh) { return mesh.KeepLargestRegion(); };
    hooks.invertActiveTriangles = [](CTrirep& mesh) { mesh.InvertActiveTriangles(); };
    hooks.regionCrossesSeam = [](const CTrirep& mesh, int direction) { return mesh.HasBorderOnBothSides(direction); };
    hooks.collectBorderIntervals = [](const CTrirep& mesh, int direction, double& parameter) {
        return mesh.FindUncutParameter(direction, parameter);
    };
    hooks.extractBorderPolylines = [](CTrirep& mesh) { return mesh.ExtractBorderPolylines(); };
    InstallWireframeServices();
    SetSectionChainClipper(
        [](const CTrirep& mesh, SectionChainList& chains) { return mesh.ClipSectionChains(chains); });
    InstallMeshIsoValueHooks();
}

void AttachTrirep(CGeo& entity, CTrirep* mesh)
{
    // The caller must have given up ownership: BuildSurfaceTrirep releases its unique_ptr first,
    // then keeps trimming through the raw pointer.
    if (mesh)
        entity.AddAttachment(new CTrirepAttachment(mesh));
}
