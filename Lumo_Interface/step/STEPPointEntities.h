/*
 * Declares the handlers that turn point, direction, vector and vertex records into values. Each
 * concrete one overrides EvaluateSimple, which returns an empty value when the record cannot be
 * used; the abstract supertypes only give their names to the base chain. VECTOR works on the value
 * of its direction and VERTEX_POINT on that of its point, so referenced records have to be
 * evaluated before the ones that use them.
 */
#pragma once
// STEP entity handlers: points, vertices, directions and vectors.

#include "Lumo_Interface/step/STEPItemEntities.h"
#include "Lumo_Interface/step/STEPEntityNames.h"

namespace step_ap242 {

class CSTEPEntity_POINT : public CSTEPEntityBase<0, CSTEPEntity_POINT, CSTEPEntity_GEOMETRIC_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(POINT)
};

class CSTEPEntity_CARTESIAN_POINT : public CSTEPEntityBase<1, CSTEPEntity_CARTESIAN_POINT, CSTEPEntity_POINT> {
public:
    STEP_ENTITY_NAMES(CARTESIAN_POINT)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_VERTEX : public CSTEPEntityBase<0, CSTEPEntity_VERTEX, CSTEPEntity_TOPOLOGICAL_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(VERTEX)
};

class CSTEPEntity_VERTEX_POINT : public CSTEPEntityBase<1, CSTEPEntity_VERTEX_POINT, CSTEPEntity_VERTEX> {
public:
    STEP_ENTITY_NAMES(VERTEX_POINT)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    // The base chain has room for one supertype, VERTEX; the second is therefore given by name.
    static constexpr const char* FurtherSupertypes = "GEOMETRIC_REPRESENTATION_ITEM";
};

class CSTEPEntity_DIRECTION : public CSTEPEntityBase<1, CSTEPEntity_DIRECTION, CSTEPEntity_GEOMETRIC_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(DIRECTION)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_VECTOR : public CSTEPEntityBase<1, CSTEPEntity_VECTOR, CSTEPEntity_GEOMETRIC_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(VECTOR)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

} // namespace step_ap242
