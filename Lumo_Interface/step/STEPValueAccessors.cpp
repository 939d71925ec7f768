/*
 * Hands out typed references into a value's payload after checking its kind. Each accessor names
 * its kind and passes one of two line constants to Payload, which returns the stored object or
 * throws through ThrowUnexpectedValue. Nothing is copied, so a reference is good only while the
 * value lives and keeps that payload. GetTransform goes one step further and looks through the
 * pointer it finds.
 */
#include "Lumo_Interface/step/STEPValueAccessors.h"

#include "Lumo_Interface/step/CSTEPException.h"

namespace {

// Source lines recorded by the two forms of every accessor.
constexpr int kChangeableLine = 311;
constexpr int kReadOnlyLine = 300;

// Serves both forms of an accessor: for a const value V is deduced as const, and the returned
// reference is const too. The kind's number is also the index into the payload, so the enumerators
// of STEPValueKind and the payload's alternatives must stay in the same order.
template <STEPValueKind K, class V>
auto& Payload(V& value, int sourceLine)
{
    if (value.Kind() != K)
        ThrowUnexpectedValue(value, sourceLine);
    return std::get<static_cast<std::size_t>(K)>(value.payload);
}

} // namespace

// The file name is left empty because a value knows only its line and column; code that knows the
// file can add it with SetFileName.
void ThrowUnexpectedValue(const SSTEPValue& value, int sourceLine)
{
    throw CSTEPException(sourceLine, CSTEPException::SourceCommon, {}, value.line, value.column, "Unexpected value.");
}

// The constness of the argument picks the form. A handler's parameters are not const, so it gets
// this one, and writing through the reference changes the parameter itself.
bool& GetLogical(SSTEPValue& value)
{
    return Payload<STEPValueKind::Logical>(value, kChangeableLine);
}

const bool& GetLogical(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Logical>(value, kReadOnlyLine);
}

int& GetInteger(SSTEPValue& value)
{
    return Payload<STEPValueKind::Integer>(value, kChangeableLine);
}

const int& GetInteger(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Integer>(value, kReadOnlyLine);
}

double& GetReal(SSTEPValue& value)
{
    return Payload<STEPValueKind::Real>(value, kChangeableLine);
}

// Kinds are not converted into each other: a value of kind Integer throws here and is not widened
// to a double.
const double& GetReal(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Real>(value, kReadOnlyLine);
}

int& GetColour(SSTEPValue& value)
{
    return Payload<STEPValueKind::Colour>(value, kChangeableLine);
}

const int& GetColour(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Colour>(value, kReadOnlyLine);
}

int& GetEnumeration(SSTEPValue& value)
{
    return Payload<STEPValueKind::Enumeration>(value, kChangeableLine);
}

// Integer, Colour and Enumeration values are all handed out as int; only the kind check keeps one
// from being read as another.
const int& GetEnumeration(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Enumeration>(value, kReadOnlyLine);
}

std::string& GetString(SSTEPValue& value)
{
    return Payload<STEPValueKind::String>(value, kChangeableLine);
}

const std::string& GetString(const SSTEPValue& value)
{
    return Payload<STEPValueKind::String>(value, kReadOnlyLine);
}

CVertex& GetPoint(SSTEPValue& value)
{
    return Payload<STEPValueKind::Point>(value, kChangeableLine);
}

const CVertex& GetPoint(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Point>(value, kReadOnlyLine);
}

CVektor& GetVector(SSTEPValue& value)
{
    return Payload<STEPValueKind::Vector>(value, kChangeableLine);
}

const CVektor& GetVector(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Vector>(value, kReadOnlyLine);
}

SSTEPPlacement& GetPlacement(SSTEPValue& value)
{
    return Payload<STEPValueKind::Placement>(value, kChangeableLine);
}

const SSTEPPlacement& GetPlacement(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Placement>(value, kReadOnlyLine);
}

STEPStyle& GetStyle(SSTEPValue& value)
{
    return Payload<STEPValueKind::Style>(value, kChangeableLine);
}

const STEPStyle& GetStyle(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Style>(value, kReadOnlyLine);
}

SSTEPProduct& GetProduct(SSTEPValue& value)
{
    return Payload<STEPValueKind::Product>(value, kChangeableLine);
}

const SSTEPProduct& GetProduct(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Product>(value, kReadOnlyLine);
}

STEPUnit& GetUnit(SSTEPValue& value)
{
    return Payload<STEPValueKind::Unit>(value, kChangeableLine);
}

const STEPUnit& GetUnit(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Unit>(value, kReadOnlyLine);
}

std::shared_ptr<CGeo>& GetGeometry(SSTEPValue& value)
{
    return Payload<STEPValueKind::Geometry>(value, kChangeableLine);
}

// Only the kind is checked, so the pointer may still be null; callers test it before they
// dereference it, as the face and solid handlers do.
const std::shared_ptr<CGeo>& GetGeometry(const SSTEPValue& value)
{
    return Payload<STEPValueKind::Geometry>(value, kReadOnlyLine);
}

// Adding elements through this reference can move the list's storage, which ends references taken
// earlier to its elements.
std::vector<SSTEPValue>& GetList(SSTEPValue& value)
{
    return Payload<STEPValueKind::List>(value, kChangeableLine);
}

const std::vector<SSTEPValue>& GetList(const SSTEPValue& value)
{
    return Payload<STEPValueKind::List>(value, kReadOnlyLine);
}

const CTransform& GetTransform(const SSTEPValue& value)
{
    const std::shared_ptr<const CTransform>& transform = Payload<STEPValueKind::Transform>(value, kReadOnlyLine);
    // A null transform raises the same error as a wrong kind, so callers get a reference they need
    // not test.
    if (!transform)
        ThrowUnexpectedValue(value, kReadOnlyLine);
    return *transform;
}
