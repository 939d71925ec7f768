#pragma once
// STEP entity handlers: representation relationships and the geometry dump entity.

#include "Lumo_Interface/step/CSTEPEntity.h"
#include "Lumo_Interface/step/STEPEntityNames.h"
#include "Lumo_Interface/step/STEPItemEntities.h"

namespace step_ap242 {

// A relationship between two representations (name, description, rep_1,
// rep_2): the geometry of both is one shape. Its subtypes are linked the same
// way, whatever they say about why the two belong together: a part whose
// solid sits in a representation related to its shape only through a
// draughting relationship has no other shape.
class CSTEPEntity_REPRESENTATION_RELATIONSHIP : public CSTEPEntityBase<4, CSTEPEntity_REPRESENTATION_RELATIONSHIP, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(REPRESENTATION_RELATIONSHIP)
    void Link(std::uint64_t instance, SP21Value& record, SP21Values parameters,
              CSTEPInstanceTable& instances) const override;
};

class CSTEPEntity_SHAPE_REPRESENTATION_RELATIONSHIP : public CSTEPEntityBase<4, CSTEPEntity_SHAPE_REPRESENTATION_RELATIONSHIP, CSTEPEntity_REPRESENTATION_RELATIONSHIP> {
public:
    STEP_ENTITY_NAMES(SHAPE_REPRESENTATION_RELATIONSHIP)
};

class CSTEPEntity_DEFINITIONAL_REPRESENTATION_RELATIONSHIP
    : public CSTEPEntityBase<4, CSTEPEntity_DEFINITIONAL_REPRESENTATION_RELATIONSHIP,
                             CSTEPEntity_REPRESENTATION_RELATIONSHIP> {
public:
    STEP_ENTITY_NAMES(DEFINITIONAL_REPRESENTATION_RELATIONSHIP)
};

class CSTEPEntity_DEFINITIONAL_REPRESENTATION_RELATIONSHIP_WITH_SAME_CONTEXT
    : public CSTEPEntityBase<4, CSTEPEntity_DEFINITIONAL_REPRESENTATION_RELATIONSHIP_WITH_SAME_CONTEXT,
                             CSTEPEntity_DEFINITIONAL_REPRESENTATION_RELATIONSHIP> {
public:
    STEP_ENTITY_NAMES(DEFINITIONAL_REPRESENTATION_RELATIONSHIP_WITH_SAME_CONTEXT)
};

class CSTEPEntity_MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP
    : public CSTEPEntityBase<4, CSTEPEntity_MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP,
                             CSTEPEntity_DEFINITIONAL_REPRESENTATION_RELATIONSHIP_WITH_SAME_CONTEXT> {
public:
    STEP_ENTITY_NAMES(MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP)
};

class CSTEPEntity_CONSTRUCTIVE_GEOMETRY_REPRESENTATION_RELATIONSHIP
    : public CSTEPEntityBase<4, CSTEPEntity_CONSTRUCTIVE_GEOMETRY_REPRESENTATION_RELATIONSHIP,
                             CSTEPEntity_REPRESENTATION_RELATIONSHIP> {
public:
    STEP_ENTITY_NAMES(CONSTRUCTIVE_GEOMETRY_REPRESENTATION_RELATIONSHIP)
};

// The relationship that places a component's representation (rep_1) in its
// assembly's (rep_2); it stands in a complex instance with
// REPRESENTATION_RELATIONSHIP and SHAPE_REPRESENTATION_RELATIONSHIP, or on
// its own.
class CSTEPEntity_REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION
    : public CSTEPEntityBase<7, CSTEPEntity_REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION,
                             CSTEPEntity_REPRESENTATION_RELATIONSHIP> {
public:
    STEP_ENTITY_NAMES(REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    SSTEPValue EvaluateComplex(STEPComplexParts& parts) const override;
    void Link(std::uint64_t instance, SP21Value& record, SP21Values parameters,
              CSTEPInstanceTable& instances) const override;
};

// The rigid motion that takes one axis placement onto another.
class CSTEPEntity_ITEM_DEFINED_TRANSFORMATION
    : public CSTEPEntityBase<1, CSTEPEntity_ITEM_DEFINED_TRANSFORMATION, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(ITEM_DEFINED_TRANSFORMATION)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// An assembly that places its components as items of its own shape
// representation: the map names the component's representation and the
// placement in it that the item's target takes the component to.
class CSTEPEntity_REPRESENTATION_MAP : public CSTEPEntityBase<1, CSTEPEntity_REPRESENTATION_MAP, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(REPRESENTATION_MAP)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// The mapped item evaluates to the motion from the map's origin to its
// target; the representation that lists it places the mapped
// representation by that motion once all is evaluated (see the link of
// REPRESENTATION).
class CSTEPEntity_MAPPED_ITEM : public CSTEPEntityBase<1, CSTEPEntity_MAPPED_ITEM, CSTEPEntity_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(MAPPED_ITEM)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// The mapped representations a representation's items name, placed into it
// by the items' motions (link pass of REPRESENTATION).
void LinkMappedItems(std::uint64_t representation, const SP21Value& items, CSTEPInstanceTable& instances);

// The same as an origin, up to three axes and a scale, for files that
// place their components that way.
class CSTEPEntity_CARTESIAN_TRANSFORMATION_OPERATOR_3D
    : public CSTEPEntityBase<1, CSTEPEntity_CARTESIAN_TRANSFORMATION_OPERATOR_3D, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(CARTESIAN_TRANSFORMATION_OPERATOR_3D)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity___DBG_DUMP_GEO : public CSTEPEntityBase<5, CSTEPEntity___DBG_DUMP_GEO, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(__DBG_DUMP_GEO)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
    void Link(std::uint64_t instance, SP21Value& record, SP21Values parameters,
              CSTEPInstanceTable& instances) const override;
};

} // namespace step_ap242

// After the link pass: the product structure says which of the two
// representations a placing relationship relates is the assembly's. A
// context dependent shape representation names the relationship together
// with the assembly usage occurrence (assembly and component definitions),
// and the definitions' shape definition representations name their
// representations. Some writers list the assembly's representation first;
// read by the parameters' order alone, the component then swallowed its
// assembly and the assembly came out empty. Such a placement is turned
// round (and its motion with it, where the transformation's items follow
// the relationship's order).
void OrientAssemblyPlacements(CSTEPInstanceTable& instances);
