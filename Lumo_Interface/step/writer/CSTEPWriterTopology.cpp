// Styles of faces with a colour of their own, vertices and planes.
#include "Lumo_Interface/step/writer/CSTEPWriter.h"

#include "geometry/core/CGeoPlane.h"
#include "geometry/core/GeoType.h"

void CSTEPWriter::StyleIfColoured(const CGeo& entity, std::uint64_t item)
{
    const std::uint32_t colour = entity.GetColor();
    // Without a colour value no styled item is written for this item at all.
    if (!IsColorValue(colour))
        return;
    STEPStyle style;
    style.flags = STEPStyle::HasColour;
    style.colour = colour;
    WriteStyledItem(item, style);
}

std::uint64_t CSTEPWriter::WriteVertexPoint(const CVertex& p)
{
    const std::uint64_t point = WriteCartesianPoint(p);
    // The point goes out first because its instance number is an argument of the VERTEX_POINT
    // below.
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "VERTEX_POINT", "", point);
    return n;
}

std::uint64_t CSTEPWriter::WritePlane(const CGeoPlane& plane, const CVektor* reference)
{
    const std::uint64_t location = WriteCartesianPoint(plane.point);
    const std::uint64_t axis = WriteDirection(plane.normal);
    // A null reference leaves the placement's optional ref_direction unset: no DIRECTION is
    // written for it, and the receiving system picks the x axis itself.
    const SP21Value refDirection = reference ? SP21Value(WriteDirection(*reference)) : SP21Value::MakeUnset();
    const std::uint64_t placement = TakeNumber();
    AddInstance(placement, "AXIS2_PLACEMENT_3D", "", location, axis, refDirection);
    const std::uint64_t n = TakeNumber();
    AddInstance(n, "PLANE", "", placement);
    return n;
}

