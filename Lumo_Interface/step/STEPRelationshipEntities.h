#pragma once
// STEP entity handlers: representation relationships and the geometry dump entity.

#include "Lumo_Interface/step/CSTEPEntity.h"
#include "Lumo_Interface/step/STEPEntityNames.h"

namespace step_ap242 {

class CSTEPEntity_REPRESENTATION_RELATIONSHIP : public CSTEPEntityBase<0, CSTEPEntity_REPRESENTATION_RELATIONSHIP, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(REPRESENTATION_RELATIONSHIP)
};

class CSTEPEntity_SHAPE_REPRESENTATION_RELATIONSHIP : public CSTEPEntityBase<4, CSTEPEntity_SHAPE_REPRESENTATION_RELATIONSHIP, CSTEPEntity_REPRESENTATION_RELATIONSHIP> {
public:
    STEP_ENTITY_NAMES(SHAPE_REPRESENTATION_RELATIONSHIP)
    void Link(std::uint64_t instance, SP21Value& record, SP21Values parameters,
              CSTEPInstanceTable& instances) const override;
};

// The relationship that places a component's representation (rep_1) in its
// assembly's (rep_2); it stands in a complex instance with
// REPRESENTATION_RELATIONSHIP and SHAPE_REPRESENTATION_RELATIONSHIP.
class CSTEPEntity_REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION
    : public CSTEPEntityBase<6, CSTEPEntity_REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION,
                             CSTEPEntity_REPRESENTATION_RELATIONSHIP> {
public:
    STEP_ENTITY_NAMES(REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION)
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
