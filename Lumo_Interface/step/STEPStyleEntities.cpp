// Presentation styles: every link of the chain styled item -> assignment ->
// usage -> side style -> fill area -> fill style -> fill colour -> RGB
// colour reduces to one style record (a colour or none); the styled item
// writes the colour into the entity its item evaluated to. Other kinds of
// style evaluate to nothing and are passed over.
#include "Lumo_Interface/step/STEPStyleEntities.h"

#include "Lumo_Interface/step/CSTEPEvaluator.h"
#include "Lumo_Interface/step/CSTEPInstanceTable.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CGeo.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace step_ap242 {

namespace {

// value x 255, truncated toward zero, low eight bits (as a two's complement
// integer would keep them); no undefined conversion for huge or odd values.
int ColourChannel(double value)
{
    double t = std::trunc(value * 255.0);
    if (!std::isfinite(t))
        return 0;
    t = std::fmod(t, 256.0);
    if (t < 0.0)
        t += 256.0;
    return static_cast<int>(t) & 0xFF;
}

// A style with the colour of the first colour-bearing element, or without
// colour; every present element must be a style.
SSTEPValue FirstColour(const std::vector<SSTEPValue>& list)
{
    STEPStyle result;
    for (const SSTEPValue& element : list) {
        if (!element.IsPresent())
            continue;
        const STEPStyle& style = GetStyle(element);
        if (!(result.flags & STEPStyle::HasColour) && (style.flags & STEPStyle::HasColour))
            result = STEPStyle{STEPStyle::HasColour, style.colour};
    }
    return SSTEPValue(result);
}

} // namespace

SSTEPValue CSTEPEntity_COLOUR_RGB::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 4 || !parameters[1].IsPresent() || !parameters[2].IsPresent() || !parameters[3].IsPresent())
        return {};
    const int red = ColourChannel(GetReal(parameters[1]));
    const int green = ColourChannel(GetReal(parameters[2]));
    const int blue = ColourChannel(GetReal(parameters[3]));
    return SSTEPValue::MakeColour(red | green << 8 | blue << 16);
}

SSTEPValue CSTEPEntity_FILL_AREA_STYLE_COLOUR::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2 || !parameters[1].IsPresent())
        return {};
    const int colour = GetColour(parameters[1]);
    return SSTEPValue(STEPStyle{STEPStyle::HasColour, static_cast<std::uint32_t>(colour)});
}

SSTEPValue CSTEPEntity_SURFACE_SIDE_STYLE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2 || !parameters[1].IsPresent())
        return {};
    return FirstColour(GetList(parameters[1]));
}

SSTEPValue CSTEPEntity_FILL_AREA_STYLE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2 || !parameters[1].IsPresent())
        return {};
    return FirstColour(GetList(parameters[1]));
}

SSTEPValue CSTEPEntity_SURFACE_STYLE_FILL_AREA::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.empty() || !parameters[0].IsPresent())
        return {};
    return SSTEPValue(GetStyle(parameters[0]));
}

SSTEPValue CSTEPEntity_SURFACE_STYLE_USAGE::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 2 || !parameters[0].IsPresent() || !parameters[1].IsPresent())
        return {};
    const int side = GetEnumeration(parameters[0]);
    const STEPStyle& style = GetStyle(parameters[1]);
    static const int negative = GetEnumeration(CSTEPEvaluator::EvaluateEnumeration("NEGATIVE"));
    if (side == negative)
        return {};
    return SSTEPValue(style);
}

SSTEPValue CSTEPEntity_PRESENTATION_STYLE_ASSIGNMENT::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.empty() || !parameters[0].IsPresent())
        return {};
    return FirstColour(GetList(parameters[0]));
}

SSTEPValue CSTEPEntity_STYLED_ITEM::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 3 || !parameters[1].IsPresent() || !parameters[2].IsPresent())
        return {};
    const SSTEPValue& item = parameters[2];
    if (item.Kind() != STEPValueKind::Geometry || !GetGeometry(item))
        return {};
    CGeo& entity = *GetGeometry(item);
    // Every colour-bearing assignment is applied: the last one stays.
    for (const SSTEPValue& assignment : GetList(parameters[1])) {
        if (!assignment.IsPresent())
            continue;
        const STEPStyle& style = GetStyle(assignment);
        if (style.flags & STEPStyle::HasColour)
            entity.SetColor(style.colour);
    }
    return {};
}

void CSTEPEntity_STYLED_ITEM::Link(std::uint64_t instance, SP21Value&, SP21Values parameters,
                                   CSTEPInstanceTable& instances) const
{
    // Nothing in the product structure refers to a styled item: hanging it
    // below its item has it evaluated one level after the item.
    if (parameters.size() < 3 || parameters[2].kind != P21ValueKind::Reference)
        return;
    instances.AddDependent(parameters[2].Reference(), instance);
}

} // namespace step_ap242
