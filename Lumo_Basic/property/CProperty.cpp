/*
 * Supplies the base answers for a property: no value, no text, a range from 0 to 0, animatable and
 * not derived. Only SetValue refuses, so a property that is to be written must override it.
 */
#include "Lumo_Basic/property/CProperty.h"

#include "Lumo_Basic/exception/CPropertyException.h"

CProperty::~CProperty() = default;

bool CProperty::IsDerived() const
{
    return false;
}

std::any CProperty::GetValue() const
{
    return {};
}

bool CProperty::IsAnimatable() const
{
    return true;
}

std::pair<uint64_t, uint64_t> CProperty::GetReserved() const
{
    return {0, 0};
}

double CProperty::GetMinimum() const
{
    return 0.0;
}

double CProperty::GetMaximum() const
{
    return 0.0;
}

void CProperty::SetValue(const std::any&)
{
    throw CPropertyException("", __LINE__, "Internal error.");
}

std::string CProperty::GetText() const
{
    return {};
}
