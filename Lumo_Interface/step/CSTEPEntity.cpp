/*
 * Supplies the do-nothing defaults of the entity hooks: a handler that overrides none of them
 * yields empty values, links and finishes nothing, and is not run concurrently.
 */
#include "Lumo_Interface/step/CSTEPEntity.h"

const CRuntimeClass CSTEPEntity::runtimeClass = {"CSTEPEntity", &CObject::classCObject, nullptr};

const CRuntimeClass* CSTEPEntity::GetRuntimeClass() const
{
    return &runtimeClass;
}

CSTEPEntity::~CSTEPEntity() = default;

SSTEPValue CSTEPEntity::EvaluateSimple(std::vector<SSTEPValue>&) const
{
    return {};
}

SSTEPValue CSTEPEntity::EvaluateComplex(STEPComplexParts&) const
{
    return {};
}

void CSTEPEntity::Link(std::uint64_t, SP21Value&, SP21Values, CSTEPInstanceTable&) const {}

void CSTEPEntity::Finish(SSTEPValue&, std::vector<SSTEPValue*>&) const {}
bool CSTEPEntity::EvaluatesConcurrently() const
{
    return false;
}

bool CSTEPEntity::EvaluatesAtLength() const
{
    // Counts only for a handler that also returns true from EvaluatesConcurrently.
    return false;
}
