// Exported entities by class: planes and B-spline faces with their bounds.
// The topology is thin on purpose: every trim loop becomes one bound over
// one edge whose curve is the whole loop, and nothing is shared between
// loops or faces.
#include "Lumo_Interface/step/writer/CSTEPWriter.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/core/GeoType.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "geometry/surfaces/TrimState.h"

#include <memory>

void CSTEPWriter::StyleIfColoured(const CGeo& entity, std::uint64_t item)
{
    const std::uint32_t colour = entity.GetColor();
    if (!IsColorValue(colour))
        return;
    STEPStyle style;
    style.flags = STEPStyle::HasColour;
    style.colour = colour;
    WriteStyledItem(item, style);
}

std::uint64_t CSTEPWriter::WriteEntity(const CGeo& entity)
{
    std::uint64_t n = 0;
    if (const auto* nurbs = dynamic_cast<const CCnurb*>(&entity)) {
        n = WriteBSplineCurve(*nurbs);
    } else if (const auto* cseg = dynamic_cast<const CCseg*>(&entity)) {
        const std::unique_ptr<CCnurb> converted(CCnurb::FromCseg(*cseg));
        if (converted)
            n = WriteBSplineCurve(*converted);
    } else if (const auto* plane = dynamic_cast<const CPlaneSurf*>(&entity)) {
        const CGeoPlane placement(plane->GetMidPoint(), Normalized(plane->GetMidNormal()));
        const CVektor reference = plane->GetMidDerivU();
        n = WriteAdvancedFace(*plane, WritePlane(placement, &reference));
    } else if (const auto* bezier = dynamic_cast<const CBezSurf*>(&entity)) {
        const CNurbsSurf converted(*bezier);
        n = WriteFace(converted);
    } else if (const auto* surface = dynamic_cast<const CNurbsSurf*>(&entity)) {
        n = WriteFace(*surface);
    }
    if (n != 0)
        StyleIfColoured(entity, n);
    return n;
}

std::uint64_t CSTEPWriter::WriteFace(const CNurbsSurf& surface)
{
    std::uint64_t surfaceRecord = 0;
    if (surface.IsPlanar()) {
        const CGeoPlane placement(surface.GetMidPoint(), Normalized(surface.GetMidNormal()));
        // The u derivative where both parameter directions start.
        const BoundingRect range = surface.GetParamRange();
        const CVektor reference = surface.DerivU(range.xmin, range.ymin);
        surfaceRecord = WritePlane(placement, &reference);
    } else {
        surfaceRecord = WriteBSplineSurface(surface);
    }
    const TrimState state = surface.ClassifyTrimLoops();
    if (state == TRIM_NONE || state == TRIM_FULL_RECT)
        return surfaceRecord;
    return WriteAdvancedFace(surface, surfaceRecord);
}

std::uint64_t CSTEPWriter::WriteVertexPoint(const CVertex& p)
{
    const std::uint64_t point = WriteCartesianPoint(p);
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "VERTEX_POINT", "", point);
    return n;
}

std::uint64_t CSTEPWriter::WritePlane(const CGeoPlane& plane, const CVektor* reference)
{
    const std::uint64_t location = WriteCartesianPoint(plane.point);
    const std::uint64_t axis = WriteDirection(plane.normal);
    const SP21Value refDirection = reference ? SP21Value(WriteDirection(*reference)) : SP21Value::MakeUnset();
    const std::uint64_t placement = TakeNumber();
    AddInstance(placement, "AXIS2_PLACEMENT_3D", "", location, axis, refDirection);
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "PLANE", "", placement);
    return n;
}

std::uint64_t CSTEPWriter::WriteAdvancedFace(const CSurface& surface, std::uint64_t surfaceRecord)
{
    const int loops = surface.trimLoops && surface.trimLoops->GetSize() > 0 ? surface.trimLoops->GetSize() : 1;
    std::vector<SP21Value> bounds;
    for (int i = 0; i < loops; ++i) {
        const std::unique_ptr<CGeo> curve(surface.TrimLoopCurve(i, kLoopCurveTolerance));
        if (!curve)
            continue;
        const std::uint64_t loop = WriteEdgeLoop(*curve);
        if (loop == 0)
            continue;
        const std::uint64_t bound = TakeNumber();
        AddInstance(bound, i == 0 ? "FACE_OUTER_BOUND" : "FACE_BOUND", "", loop, SP21Value::MakeEnumeration("T"));
        bounds.emplace_back(bound);
    }
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "ADVANCED_FACE", surface.GetName(), std::move(bounds), surfaceRecord,
                SP21Value::MakeEnumeration("T"));
    return n;
}

std::uint64_t CSTEPWriter::WriteEdgeLoop(const CGeo& loopCurve)
{
    const CEdge edge(loopCurve.GetStartPoint(), loopCurve.GetEndPoint());
    const std::uint64_t oriented = WriteOrientedEdge(edge, loopCurve);
    if (oriented == 0)
        return 0;
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "EDGE_LOOP", "", ReferenceList(oriented));
    return n;
}

std::uint64_t CSTEPWriter::WriteLoopCurve(const CGeo& curve)
{
    if (const std::uint64_t n = WriteEntity(curve))
        return n;
    // Loops of other curve kinds go through their NURBS form, so that no
    // edge ever refers to an instance that is not there.
    const std::unique_ptr<CGeo> nurbs(curve.ToNurbsCurve());
    const auto* converted = dynamic_cast<const CCnurb*>(nurbs.get());
    if (!converted)
        return 0;
    const std::uint64_t n = WriteBSplineCurve(*converted);
    StyleIfColoured(curve, n);
    return n;
}

std::uint64_t CSTEPWriter::WriteOrientedEdge(const CEdge& edge, const CGeo& curve)
{
    const std::uint64_t curveRecord = WriteLoopCurve(curve);
    if (curveRecord == 0)
        return 0;
    const std::uint64_t edgeCurve = WriteEdgeCurve(edge, curveRecord);
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "ORIENTED_EDGE", "", SP21Value::MakeDerived(), SP21Value::MakeDerived(), edgeCurve,
                SP21Value::MakeEnumeration("T"));
    return n;
}

std::uint64_t CSTEPWriter::WriteEdgeCurve(const CEdge& edge, std::uint64_t curveRecord)
{
    const std::uint64_t start = WriteVertexPoint(edge.start);
    const std::uint64_t end = WriteVertexPoint(edge.end);
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "EDGE_CURVE", "", start, end, curveRecord, SP21Value::MakeEnumeration("T"));
    return n;
}
