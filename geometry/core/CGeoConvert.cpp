// Default curve conversions of the entity base.

#include "geometry/core/CGeo.h"

#include "geometry/curves/CCseg.h"

#include <memory>

namespace {

// One straight segment from a to b.
CCseg* StraightChain(const CVertex& a, const CVertex& b)
{
    return CCseg::FromPointsAndOrders({a, b}, COrder(1, 1));
}

}  // namespace

// The chain form by kind. Circles, conics and power-basis curves need the
// chain constructions of the curve code and have no chain form until those
// exist; composites answer with their own override.
CCseg* CGeo::ToCseg() const
{
    if (IsEdge()) {
        CCseg* chain = StraightChain(GetStartPoint(), GetEndPoint());
        chain->SetColor(GetColor());
        return chain;
    }
    if (IsCircle() || IsConic())
        return nullptr;
    if (IsCseg()) {
        const auto* chain = dynamic_cast<const CCseg*>(this);
        return chain ? new CCseg(*chain) : nullptr;
    }
    if (IsCpoly())
        return nullptr;
    if (IsNurbsCurve()) {
        // Only the curve data of the Bezier form is taken over.
        std::unique_ptr<CGeo> bezier(ToBezier(0.01));
        const auto* chain = dynamic_cast<const CCseg*>(bezier.get());
        if (!chain)
            return nullptr;
        auto* out = new CCseg();
        static_cast<CSpline&>(*out) = *chain;
        out->order = chain->order;
        out->BuildSegmentIndex();
        return out;
    }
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
