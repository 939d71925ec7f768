/*
 * Arranges the surface handlers in a class tree, with abstract groupings at the top and the
 * concrete surfaces below them. A concrete handler's EvaluateSimple takes parameters that are
 * already evaluated; the elementary and swept ones turn them into a single geometry value, or into
 * the empty value when something is missing or out of range. The classes without an evaluation of
 * their own serve as bases or take over what they inherit. B-spline surfaces can also arrive as
 * several parts of one complex instance, which goes through EvaluateComplex.
 */
#pragma once
// STEP entity handlers: surfaces: elementary, swept and B-spline.

#include "Lumo_Interface/step/STEPItemEntities.h"
#include "Lumo_Interface/step/STEPEntityNames.h"

namespace step_ap242 {

class CSTEPEntity_SURFACE : public CSTEPEntityBase<0, CSTEPEntity_SURFACE, CSTEPEntity_GEOMETRIC_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(SURFACE)
};

class CSTEPEntity_BOUNDED_SURFACE : public CSTEPEntityBase<0, CSTEPEntity_BOUNDED_SURFACE, CSTEPEntity_SURFACE> {
public:
    STEP_ENTITY_NAMES(BOUNDED_SURFACE)
};

class CSTEPEntity_B_SPLINE_SURFACE : public CSTEPEntityBase<3, CSTEPEntity_B_SPLINE_SURFACE, CSTEPEntity_BOUNDED_SURFACE> {
public:
    STEP_ENTITY_NAMES(B_SPLINE_SURFACE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    // Declared once for the whole B-spline family: none of the subclasses below overrides it, so a
    // change here reaches them all.
    SSTEPValue EvaluateComplex(STEPComplexParts& parts) const override;
};

class CSTEPEntity_B_SPLINE_SURFACE_WITH_KNOTS : public CSTEPEntityBase<1, CSTEPEntity_B_SPLINE_SURFACE_WITH_KNOTS, CSTEPEntity_B_SPLINE_SURFACE> {
public:
    STEP_ENTITY_NAMES(B_SPLINE_SURFACE_WITH_KNOTS)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_RATIONAL_B_SPLINE_SURFACE : public CSTEPEntityBase<1, CSTEPEntity_RATIONAL_B_SPLINE_SURFACE, CSTEPEntity_B_SPLINE_SURFACE> {
public:
    STEP_ENTITY_NAMES(RATIONAL_B_SPLINE_SURFACE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// Adds no evaluation of its own to that of B_SPLINE_SURFACE.
class CSTEPEntity_UNIFORM_SURFACE : public CSTEPEntityBase<0, CSTEPEntity_UNIFORM_SURFACE, CSTEPEntity_B_SPLINE_SURFACE> {
public:
    STEP_ENTITY_NAMES(UNIFORM_SURFACE)
};

// Knots of the kernel's uniform form (clamped, evenly spaced) in both
// directions: taken as the B_SPLINE_SURFACE's own.
class CSTEPEntity_QUASI_UNIFORM_SURFACE : public CSTEPEntityBase<0, CSTEPEntity_QUASI_UNIFORM_SURFACE, CSTEPEntity_B_SPLINE_SURFACE> {
public:
    STEP_ENTITY_NAMES(QUASI_UNIFORM_SURFACE)
};

// Bezier patches joined edge to edge: inner breaks repeated degree times.
class CSTEPEntity_BEZIER_SURFACE : public CSTEPEntityBase<0, CSTEPEntity_BEZIER_SURFACE, CSTEPEntity_B_SPLINE_SURFACE> {
public:
    STEP_ENTITY_NAMES(BEZIER_SURFACE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// Common base of extrusion and revolution. Both start from a curve that must be a spline; any
// other curve gives the empty value.
class CSTEPEntity_SWEPT_SURFACE : public CSTEPEntityBase<0, CSTEPEntity_SWEPT_SURFACE, CSTEPEntity_SURFACE> {
public:
    STEP_ENTITY_NAMES(SWEPT_SURFACE)
};

// Needs a vector of finite, nonzero length. The vector is passed on whole, without being
// normalized.
class CSTEPEntity_SURFACE_OF_LINEAR_EXTRUSION : public CSTEPEntityBase<1, CSTEPEntity_SURFACE_OF_LINEAR_EXTRUSION, CSTEPEntity_SWEPT_SURFACE> {
public:
    STEP_ENTITY_NAMES(SURFACE_OF_LINEAR_EXTRUSION)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// Common base of the surfaces that are described by an axis placement and, except for the plane,
// by radii or an angle.
class CSTEPEntity_ELEMENTARY_SURFACE : public CSTEPEntityBase<0, CSTEPEntity_ELEMENTARY_SURFACE, CSTEPEntity_SURFACE> {
public:
    STEP_ENTITY_NAMES(ELEMENTARY_SURFACE)
};

class CSTEPEntity_PLANE : public CSTEPEntityBase<1, CSTEPEntity_PLANE, CSTEPEntity_ELEMENTARY_SURFACE> {
public:
    STEP_ENTITY_NAMES(PLANE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// Shares its kernel class with the cone; the radius must be a positive length.
class CSTEPEntity_CYLINDRICAL_SURFACE : public CSTEPEntityBase<1, CSTEPEntity_CYLINDRICAL_SURFACE, CSTEPEntity_ELEMENTARY_SURFACE> {
public:
    STEP_ENTITY_NAMES(CYLINDRICAL_SURFACE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// The one elementary surface whose value is flagged as having its normal inward, so code that
// orients faces has to look at the value's flags.
class CSTEPEntity_SPHERICAL_SURFACE : public CSTEPEntityBase<1, CSTEPEntity_SPHERICAL_SURFACE, CSTEPEntity_ELEMENTARY_SURFACE> {
public:
    STEP_ENTITY_NAMES(SPHERICAL_SURFACE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// The radius may be 0 here, unlike that of the cylinder and sphere, because the placement may lie
// at the apex. The semi-angle must lie strictly between 0 and 90 degrees.
class CSTEPEntity_CONICAL_SURFACE : public CSTEPEntityBase<1, CSTEPEntity_CONICAL_SURFACE, CSTEPEntity_ELEMENTARY_SURFACE> {
public:
    STEP_ENTITY_NAMES(CONICAL_SURFACE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// Both radii must be positive lengths; the result is built at once as a NURBS surface.
class CSTEPEntity_TOROIDAL_SURFACE : public CSTEPEntityBase<1, CSTEPEntity_TOROIDAL_SURFACE, CSTEPEntity_ELEMENTARY_SURFACE> {
public:
    STEP_ENTITY_NAMES(TOROIDAL_SURFACE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// Built by the same helper as the ordinary torus, but requires a fifth parameter, a logical, to be
// present: a record with only four gives the empty value.
class CSTEPEntity_DEGENERATE_TOROIDAL_SURFACE : public CSTEPEntityBase<1, CSTEPEntity_DEGENERATE_TOROIDAL_SURFACE, CSTEPEntity_TOROIDAL_SURFACE> {
public:
    STEP_ENTITY_NAMES(DEGENERATE_TOROIDAL_SURFACE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// A spline profile revolved once about an axis: a complete NURBS surface,
// which the face trims like a B-spline surface.
class CSTEPEntity_SURFACE_OF_REVOLUTION : public CSTEPEntityBase<1, CSTEPEntity_SURFACE_OF_REVOLUTION, CSTEPEntity_SWEPT_SURFACE> {
public:
    STEP_ENTITY_NAMES(SURFACE_OF_REVOLUTION)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

} // namespace step_ap242
