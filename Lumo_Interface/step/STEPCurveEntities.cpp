// Placements, lines and conics. A placement and a line stay values (the
// surfaces and edges build on them); circles and ellipses become spline
// curves in model space.

#include "Lumo_Interface/step/STEPCurveEntities.h"

#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/AxisCode.h"
#include "geometry/core/CTransform.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"

#include <cmath>
#include <memory>

namespace step_ap242 {

namespace {

// The default reference direction (1,0,0), unless the axis runs along x:
// then the dominant axis component is turned a quarter into the next axis.
CVektor DefaultReferenceDirection(const CVektor& axis)
{
    if (Cross(axis, CVektor(1.0, 0.0, 0.0)).SquaredLength() >= 1e-12)
        return CVektor(1.0, 0.0, 0.0);
    const int a = AxisOfCode(DominantAxisCode(axis));
    const int n = (a + 1) % 3;
    CVektor reference(0.0, 0.0, 0.0);
    reference[a] = -axis[n];
    reference[n] = axis[a];
    return reference;
}

} // namespace

SSTEPValue CSTEPEntity_AXIS2_PLACEMENT_3D::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2 || AnyFailedReference(parameters, {1, 2, 3}))
        return {};
    SSTEPPlacement placement;
    placement.location = GetPoint(parameters[1]);
    placement.axis = CVektor(0.0, 0.0, 1.0);
    if (HasPresent(parameters, 2))
        placement.axis = GetVector(parameters[2]);
    if (HasPresent(parameters, 3))
        placement.refDirection = GetVector(parameters[3]);
    else {
        placement.refDirection = DefaultReferenceDirection(placement.axis);
        placement.referenceGiven = false;
    }
    return SSTEPValue(placement);
}

SSTEPValue CSTEPEntity_AXIS1_PLACEMENT::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2 || AnyFailedReference(parameters, {1, 2}))
        return {};
    SSTEPLine axis;
    axis.point = GetPoint(parameters[1]);
    axis.direction = CVektor(0.0, 0.0, 1.0);
    if (HasPresent(parameters, 2))
        axis.direction = Normalized(GetVector(parameters[2]));
    return SSTEPValue(axis);
}

SSTEPValue CSTEPEntity_LINE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 3 || AnyFailedReference(parameters, {1, 2}))
        return {};
    const CVektor& direction = GetVector(parameters[2]);
    SSTEPLine line;
    line.point = GetPoint(parameters[1]);
    line.direction = Normalized(direction);
    return SSTEPValue(line);
}

SSTEPValue CSTEPEntity_CIRCLE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 3 || AnyFailedReference(parameters, {1}))
        return {};
    const double radius = LengthInMillimetres(parameters[2]);
    if (!IsPositiveLength(radius)) {
        LogInvalidEntity(EntityName, parameters[2], "the radius is not a positive length");
        return {};
    }
    CCircle circle(CVertex(0.0, 0.0, 0.0), radius);
    circle.SetFullCircle();
    std::shared_ptr<CGeo> curve(CCnurb::FromCircle(circle));
    if (!curve)
        return {};
    curve->Transform(PlacementTransform(GetPlacement(parameters[1])));
    return SSTEPValue(std::move(curve));
}

SSTEPValue CSTEPEntity_ELLIPSE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 4 || AnyFailedReference(parameters, {1}))
        return {};
    const double a = LengthInMillimetres(parameters[2]);
    const double b = LengthInMillimetres(parameters[3]);
    if (!IsPositiveLength(a) || !IsPositiveLength(b)) {
        LogInvalidEntity(EntityName, parameters[IsPositiveLength(a) ? 3 : 2], "a semi-axis is not a positive length");
        return {};
    }
    CCircle unit(CVertex(0.0, 0.0, 0.0), 1.0);
    unit.SetFullCircle();
    std::shared_ptr<CGeo> curve(CCseg::FromCircle(unit));
    if (!curve)
        return {};
    curve->Scale(CVertex(a, b, 0.0));
    curve->Transform(PlacementTransform(GetPlacement(parameters[1])));
    return SSTEPValue(std::move(curve));
}

} // namespace step_ap242
