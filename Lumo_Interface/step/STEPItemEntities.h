#pragma once
// STEP entity handlers: abstract representation items that most geometric and topological entities derive from.

#include "Lumo_Interface/step/CSTEPEntity.h"
#include "Lumo_Interface/step/STEPEntityNames.h"

namespace step_ap242 {

class CSTEPEntity_REPRESENTATION_ITEM : public CSTEPEntityBase<0, CSTEPEntity_REPRESENTATION_ITEM, CSTEPEntity> {
public:
    STEP_ENTITY_NAMES(REPRESENTATION_ITEM)
};

class CSTEPEntity_GEOMETRIC_REPRESENTATION_ITEM : public CSTEPEntityBase<0, CSTEPEntity_GEOMETRIC_REPRESENTATION_ITEM, CSTEPEntity_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(GEOMETRIC_REPRESENTATION_ITEM)
};

class CSTEPEntity_TOPOLOGICAL_REPRESENTATION_ITEM : public CSTEPEntityBase<0, CSTEPEntity_TOPOLOGICAL_REPRESENTATION_ITEM, CSTEPEntity_REPRESENTATION_ITEM> {
public:
    STEP_ENTITY_NAMES(TOPOLOGICAL_REPRESENTATION_ITEM)
};

} // namespace step_ap242
