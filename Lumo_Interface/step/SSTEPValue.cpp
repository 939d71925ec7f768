/*
 * Builds evaluated values and tells their kind. The constructors and Make functions pick the
 * payload alternative by its index, and Kind() turns that index back into the enum, so
 * STEPValueKind and the order of the Payload alternatives must change together.
 */
#include "Lumo_Interface/step/SSTEPValue.h"

#include "geometry/core/CTransform.h"

#include <utility>

namespace {

// By index, not by type: int stands for Integer, Colour and Enumeration alike, and std::variant
// refuses to pick a type that occurs more than once.
template <STEPValueKind K>
constexpr std::size_t Index = static_cast<std::size_t>(K);

} // namespace

SSTEPValue::SSTEPValue(std::string text) : payload(std::in_place_index<Index<STEPValueKind::String>>, std::move(text)) {}

SSTEPValue::SSTEPValue(const CVertex& point) : payload(std::in_place_index<Index<STEPValueKind::Point>>, point) {}

SSTEPValue::SSTEPValue(const CVektor& vector) : payload(std::in_place_index<Index<STEPValueKind::Vector>>, vector) {}

SSTEPValue::SSTEPValue(const SSTEPLine& line) : payload(std::in_place_index<Index<STEPValueKind::Line>>, line) {}

SSTEPValue::SSTEPValue(const SSTEPPlacement& placement)
    : payload(std::in_place_index<Index<STEPValueKind::Placement>>, placement)
{
}

SSTEPValue::SSTEPValue(const STEPStyle& style) : payload(std::in_place_index<Index<STEPValueKind::Style>>, style) {}

SSTEPValue::SSTEPValue(SSTEPProduct product)
    : payload(std::in_place_index<Index<STEPValueKind::Product>>, std::move(product))
{
}

SSTEPValue::SSTEPValue(const STEPUnit& unit) : payload(std::in_place_index<Index<STEPValueKind::Unit>>, unit) {}

// Only the payload is set; the member named context, the units of the value itself, stays at its
// default.
SSTEPValue::SSTEPValue(STEPContext ctx)
    : payload(std::in_place_index<Index<STEPValueKind::Context>>, CSTEPContextRef(ctx))
{
}

SSTEPValue::SSTEPValue(std::shared_ptr<CGeo> geometry)
    : payload(std::in_place_index<Index<STEPValueKind::Geometry>>, std::move(geometry))
{
}

SSTEPValue::SSTEPValue(std::vector<SSTEPValue> list)
    : payload(std::in_place_index<Index<STEPValueKind::List>>, std::move(list))
{
}

// The value keeps a constant copy, so later changes to the argument do not reach it; copies of the
// value share that one transform.
SSTEPValue::SSTEPValue(const CTransform& transform)
    : payload(std::in_place_index<Index<STEPValueKind::Transform>>, std::make_shared<const CTransform>(transform))
{
}

SSTEPValue SSTEPValue::MakeLogical(bool value)
{
    SSTEPValue v;
    v.payload.emplace<Index<STEPValueKind::Logical>>(value);
    return v;
}

SSTEPValue SSTEPValue::MakeInteger(int value)
{
    SSTEPValue v;
    v.payload.emplace<Index<STEPValueKind::Integer>>(value);
    return v;
}

SSTEPValue SSTEPValue::MakeReal(double value)
{
    SSTEPValue v;
    v.payload.emplace<Index<STEPValueKind::Real>>(value);
    return v;
}

// MakeInteger(5) and MakeColour(5) hold the same int and differ only in the index, 2 against 4.
SSTEPValue SSTEPValue::MakeColour(int colour)
{
    SSTEPValue v;
    v.payload.emplace<Index<STEPValueKind::Colour>>(colour);
    return v;
}

SSTEPValue SSTEPValue::MakeEnumeration(int code)
{
    SSTEPValue v;
    v.payload.emplace<Index<STEPValueKind::Enumeration>>(code);
    return v;
}

STEPValueKind SSTEPValue::Kind() const
{
    if (payload.valueless_by_exception())
        return STEPValueKind::Valueless;
    return static_cast<STEPValueKind>(payload.index());
}

// Only the kind decides: a false Logical, an empty List and a null Geometry pointer all count as
// present.
bool SSTEPValue::IsPresent() const
{
    const STEPValueKind kind = Kind();
    return kind != STEPValueKind::Empty && kind != STEPValueKind::Valueless;
}
