#pragma once
// STEP entity handlers: face bounds, loops, edges and curves on surfaces.

#include "Lumo_Interface/step/STEPItemEntities.h"
#include "Lumo_Interface/step/STEPCurveEntities.h"
#include "Lumo_Interface/step/STEPEntityNames.h"

namespace step_ap242 {

class CSTEPEntity_FACE_BOUND : public CSTEPEntityBase<1, CSTEPEntity_FACE_BOUND, CSTEPEntity_TOPOLOGICAL_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(FACE_BOUND)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    // Builds its curves from copies; nothing of another instance changes.
    bool EvaluatesConcurrently() const override { return true; }
};

class CSTEPEntity_FACE_OUTER_BOUND : public CSTEPEntityBase<1, CSTEPEntity_FACE_OUTER_BOUND, CSTEPEntity_FACE_BOUND> {
public:
    STEP_ENTITY_NAMES(FACE_OUTER_BOUND)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_LOOP : public CSTEPEntityBase<0, CSTEPEntity_LOOP, CSTEPEntity_TOPOLOGICAL_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(LOOP)
};

class CSTEPEntity_PATH : public CSTEPEntityBase<1, CSTEPEntity_PATH, CSTEPEntity_LOOP> {
public:
    STEP_ENTITY_NAMES(PATH)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    // Builds its curves from copies; nothing of another instance changes.
    bool EvaluatesConcurrently() const override { return true; }
};

class CSTEPEntity_EDGE_LOOP : public CSTEPEntityBase<0, CSTEPEntity_EDGE_LOOP, CSTEPEntity_PATH> {
public:
    STEP_ENTITY_NAMES(EDGE_LOOP)
};

class CSTEPEntity_EDGE : public CSTEPEntityBase<1, CSTEPEntity_EDGE, CSTEPEntity_TOPOLOGICAL_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(EDGE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    // Builds its curves from copies; nothing of another instance changes.
    bool EvaluatesConcurrently() const override { return true; }
};

class CSTEPEntity_ORIENTED_EDGE : public CSTEPEntityBase<1, CSTEPEntity_ORIENTED_EDGE, CSTEPEntity_EDGE> {
public:
    STEP_ENTITY_NAMES(ORIENTED_EDGE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_EDGE_CURVE : public CSTEPEntityBase<1, CSTEPEntity_EDGE_CURVE, CSTEPEntity_EDGE> {
public:
    STEP_ENTITY_NAMES(EDGE_CURVE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    static constexpr const char* FurtherSupertypes = "GEOMETRIC_REPRESENTATION_ITEM";
};

class CSTEPEntity_SURFACE_CURVE : public CSTEPEntityBase<1, CSTEPEntity_SURFACE_CURVE, CSTEPEntity_CURVE> {
public:
    STEP_ENTITY_NAMES(SURFACE_CURVE)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    // Builds its curves from copies; nothing of another instance changes.
    bool EvaluatesConcurrently() const override { return true; }
};

class CSTEPEntity_SEAM_CURVE : public CSTEPEntityBase<0, CSTEPEntity_SEAM_CURVE, CSTEPEntity_SURFACE_CURVE> {
public:
    STEP_ENTITY_NAMES(SEAM_CURVE)
};

// The curve where two surfaces meet, written like a surface curve.
class CSTEPEntity_INTERSECTION_CURVE : public CSTEPEntityBase<0, CSTEPEntity_INTERSECTION_CURVE, CSTEPEntity_SURFACE_CURVE> {
public:
    STEP_ENTITY_NAMES(INTERSECTION_CURVE)
};

} // namespace step_ap242
