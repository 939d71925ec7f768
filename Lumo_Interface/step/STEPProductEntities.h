/*
 * Declares the handlers that build a product record and bring its geometry to it. Evaluation
 * passes the record from PRODUCT through the formation to the definition, while
 * SHAPE_REPRESENTATION gathers its items into a group. The link pass registers dependents and
 * merge pairs in the instance table, because the references in the file point from shape to
 * definition and not back. Finish then joins the two paths, so it has to run after evaluation and
 * merging.
 */
#pragma once
// STEP entity handlers: product structure and shape representations.

#include "Lumo_Interface/step/CSTEPEntity.h"
#include "Lumo_Interface/step/STEPEntityNames.h"

namespace step_ap242 {

class CSTEPEntity_PROPERTY_DEFINITION : public CSTEPEntityBase<0, CSTEPEntity_PROPERTY_DEFINITION, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(PROPERTY_DEFINITION)
};

class CSTEPEntity_PROPERTY_DEFINITION_REPRESENTATION : public CSTEPEntityBase<0, CSTEPEntity_PROPERTY_DEFINITION_REPRESENTATION, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(PROPERTY_DEFINITION_REPRESENTATION)
};

// Link needs an item list in parameter 1 and a context reference in parameter 2; otherwise neither
// the context stamp nor the mapped components are registered.
class CSTEPEntity_REPRESENTATION : public CSTEPEntityBase<4, CSTEPEntity_REPRESENTATION, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(REPRESENTATION)
    void Link(std::uint64_t instance, SP21Value& record, SP21Values parameters,
              CSTEPInstanceTable& instances) const override;
};

// Takes the product from the formation in parameter 2. If that is absent, the result is a new
// product with an empty group, so Finish still finds a record to write to.
class CSTEPEntity_PRODUCT_DEFINITION : public CSTEPEntityBase<1, CSTEPEntity_PRODUCT_DEFINITION, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(PRODUCT_DEFINITION)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// A definition that names the documents (the native files) it comes from,
// as some systems write every part and assembly.
class CSTEPEntity_PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS
    : public CSTEPEntityBase<0, CSTEPEntity_PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS,
                             CSTEPEntity_PRODUCT_DEFINITION> {
public:
    STEP_ENTITY_NAMES(PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS)
};

// Has no evaluation of its own: its value is the geometry merged in through the pair that
// SHAPE_DEFINITION_REPRESENTATION registers.
class CSTEPEntity_PRODUCT_DEFINITION_SHAPE : public CSTEPEntityBase<12, CSTEPEntity_PRODUCT_DEFINITION_SHAPE, CSTEPEntity_PROPERTY_DEFINITION> {
public:
    STEP_ENTITY_NAMES(PRODUCT_DEFINITION_SHAPE)
    void Link(std::uint64_t instance, SP21Value& record, SP21Values parameters,
              CSTEPInstanceTable& instances) const override;
    // Sets the group pointer in the definition's record instead of filling the group shared with
    // PRODUCT, which stays as it was. An empty value or a null reference leaves the record
    // unchanged.
    void Finish(SSTEPValue& value, std::vector<SSTEPValue*>& references) const override;
};

class CSTEPEntity_PRODUCT_DEFINITION_FORMATION : public CSTEPEntityBase<1, CSTEPEntity_PRODUCT_DEFINITION_FORMATION, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(PRODUCT_DEFINITION_FORMATION)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

// The inherited evaluation asks only for a minimum of three parameters, so the additional source
// at the end does not disturb it.
class CSTEPEntity_PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE : public CSTEPEntityBase<0, CSTEPEntity_PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE, CSTEPEntity_PRODUCT_DEFINITION_FORMATION> {
public:
    STEP_ENTITY_NAMES(PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE)
};

class CSTEPEntity_PRODUCT : public CSTEPEntityBase<1, CSTEPEntity_PRODUCT, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(PRODUCT)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_APPLICATION_CONTEXT_ELEMENT : public CSTEPEntityBase<0, CSTEPEntity_APPLICATION_CONTEXT_ELEMENT, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(APPLICATION_CONTEXT_ELEMENT)
};

class CSTEPEntity_PRODUCT_DEFINITION_CONTEXT : public CSTEPEntityBase<0, CSTEPEntity_PRODUCT_DEFINITION_CONTEXT, CSTEPEntity_APPLICATION_CONTEXT_ELEMENT> {
public:
    STEP_ENTITY_NAMES(PRODUCT_DEFINITION_CONTEXT)
};

class CSTEPEntity_APPLICATION_CONTEXT : public CSTEPEntityBase<0, CSTEPEntity_APPLICATION_CONTEXT, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(APPLICATION_CONTEXT)
};

// Both parameters must be references, and the merge pair is added only when AddDependent returns
// true for the shape.
class CSTEPEntity_SHAPE_DEFINITION_REPRESENTATION : public CSTEPEntityBase<4, CSTEPEntity_SHAPE_DEFINITION_REPRESENTATION, CSTEPEntity_PROPERTY_DEFINITION_REPRESENTATION> {
public:
    STEP_ENTITY_NAMES(SHAPE_DEFINITION_REPRESENTATION)
    void Link(std::uint64_t instance, SP21Value& record, SP21Values parameters,
              CSTEPInstanceTable& instances) const override;
};

// Keeps the inherited Link; an override here would have to register the context and mapped items
// itself. A list of placements alone yields an empty group, not an empty value.
class CSTEPEntity_SHAPE_REPRESENTATION : public CSTEPEntityBase<1, CSTEPEntity_SHAPE_REPRESENTATION, CSTEPEntity_REPRESENTATION> {
public:
    STEP_ENTITY_NAMES(SHAPE_REPRESENTATION)
    SSTEPValue EvaluateSimple(std::vector<SSTEPValue>& parameters) const override;
};

class CSTEPEntity_MANIFOLD_SURFACE_SHAPE_REPRESENTATION : public CSTEPEntityBase<0, CSTEPEntity_MANIFOLD_SURFACE_SHAPE_REPRESENTATION, CSTEPEntity_SHAPE_REPRESENTATION> {
public:
    STEP_ENTITY_NAMES(MANIFOLD_SURFACE_SHAPE_REPRESENTATION)
};

class CSTEPEntity_ADVANCED_BREP_SHAPE_REPRESENTATION : public CSTEPEntityBase<0, CSTEPEntity_ADVANCED_BREP_SHAPE_REPRESENTATION, CSTEPEntity_SHAPE_REPRESENTATION> {
public:
    STEP_ENTITY_NAMES(ADVANCED_BREP_SHAPE_REPRESENTATION)
};

} // namespace step_ap242
