// Boundary representation: a face becomes one trimmed kernel surface, a
// shell or face set a group of its faces, a solid a named copy of its outer
// shell, a shell-based surface model a group of its shells. Results never
// share an object with the values they were made from.
#include "Lumo_Interface/step/STEPTopologyEntities.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CConical.h"
#include "geometry/core/CExtrusionSurface.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/FaceLoops.h"
#include "geometry/surfaces/SurfaceBuilders.h"
#include "geometry/surfaces/TrimState.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace step_ap242 {

namespace {

void WarnFace(const SSTEPValue& at, const std::string& what)
{
    WriteLog(LOG_WARNING, fmt::format("STEP face at line {}: {}.", at.line, what));
}

// Length of the box diagonal; 0 for an empty box or one that is not finite.
double BoxDiagonal(const CGeo& loop)
{
    const BoundingBox box = loop.GetBoundingBox();
    if (box.IsEmpty())
        return 0.0;
    const double dx = box.xmax - box.xmin;
    const double dy = box.ymax - box.ymin;
    const double dz = box.zmax - box.zmin;
    const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    return std::isfinite(diagonal) ? diagonal : 0.0;
}

// Fills the record from the face's bounds: the bounds flagged outer form the
// outer loop, otherwise the largest bound by box diagonal (the first of equal
// ones) does; every other bound is a hole. A bound without extent (its edges
// failed, or all its points coincide) encloses nothing and is left out; when
// the bounds flagged outer are all such, no other bound takes their place (a
// hole made the outer loop would turn the face inside out). False when no
// outer loop results.
bool CollectFaceLoops(const std::vector<SSTEPValue>& bounds, FaceLoops& loops)
{
    loops.curveSpace = CURVES_IN_MODEL;
    loops.trimState = TRIM_TRIMMED;
    std::vector<const CGroupArray*> candidates;
    std::vector<double> diagonals;
    bool flaggedOuter = false;
    for (const SSTEPValue& bound : bounds) {
        if (bound.Kind() != STEPValueKind::Geometry)
            continue;
        const auto* loop = dynamic_cast<const CGroupArray*>(GetGeometry(bound).get());
        if (!loop)
            continue;
        const bool outer = (bound.flags & SSTEPValue::FaceOuterBound) != 0;
        flaggedOuter |= outer;
        const double diagonal = BoxDiagonal(*loop);
        if (!(diagonal > 0.0))
            continue;
        if (outer) {
            loops.AddOuterLoopCurve(loop);
        } else {
            candidates.push_back(loop);
            diagonals.push_back(diagonal);
        }
    }
    if (!loops.outerLoop) {
        if (flaggedOuter)
            return false;
        double largest = 0.0;
        std::size_t chosen = candidates.size();
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            const double diagonal = diagonals[k];
            if (diagonal > largest) {
                largest = diagonal;
                chosen = k;
            }
        }
        if (chosen == candidates.size())
            return false;
        loops.AddOuterLoopCurve(candidates[chosen]);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
    for (const CGroupArray* hole : candidates)
        loops.AddInnerLoopCurve(hole);
    return true;
}

std::unique_ptr<CGeo> UntrimmedCopy(const CSurface& surface)
{
    return std::unique_ptr<CGeo>(surface.Clone(0));
}

// The finite, trimmed surface of a face on the kernel's form of its face
// geometry; null for a kind of geometry that makes no face.
std::unique_ptr<CGeo> MakeFaceSurface(const CGeo& geometry, const FaceLoops& loops)
{
    if (const auto* surface = dynamic_cast<const CSurface*>(&geometry)) {
        std::unique_ptr<CGeo> copy = UntrimmedCopy(*surface);
        if (auto* trimmed = dynamic_cast<CSurface*>(copy.get())) {
            if (loops.curveSpace == CURVES_IN_UV)
                trimmed->TrimByUvLoops(loops);
            else if (loops.curveSpace == CURVES_IN_MODEL)
                trimmed->TrimByModelLoops(loops);
        }
        return copy;
    }
    if (const auto* plane = dynamic_cast<const CGeoPlane*>(&geometry))
        return std::make_unique<CNurbsSurf>(plane->GetPlane(), loops);
    if (const auto* conical = dynamic_cast<const CConical*>(&geometry))
        return std::unique_ptr<CGeo>(conical->BoundToLoops(loops));
    if (const auto* extrusion = dynamic_cast<const CExtrusionSurface*>(&geometry)) {
        const CVektor direction = Normalized(extrusion->direction) * 100.0;
        std::unique_ptr<CSurface> temporary(CGeo::MakeExtrusionSurf(extrusion->profile, direction, "Intersurf1"));
        if (!temporary)
            return nullptr;
        return std::unique_ptr<CGeo>(BoundSurfaceToLoops(*temporary, extrusion->direction, loops));
    }
    return nullptr;
}

// Shells and face sets: a group of copies of the members that evaluated to
// geometry; a failed face is left out.
SSTEPValue GroupOfMembers(std::vector<SSTEPValue>& parameters)
{
    if (parameters.size() < 2 || !parameters[1].IsPresent())
        return {};
    auto group = std::make_shared<CGroupArray>();
    for (const SSTEPValue& member : GetList(parameters[1])) {
        if (!member.IsPresent())
            continue;
        if (const std::shared_ptr<CGeo>& geometry = GetGeometry(member))
            AddCopy(*group, *geometry);
    }
    return SSTEPValue(std::shared_ptr<CGeo>(std::move(group)));
}

} // namespace

