// Default curve conversions of the entity base.

#include "geometry/core/CGeo.h"

#include "geometry/core/ChainForms.h"

// The chain form by kind comes from the curve code; composites answer with
// their own override.
CCseg* CGeo::ToCseg() const
{
    const auto byKind = GetChainForms().byKind;
    return byKind ? byKind(*this) : nullptr;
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
