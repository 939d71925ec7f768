#include "Lumo_Interface/step/STEPHandlerSupport.h"

#include "Lumo_Basic/log/Log.h"
#include "geometry/core/CTransform.h"

#include <fmt/format.h>

#include <variant>

namespace step_ap242 {

double DirectReal(const SSTEPValue& value)
{
    return std::get<static_cast<std::size_t>(STEPValueKind::Real)>(value.payload);
}

double LengthInMillimetres(const SSTEPValue& value)
{
    return DirectReal(value) * value.context.length.ToSI() * 1000.0;
}

double AngleInRadians(const SSTEPValue& value)
{
    return DirectReal(value) * value.context.planeAngle.ToSI();
}

bool HasPresent(const std::vector<SSTEPValue>& parameters, std::size_t i)
{
    return i < parameters.size() && parameters[i].IsPresent();
}

bool IsFailedReference(const SSTEPValue& value)
{
    // The evaluator stamps the instance number on every instance's value,
    // empty or not; an omitted parameter has none.
    return !value.IsPresent() && value.instance != 0;
}

bool AnyFailedReference(const std::vector<SSTEPValue>& parameters, std::initializer_list<std::size_t> positions)
{
    for (std::size_t i : positions)
        if (i < parameters.size() && IsFailedReference(parameters[i]))
            return true;
    return false;
}

void LogInvalidEntity(const char* entity, const SSTEPValue& at, const std::string& why)
{
    WriteLog(LOG_SEVERE, fmt::format("STEP {} at line {}, column {} skipped: {}.", entity, at.line, at.column, why));
}

CTransform PlacementTransform(const SSTEPPlacement& placement)
{
    CVektor reference = placement.refDirection;
    if (Cross(placement.axis, reference).SquaredLength() < 1e-24)
        reference = PerpendicularVector(placement.axis);
    return CTransform::FromPlacement(placement.location, placement.axis, reference);
}

} // namespace step_ap242