SSTEPValue CSTEPEntity_SHELL_BASED_SURFACE_MODEL::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    return GroupOfMembers(parameters);
}

SSTEPValue CSTEPEntity_CONNECTED_FACE_SET::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    return GroupOfMembers(parameters);
}

SSTEPValue CSTEPEntity_MANIFOLD_SOLID_BREP::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2 || parameters[1].Kind() != STEPValueKind::Geometry || !GetGeometry(parameters[1]))
        return {};
    // A name of another kind fails the solid; an absent one just leaves it
    // unnamed (the evaluator names it after the instance).
    if (parameters[0].IsPresent() && parameters[0].Kind() != STEPValueKind::String)
        return {};
    std::shared_ptr<CGeo> solid(GetGeometry(parameters[1])->Clone(0));
    if (!solid)
        return {};
    if (parameters[0].IsPresent())
        solid->SetName(GetString(parameters[0]));
    return SSTEPValue(std::move(solid));
}

SSTEPValue CSTEPEntity_ORIENTED_CLOSED_SHELL::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // name, cfs_faces (derived), closed_shell_element, orientation
    if (parameters.size() < 4 || parameters[2].Kind() != STEPValueKind::Geometry || !GetGeometry(parameters[2]))
        return {};
    std::shared_ptr<CGeo> shell(GetGeometry(parameters[2])->Clone(0));
    if (!shell)
        return {};
    if (parameters[3].IsPresent() && !GetLogical(parameters[3]))
        if (auto* faces = dynamic_cast<CGroupArray*>(shell.get()))
            for (CGeo* face : faces->GetMembers())
                if (face)
                    face->ReverseV();
    return SSTEPValue(std::move(shell));
}

SSTEPValue CSTEPEntity_BREP_WITH_VOIDS::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // name, outer, voids
    SSTEPValue solid = CSTEPEntity_MANIFOLD_SOLID_BREP::EvaluateSimple(parameters);
    auto* faces = solid.Kind() == STEPValueKind::Geometry ? dynamic_cast<CGroupArray*>(GetGeometry(solid).get()) : nullptr;
    if (!faces || parameters.size() < 3 || parameters[2].Kind() != STEPValueKind::List)
        return solid;
    for (const SSTEPValue& voidShell : GetList(parameters[2]))
        if (voidShell.Kind() == STEPValueKind::Geometry && GetGeometry(voidShell))
            faces->AddFlatCopies(GetGeometry(voidShell).get());
    return solid;
}

SSTEPValue CSTEPEntity_FACE_SURFACE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 4)
        return {};
    const SSTEPValue& bounds = parameters[1];
    const SSTEPValue& faceGeometry = parameters[2];
    // A face that cannot be built costs that face, never the file.
    if (bounds.Kind() != STEPValueKind::List) {
        WarnFace(bounds, "no list of bounds, face skipped");
        return {};
    }
    if (faceGeometry.Kind() != STEPValueKind::Geometry || !GetGeometry(faceGeometry)) {
        WarnFace(faceGeometry, "no face geometry, face skipped");
        return {};
    }
    const CGeo& geometry = *GetGeometry(faceGeometry);
    const auto* surface = dynamic_cast<const CSurface*>(&geometry);

    FaceLoops loops;
    // The bounds run with the face on their left about the face's normal
    // (the entity's outward one, unless the face is reversed). Only on a
    // sphere is it known how the kernel surface's normal stands to it; a
    // loop through both of its poles needs this to tell the lunes apart.
    if (faceGeometry.flags & SSTEPValue::SurfaceNormalInward)
        loops.loopSense = parameters[3].IsPresent() && !GetLogical(parameters[3]) ? 1 : -1;
    std::unique_ptr<CGeo> face;
    if (!CollectFaceLoops(GetList(bounds), loops)) {
        // A surface with a domain of its own (a full sphere or torus) stands
        // without bounds; an unbounded plane, cone or extrusion cannot.
        if (!surface) {
            WarnFace(bounds, "no usable bound, face skipped");
            return {};
        }
        face = UntrimmedCopy(*surface);
    } else {
        try {
            face = MakeFaceSurface(geometry, loops);
        } catch (const CSTEPException&) {
            throw;
        } catch (const std::exception& e) {
            if (!surface) {
                WarnFace(bounds, fmt::format("bounds not usable ({}), face skipped", e.what()));
                return {};
            }
            WarnFace(bounds, fmt::format("bounds not usable ({}), face imported untrimmed", e.what()));
            face = UntrimmedCopy(*surface);
        }
    }
    if (!face) {
        WarnFace(faceGeometry, "surface could not be bounded, face skipped");
        return {};
    }
    // A plane, cone or extrusion is first bounded to its loops' extent with
    // a margin; left untrimmed, it reaches past the face (and the part).
    if (!surface && loops.outerLoop)
        if (const auto* bounded = dynamic_cast<const CSurface*>(face.get()))
            if (bounded->ClassifyTrimLoops() == TRIM_NONE)
                WarnFace(bounds, "the loops could not be applied, face stands as its loops' extent with a margin");
    if (parameters[0].IsPresent())
        face->SetName(GetString(parameters[0]));
    if (parameters[3].IsPresent() && !GetLogical(parameters[3]))
        face->ReverseV();
    return SSTEPValue(std::shared_ptr<CGeo>(std::move(face)));
}

} // namespace step_ap242
