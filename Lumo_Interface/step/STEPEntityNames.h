#pragma once
// Names shared by the STEP entity handlers.

// The entity name and the run-time class name of a handler class.
#define STEP_ENTITY_NAMES(NAME)                      \
    static constexpr const char* EntityName = #NAME; \
    static constexpr const char* ClassName = "CSTEPEntity_" #NAME;

// Entity names the reader looks for itself.
inline constexpr const char* kSTEPProductDefinition = "PRODUCT_DEFINITION";
inline constexpr const char* kSTEPShapeDefinitionRepresentation = "SHAPE_DEFINITION_REPRESENTATION";
inline constexpr const char* kSTEPShapeRepresentationRelationship = "SHAPE_REPRESENTATION_RELATIONSHIP";
