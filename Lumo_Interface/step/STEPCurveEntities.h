#pragma once
// STEP entity handlers: curves (lines, conics, B-splines) and placements.

#include "Lumo_Interface/step/STEPItemEntities.h"
#include "Lumo_Interface/step/STEPEntityNames.h"

namespace step_ap242 {

class CSTEPEntity_CURVE : public CSTEPEntityBase<0, CSTEPEntity_CURVE, CSTEPEntity_GEOMETRIC_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(CURVE)
};

class CSTEPEntity_BOUNDED_CURVE : public CSTEPEntityBase<0, CSTEPEntity_BOUNDED_CURVE, CSTEPEntity_CURVE> {
public:
    STEP_ENTITY_NAMES(BOUNDED_CURVE)
};

class CSTEPEntity_B_SPLINE_CURVE : public CSTEPEntityBase<3, CSTEPEntity_B_SPLINE_CURVE, CSTEPEntity_BOUNDED_CURVE> {
public:
    STEP_ENTITY_NAMES(B_SPLINE_CURVE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    SSTEPValue EvaluateComplex(STEPComplexParts& parts) const override;
};

class CSTEPEntity_UNIFORM_CURVE : public CSTEPEntityBase<0, CSTEPEntity_UNIFORM_CURVE, CSTEPEntity_B_SPLINE_CURVE> {
public:
    STEP_ENTITY_NAMES(UNIFORM_CURVE)
};

// Knots of the kernel's uniform form (clamped, evenly spaced): taken as
// the B_SPLINE_CURVE's own.
class CSTEPEntity_QUASI_UNIFORM_CURVE : public CSTEPEntityBase<0, CSTEPEntity_QUASI_UNIFORM_CURVE, CSTEPEntity_B_SPLINE_CURVE> {
public:
    STEP_ENTITY_NAMES(QUASI_UNIFORM_CURVE)
};

// Bezier segments joined end to end: inner breaks repeated degree times.
class CSTEPEntity_BEZIER_CURVE : public CSTEPEntityBase<0, CSTEPEntity_BEZIER_CURVE, CSTEPEntity_B_SPLINE_CURVE> {
public:
    STEP_ENTITY_NAMES(BEZIER_CURVE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_B_SPLINE_CURVE_WITH_KNOTS : public CSTEPEntityBase<1, CSTEPEntity_B_SPLINE_CURVE_WITH_KNOTS, CSTEPEntity_B_SPLINE_CURVE> {
public:
    STEP_ENTITY_NAMES(B_SPLINE_CURVE_WITH_KNOTS)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_RATIONAL_B_SPLINE_CURVE : public CSTEPEntityBase<1, CSTEPEntity_RATIONAL_B_SPLINE_CURVE, CSTEPEntity_B_SPLINE_CURVE> {
public:
    STEP_ENTITY_NAMES(RATIONAL_B_SPLINE_CURVE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_LINE : public CSTEPEntityBase<1, CSTEPEntity_LINE, CSTEPEntity_CURVE> {
public:
    STEP_ENTITY_NAMES(LINE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_CONIC : public CSTEPEntityBase<0, CSTEPEntity_CONIC, CSTEPEntity_CURVE> {
public:
    STEP_ENTITY_NAMES(CONIC)
};

class CSTEPEntity_CIRCLE : public CSTEPEntityBase<1, CSTEPEntity_CIRCLE, CSTEPEntity_CONIC> {
public:
    STEP_ENTITY_NAMES(CIRCLE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_ELLIPSE : public CSTEPEntityBase<1, CSTEPEntity_ELLIPSE, CSTEPEntity_CONIC> {
public:
    STEP_ENTITY_NAMES(ELLIPSE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// The open conics: a cone cut parallel to its axis (the flats of a
// hexagon head under its chamfer) or to one of its lines. Unbounded in the
// file; the edges that use them end at their vertices.
class CSTEPEntity_HYPERBOLA : public CSTEPEntityBase<1, CSTEPEntity_HYPERBOLA, CSTEPEntity_CONIC> {
public:
    STEP_ENTITY_NAMES(HYPERBOLA)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_PARABOLA : public CSTEPEntityBase<1, CSTEPEntity_PARABOLA, CSTEPEntity_CONIC> {
public:
    STEP_ENTITY_NAMES(PARABOLA)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_PLACEMENT : public CSTEPEntityBase<0, CSTEPEntity_PLACEMENT, CSTEPEntity_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(PLACEMENT)
};

class CSTEPEntity_AXIS2_PLACEMENT_3D : public CSTEPEntityBase<1, CSTEPEntity_AXIS2_PLACEMENT_3D, CSTEPEntity_PLACEMENT> {
public:
    STEP_ENTITY_NAMES(AXIS2_PLACEMENT_3D)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// An axis (location and direction) as the axis of a surface of revolution;
// evaluates to a Line value.
class CSTEPEntity_AXIS1_PLACEMENT : public CSTEPEntityBase<1, CSTEPEntity_AXIS1_PLACEMENT, CSTEPEntity_PLACEMENT> {
public:
    STEP_ENTITY_NAMES(AXIS1_PLACEMENT)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

} // namespace step_ap242
