// Default curve conversions of the entity base.

#include "geometry/core/CGeo.h"

// The conversion into a Bezier chain by kind (edge, circle, conic, chain,
// power-basis and NURBS curve) needs the chain constructions of the curve
// code; until those take this over, an entity has no chain form.
CCseg* CGeo::ToCseg() const
{
    return nullptr;
}

CGeo* CGeo::ToNurbsCurve() const
{
    switch (GetType()) {
    case GT_EDGE:
    case GT_RESERVED_4:
    case GT_CIRCLE:
    case GT_CONIC:
    case GT_CSEG:
    case GT_CPOLY:
    case GT_CNURB:
    case GT_CNURB_RATIONAL:
        return ToNurbs();
    default:
        return nullptr;
    }
}
