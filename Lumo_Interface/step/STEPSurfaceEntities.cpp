// Elementary and swept surfaces. Plane, cylinder, cone and extrusion stay
// unbounded (the face bounds them by its loops); sphere and torus become
// complete NURBS surfaces in place.

#include "Lumo_Interface/step/STEPSurfaceEntities.h"

#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CConical.h"
#include "geometry/core/CExtrusionSurface.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CTransform.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <cmath>
#include <memory>

namespace step_ap242 {

namespace {

constexpr double kPi = 3.14159265358979323846;

// True when the first count parameters exist and hold a value; further ones are ignored. The size
// test comes first because the loop indexes without a check, and so do the handlers that rely on
// this result.
bool AllPresent(const std::vector<SSTEPValue>& parameters, std::size_t count)
{
    if (parameters.size() < count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!parameters[i].IsPresent())
            return false;
    return true;
}

// A torus of the placement's parameters, or the empty value.
SSTEPValue MakeTorus(const char* entity, std::vector<SSTEPValue>& parameters)
{
    // The caller must have checked that the first four parameters are present.
    const std::string& name = GetString(parameters[0]);
    const SSTEPPlacement& placement = GetPlacement(parameters[1]);
    const double major = LengthInMillimetres(parameters[2]);
    const double minor = LengthInMillimetres(parameters[3]);
    // The log entry points at the offending radius: parameter 2 if the major one fails, even when
    // both do, otherwise parameter 3. The radii are not compared with each other, so major 2 with
    // minor 5 passes this test.
    if (!IsPositiveLength(major) || !IsPositiveLength(minor)) {
        LogInvalidEntity(entity, parameters[IsPositiveLength(major) ? 3 : 2], "a radius is not a positive length");
        return {};
    }
    std::shared_ptr<CGeo> torus(CNurbsSurf::MakeTorus(major, minor, name));
    if (!torus)
        return {};
    // The torus was built from its radii alone, so this step is what brings it to its place in the
    // model.
    torus->Transform(PlacementTransform(placement));
    return SSTEPValue(std::move(torus));
}

} // namespace

SSTEPValue CSTEPEntity_PLANE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // Only the placement decides: a plane with an absent name is still built, unlike the cylinder
    // and cone, which need every parameter they read.
    if (parameters.size() < 2 || IsFailedReference(parameters[1]))
        return {};
    const SSTEPPlacement& placement = GetPlacement(parameters[1]);
    // The axis is brought to unit length here; the cylinder and cone hand theirs to CConical as it
    // stands.
    return SSTEPValue(std::shared_ptr<CGeo>(std::make_shared<CGeoPlane>(placement.location, Normalized(placement.axis))));
}

SSTEPValue CSTEPEntity_CYLINDRICAL_SURFACE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (!AllPresent(parameters, 3))
        return {};
    GetString(parameters[0]);
    const SSTEPPlacement& placement = GetPlacement(parameters[1]);
    const double radius = LengthInMillimetres(parameters[2]);
    if (!IsPositiveLength(radius)) {
        LogInvalidEntity(EntityName, parameters[2], "the radius is not a positive length");
        return {};
    }
    // A cylinder is a CConical with a half angle of 0; the cone below passes its semi-angle in the
    // same position. The reference direction goes along as well, which the plane does without.
    return SSTEPValue(std::shared_ptr<CGeo>(
        std::make_shared<CConical>(placement.location, placement.axis, radius, 0.0, placement.refDirection)));
}

SSTEPValue CSTEPEntity_CONICAL_SURFACE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (!AllPresent(parameters, 4))
        return {};
    GetString(parameters[0]);
    const SSTEPPlacement& placement = GetPlacement(parameters[1]);
    const double radius = LengthInMillimetres(parameters[2]);
    // Converted before the range test, which therefore works in radians although the message
    // speaks of degrees: 45 degrees arrives as about 0.785 and lies below the limit of about
    // 1.571.
    const double semiAngle = AngleInRadians(parameters[3]);
    // The radius at the placement may be 0 (the apex lies there); the
    // opening must be a real cone, neither a cylinder nor a plane.
    if (!(radius >= 0.0) || !IsModelLength(radius)) {
        LogInvalidEntity(EntityName, parameters[2], "the radius is negative or too large");
        return {};
    }
    // The negated form also refuses a NaN, for which both comparisons are false. The limits
    // themselves, 0 and a right angle, are refused too.
    if (!(semiAngle > 0.0 && semiAngle < kPi / 2.0)) {
        LogInvalidEntity(EntityName, parameters[3], "the semi-angle lies outside (0, 90) degrees");
        return {};
    }
    return SSTEPValue(std::shared_ptr<CGeo>(
        std::make_shared<CConical>(placement.location, placement.axis, radius, semiAngle, placement.refDirection)));
}

