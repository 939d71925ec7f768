// Units, measures and representation contexts: every length and plane angle
// of a representation is converted with the units its context names.

#include "Lumo_Interface/step/STEPUnitEntities.h"

#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"

namespace step_ap242 {

namespace {

// Enumeration codes of the evaluator's table for the SI prefixes (EXA 7 ..
// ATTO 22) and the unit names (METRE 23 .. STERADIAN 25).
constexpr int kFirstPrefixEnumeration = 7;
constexpr int kLastPrefixEnumeration = 22;
constexpr int kMetreEnumeration = 23;
constexpr int kRadianEnumeration = 24;
constexpr int kSteradianEnumeration = 25;

// Shifts the evaluator's code into the STEPPrefix range, which works only while both lists run in
// the same order: MILLI is 17 there and becomes 2 + (17 - 7) = 12. An absent prefix is a plain
// base unit, not an unknown one.
std::int32_t PrefixCode(const SSTEPValue& prefix)
{
    if (!prefix.IsPresent())
        return STEPPrefix_None;
    const int code = GetEnumeration(prefix);
    if (code < kFirstPrefixEnumeration || code > kLastPrefixEnumeration)
        return STEPPrefix_Unknown; // also "*"
    return STEPPrefix_Exa + (code - kFirstPrefixEnumeration);
}

// Expects a present value, which the caller checks first; GetEnumeration throws on a value of
// another kind, while an enumeration outside the three names gives STEPUnitName_None.
std::int32_t UnitName(const SSTEPValue& name)
{
    switch (GetEnumeration(name)) {
    case kMetreEnumeration:
        return STEPUnitName_Metre;
    case kRadianEnumeration:
        return STEPUnitName_Radian;
    case kSteradianEnumeration:
        return STEPUnitName_Steradian;
    default:
        return STEPUnitName_None;
    }
}

// The first match wins, so an instance that carries several of these parts takes the kind tested
// earliest.
std::int32_t UnitKind(const STEPComplexParts& parts)
{
    if (parts.count("LENGTH_UNIT"))
        return STEPUnit_Length;
    if (parts.count("PLANE_ANGLE_UNIT"))
        return STEPUnit_PlaneAngle;
    if (parts.count("SOLID_ANGLE_UNIT"))
        return STEPUnit_SolidAngle;
    return STEPUnit_None;
}

} // namespace

SSTEPValue CSTEPEntity_NAMED_UNIT::EvaluateComplex(STEPComplexParts& parts) const
{
    STEPUnit unit;
    unit.kind = UnitKind(parts);
    // Stays so unless an SI_UNIT part sets it. An unknown prefix has power 0, so ToSI then returns
    // the factor alone.
    unit.prefix = STEPPrefix_Unknown;
    // Looked up before the conversion part, so an instance with both is read as an SI unit.
    if (const auto si = parts.find("SI_UNIT"); si != parts.end()) {
        const std::vector<SSTEPValue>& p = si->second;
        if (p.size() < 2 || !p[1].IsPresent())
            return {};
        unit.prefix = PrefixCode(p[0]);
        unit.name = UnitName(p[1]);
        return SSTEPValue(unit);
    }
    // The result is the unit the measure evaluated to, with its factor, prefix and name; what was
    // gathered in unit above is dropped, its kind included.
    if (const auto converted = parts.find("CONVERSION_BASED_UNIT"); converted != parts.end()) {
        const std::vector<SSTEPValue>& p = converted->second;
        if (p.size() < 2 || !p[1].IsPresent())
            return {};
        // The measure's unit decides the kind: a degree defined in radians
        // is a plane angle whatever the parts say.
        return SSTEPValue(GetUnit(p[1]));
    }
    // Neither part is there: the kind is kept, with no name and a factor of 1.
    return SSTEPValue(unit);
}

SSTEPValue CSTEPEntity_MEASURE_WITH_UNIT::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2 || !parameters[0].IsPresent() || !parameters[1].IsPresent())
        return {};
    const double value = GetReal(parameters[0]);
    // A copy, because GetUnit returns a reference into the parameter and the next step changes the
    // factor.
    STEPUnit unit = GetUnit(parameters[1]);
    // Multiplying keeps any factor the unit already has, so definitions can build on each other:
    // 25.4 of a millimetre has factor 25.4 and prefix MILLI, and 12 of that unit has factor 304.8,
    // which ToSI turns into 0.3048.
    unit.factor *= value; // as written: the measure is no length of the representation
    return SSTEPValue(unit);
}

SSTEPValue CSTEPEntity_LENGTH_MEASURE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // A missing number counts as zero instead of making the measure empty; one that is present but
    // not a real throws in GetReal.
    if (!HasPresent(parameters, 0))
        return SSTEPValue::MakeReal(0.0);
    return SSTEPValue::MakeReal(GetReal(parameters[0]));
}

SSTEPValue CSTEPEntity_PLANE_ANGLE_MEASURE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (!HasPresent(parameters, 0))
        return SSTEPValue::MakeReal(0.0);
    return SSTEPValue::MakeReal(GetReal(parameters[0]));
}

// Needs the REPRESENTATION_CONTEXT part with both its texts, or the result is empty. The units
// part is optional: without it the context keeps the units STEPContext starts with.
SSTEPValue CSTEPEntity_REPRESENTATION_CONTEXT::EvaluateComplex(STEPComplexParts& parts) const
{
    const auto own = parts.find("REPRESENTATION_CONTEXT");
    if (own == parts.end() || own->second.size() < 2 || !own->second[0].IsPresent() || !own->second[1].IsPresent())
        return {};
    STEPContext context;
    context.identifier = GetString(own->second[0]);
    context.type = GetString(own->second[1]);
    if (const auto units = parts.find("GLOBAL_UNIT_ASSIGNED_CONTEXT"); units != parts.end()) {
        if (units->second.empty() || !units->second[0].IsPresent())
            return {};
        for (const SSTEPValue& element : GetList(units->second[0])) {
            if (!element.IsPresent())
                continue;
            // An absent element was skipped above, but a present one that is no unit throws here
            // and is not passed over.
            const STEPUnit& unit = GetUnit(element);
            switch (unit.kind) {
            // Each kind has one slot, so of two length units in the list the later one stands. A
            // unit of kind STEPUnit_None falls to the default and changes nothing.
            case STEPUnit_Length:
                context.length = unit;
                break;
            case STEPUnit_PlaneAngle:
                context.planeAngle = unit;
                break;
            case STEPUnit_SolidAngle:
                context.solidAngle = unit;
                break;
            default:
                break;
            }
        }
    }
    return SSTEPValue(std::move(context));
}

} // namespace step_ap242
