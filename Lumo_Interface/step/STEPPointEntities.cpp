// Points, directions, vectors and vertices. Coordinates and magnitudes
// become millimetres here, once; later handlers take them as they are.

#include "Lumo_Interface/step/STEPPointEntities.h"

#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"

#include <cmath>

namespace step_ap242 {

// A missing or empty list in parameter 1 gives an empty value, not the origin.
SSTEPValue CSTEPEntity_CARTESIAN_POINT::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2)
        return {};
    const std::vector<SSTEPValue>& coordinates = GetList(parameters[1]);
    if (coordinates.empty())
        return {};
    CVertex point(0.0, 0.0, 0.0);
    // Entries not written stay 0 and those past the third are ignored: (5, 7) in millimetres
    // becomes (5, 7, 0).
    for (std::size_t i = 0; i < coordinates.size() && i < 3; ++i) {
        point[static_cast<int>(i)] = LengthInMillimetres(coordinates[i]);
        // Checked after conversion, so the limit is the same for any file unit; one coordinate out
        // of range discards the whole point.
        if (!IsModelLength(point[static_cast<int>(i)])) {
            LogInvalidEntity(EntityName, coordinates[i], "the coordinate lies beyond 10^10 mm");
            return {};
        }
    }
    return SSTEPValue(point);
}

SSTEPValue CSTEPEntity_DIRECTION::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2)
        return {};
    const std::vector<SSTEPValue>& ratios = GetList(parameters[1]);
    if (ratios.size() < 2)
        return {};
    CVektor direction(GetReal(ratios[0]), GetReal(ratios[1]), ratios.size() > 2 ? GetReal(ratios[2]) : 0.0);
    // Ratios need not be normalised: (3, 4) has length 5 and leaves as (0.6, 0.8, 0). NaN and
    // infinite lengths are refused too, since dividing by them gives no unit vector.
    const double length = std::sqrt(direction.SquaredLength());
    // A direction without length gives no axis to build a frame on.
    if (!(length >= 1e-20) || !std::isfinite(length)) {
        LogInvalidEntity(EntityName, parameters[1], "the direction has no length");
        return {};
    }
    return SSTEPValue(CVektor(direction.x / length, direction.y / length, direction.z / length));
}

// Scales the unit vector that DIRECTION delivers, so the result is as long as the magnitude: (0.6,
// 0.8, 0) with 10 mm gives (6, 8, 0).
SSTEPValue CSTEPEntity_VECTOR::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 3 || IsFailedReference(parameters[1]))
        return {};
    const double magnitude = LengthInMillimetres(parameters[2]);
    const CVektor& direction = GetVector(parameters[1]);
    if (!IsModelLength(magnitude)) {
        LogInvalidEntity(EntityName, parameters[2], "the magnitude lies beyond 10^10 mm");
        return {};
    }
    return SSTEPValue(CVektor(direction.x * magnitude, direction.y * magnitude, direction.z * magnitude));
}

// The vertex takes the value of its point, already in millimetres; converting here would scale it
// twice.
SSTEPValue CSTEPEntity_VERTEX_POINT::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (!HasPresent(parameters, 1))
        return {};
    return SSTEPValue(GetPoint(parameters[1]));
}

} // namespace step_ap242