SSTEPValue CSTEPEntity_SPHERICAL_SURFACE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 3 || IsFailedReference(parameters[1]))
        return {};
    const SSTEPPlacement& placement = GetPlacement(parameters[1]);
    const double radius = LengthInMillimetres(parameters[2]);
    const std::string& name = GetString(parameters[0]);
    if (!IsPositiveLength(radius)) {
        LogInvalidEntity(EntityName, parameters[2], "the radius is not a positive length");
        return {};
    }
    // Built around the origin and then moved as a whole by the placement, as the torus is.
    auto sphere = std::make_shared<CNurbsSurf>(CVertex(0.0, 0.0, 0.0), radius, name);
    sphere->Transform(PlacementTransform(placement));
    SSTEPValue value(std::shared_ptr<CGeo>(std::move(sphere)));
    // The mark sits on the value and not on the surface object, so code that passes on only the
    // geometry pointer loses it.
    value.flags |= SSTEPValue::SurfaceNormalInward;
    return value;
}

SSTEPValue CSTEPEntity_TOROIDAL_SURFACE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (!AllPresent(parameters, 4))
        return {};
    return MakeTorus(EntityName, parameters);
}

SSTEPValue CSTEPEntity_DEGENERATE_TOROIDAL_SURFACE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (!AllPresent(parameters, 5))
        return {};
    GetLogical(parameters[4]);
    SSTEPValue torus = MakeTorus(EntityName, parameters);
    // MakeTorus may have returned the empty value, so the kind is tested before the geometry is
    // fetched. Only a NURBS surface is let through.
    if (torus.Kind() != STEPValueKind::Geometry || !dynamic_cast<CNurbsSurf*>(GetGeometry(torus).get()))
        return {};
    return torus;
}

SSTEPValue CSTEPEntity_SURFACE_OF_LINEAR_EXTRUSION::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // The kind has to be known before GetGeometry is called on the parameter.
    if (!AllPresent(parameters, 3) || parameters[1].Kind() != STEPValueKind::Geometry)
        return {};
    const std::shared_ptr<CGeo>& curve = GetGeometry(parameters[1]);
    if (!curve || !curve->IsSpline())
        return {};
    const CVektor& vector = GetVector(parameters[2]);
    // The negated comparison catches a zero vector and NaN components, the second test an
    // overflow: a component of 1e200 squares to infinity and is refused.
    if (!(vector.SquaredLength() > 0.0) || !std::isfinite(vector.SquaredLength())) {
        LogInvalidEntity(EntityName, parameters[2], "the extrusion has no length");
        return {};
    }
    // A chain of Bezier segments (an ellipse) is swept in its exact NURBS form.
    if (curve->IsCseg()) {
        // IsCseg is what justifies the static_cast. The converted curve is destroyed at the end of
        // this block, so the extrusion surface must not be left pointing at it. If the conversion
        // yields nothing, control falls through and the segment chain itself is swept.
        const std::unique_ptr<CGeo> nurbs(CCnurb::FromCseg(static_cast<const CCseg&>(*curve)));
        if (nurbs)
            return SSTEPValue(std::shared_ptr<CGeo>(std::make_shared<CExtrusionSurface>(nurbs.get(), vector)));
    }
    return SSTEPValue(std::shared_ptr<CGeo>(std::make_shared<CExtrusionSurface>(curve.get(), vector)));
}

SSTEPValue CSTEPEntity_SURFACE_OF_REVOLUTION::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (!AllPresent(parameters, 3) || parameters[1].Kind() != STEPValueKind::Geometry)
        return {};
    const std::shared_ptr<CGeo>& curve = GetGeometry(parameters[1]);
    if (!curve || !curve->IsSpline())
        return {};
    const std::string& name = GetString(parameters[0]);
    // std::get throws when the payload holds something other than a line, so that case does not
    // end in the empty value as the tests around it do.
    const SSTEPLine& axis = std::get<SSTEPLine>(parameters[2].payload);
    const std::unique_ptr<CGeo> nurbs(curve->ToNurbs());
    // The profile only points into the curve owned by nurbs, which must outlive the surface's
    // construction. A failed conversion leaves it null, since a dynamic_cast of null gives null.
    const auto* profile = dynamic_cast<const CCnurb*>(nurbs.get());
    if (!profile || !profile->IsConsistent())
        return {};
    RevolutionAxis revolution;
    revolution.origin = axis.point;
    revolution.direction = axis.direction;
    revolution.startAngle = 0.0;
    // One full turn in radians, whatever angle unit the file uses.
    revolution.endAngle = 2.0 * kPi;
    auto surface = std::make_shared<CNurbsSurf>(*profile, revolution, name);
    // A constructor cannot return null, so a surface that came out without extent in either
    // direction is recognised by its counts and dropped.
    if (surface->nu < 1 || surface->nv < 1)
        return {};
    return SSTEPValue(std::shared_ptr<CGeo>(std::move(surface)));
}

} // namespace step_ap242
