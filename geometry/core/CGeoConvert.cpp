// Default curve conversions of the entity base.

#include "geometry/core/CGeo.h"

#include "geometry/core/CConic.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"

#include <memory>

// The chain form by kind; composites answer with their own override.
CCseg* CGeo::ToCseg() const
{
    if (IsEdge()) {
        CCseg* chain = CCseg::FromLine(GetStartPoint(), GetEndPoint());
        chain->SetColor(GetColor());
        return chain;
    }
    if (IsCircle()) {
        const auto* circle = dynamic_cast<const CCircle*>(this);
        return circle ? CCseg::FromCircle(*circle) : nullptr;
    }
    if (IsConic()) {
        const auto* conic = dynamic_cast<const CConic*>(this);
        return conic ? CCseg::FromConic(*conic) : nullptr;
    }
    if (IsCseg()) {
        const auto* chain = dynamic_cast<const CCseg*>(this);
        return chain ? new CCseg(*chain) : nullptr;
    }
    if (IsCpoly()) {
        const auto* poly = dynamic_cast<const CCpoly*>(this);
        return poly ? CCseg::FromCpoly(*poly) : nullptr;
    }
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
