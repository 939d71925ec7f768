// Product structure: the product record travels down PRODUCT -> formation
// -> definition, the definition shape and its shape definition
// representation hang themselves below the definition (they are reached
// only through these links), and the representation's group lands in the
// definition's product record in the finish pass.
#include "Lumo_Interface/step/STEPProductEntities.h"

#include "Lumo_Interface/step/CSTEPInstanceTable.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace step_ap242 {

namespace {

SSTEPValue NewEmptyProduct()
{
    SSTEPProduct product;
    product.geometry = std::make_shared<CGroupArray>();
    return SSTEPValue(std::move(product));
}

// The product record handed down from the instance one step up the chain;
// copies share its group.
SSTEPValue ProductFromParameter(std::vector<SSTEPValue>& parameters, std::size_t minimum, std::size_t index)
{
    if (parameters.size() < minimum || !parameters[index].IsPresent())
        return NewEmptyProduct();
    return SSTEPValue(GetProduct(parameters[index]));
}

bool IsReference(const SP21Value& value)
{
    return value.kind == P21ValueKind::Reference;
}

// Pushes the records directly below a record (elements and parameters) and,
// for a reference, the referenced instance when `enter` allows it.
template <class Enter>
void PushChildren(SP21Value& record, std::vector<SP21Value*>& pending, CSTEPInstanceTable& instances, Enter&& enter)
{
    switch (record.kind) {
    case P21ValueKind::Reference:
        if (SP21Value* target = instances.Find(record.Reference()); target && enter(record.Reference(), *target))
            pending.push_back(target);
        break;
    case P21ValueKind::List:
    case P21ValueKind::Complex:
        for (SP21Value& element : record.Elements())
            pending.push_back(&element);
        break;
    case P21ValueKind::Typed:
        for (SP21Value& parameter : record.Typed().parameters)
            pending.push_back(&parameter);
        break;
    default:
        break;
    }
}

// The instances the context itself is made of (units, uncertainties), the
// context included.
std::unordered_set<std::uint64_t> ContextParts(std::uint64_t context, CSTEPInstanceTable& instances)
{
    std::unordered_set<std::uint64_t> parts{context};
    SP21Value* start = instances.Find(context);
    if (!start)
        return parts;
    std::vector<SP21Value*> pending{start};
    while (!pending.empty()) {
        SP21Value* record = pending.back();
        pending.pop_back();
        PushChildren(*record, pending, instances,
                     [&](std::uint64_t number, const SP21Value&) { return parts.insert(number).second; });
    }
    return parts;
}

// Sets the context on every record reachable from the start record through
// references, lists, complex parts and typed parameters.
//  - An instance that already carries this context is not entered again:
//    that ends the walk on a reference cycle and changes nothing for
//    acyclic files (its subtree was stamped with the same context already).
//  - The context's own parts are never stamped: a unit reached from an item
//    (a measure item's derived unit) would otherwise depend on the context
//    that is built from it.
// The walk keeps its own stack, so long reference chains cannot exhaust the
// call stack.
void StampContext(SP21Value& start, std::uint64_t context, const std::unordered_set<std::uint64_t>& contextParts,
                  CSTEPInstanceTable& instances)
{
    if (contextParts.count(start.Reference()))
        return;
    std::vector<SP21Value*> pending{&start};
    while (!pending.empty()) {
        SP21Value* record = pending.back();
        pending.pop_back();
        record->contextInstance = context;
        PushChildren(*record, pending, instances, [&](std::uint64_t number, const SP21Value& target) {
            return target.contextInstance != context && !contextParts.count(number);
        });
    }
}

} // namespace

SSTEPValue CSTEPEntity_PRODUCT::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 4 || !parameters[0].IsPresent() || !parameters[1].IsPresent())
        return NewEmptyProduct();
    SSTEPProduct product;
    product.id = GetString(parameters[0]);
    product.name = GetString(parameters[1]);
    product.geometry = std::make_shared<CGroupArray>();
    return SSTEPValue(std::move(product));
}

SSTEPValue CSTEPEntity_PRODUCT_DEFINITION_FORMATION::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    return ProductFromParameter(parameters, 3, 2); // of_product
}

SSTEPValue CSTEPEntity_PRODUCT_DEFINITION::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    return ProductFromParameter(parameters, 4, 2); // formation
}

void CSTEPEntity_PRODUCT_DEFINITION_SHAPE::Link(std::uint64_t instance, SP21Value&, std::vector<SP21Value>& parameters,
                                                CSTEPInstanceTable& instances) const
{
    if (parameters.size() < 3 || !IsReference(parameters[2]))
        return;
    if (SP21Value* definition = instances.Find(parameters[2].Reference()))
        definition->AddDependent(instance);
}

void CSTEPEntity_PRODUCT_DEFINITION_SHAPE::Finish(SSTEPValue& value, std::vector<SSTEPValue*>& references) const
{
    if (references.size() < 3 || !references[2] || !value.IsPresent())
        return;
    const std::shared_ptr<CGeo>& geometry = GetGeometry(value);
    SSTEPProduct& product = GetProduct(*references[2]);
    std::shared_ptr<CGroupArray> group = std::dynamic_pointer_cast<CGroupArray>(geometry);
    if (!group && geometry) {
        // A representation value is always a group; anything else is held in one.
        group = std::make_shared<CGroupArray>();
        group->Add(geometry->Clone(0));
    }
    product.geometry = std::move(group);
}

void CSTEPEntity_SHAPE_DEFINITION_REPRESENTATION::Link(std::uint64_t instance, SP21Value&,
                                                       std::vector<SP21Value>& parameters,
                                                       CSTEPInstanceTable& instances) const
{
    if (parameters.size() < 2 || !IsReference(parameters[0]) || !IsReference(parameters[1]))
        return;
    SP21Value* definition = instances.Find(parameters[0].Reference());
    if (!definition)
        return;
    definition->AddDependent(instance);
    definition->AddMergePair(parameters[1].Reference(), 0);
}

void CSTEPEntity_REPRESENTATION::Link(std::uint64_t, SP21Value&, std::vector<SP21Value>& parameters,
                                      CSTEPInstanceTable& instances) const
{
    if (parameters.size() < 3 || parameters[1].kind != P21ValueKind::List || !IsReference(parameters[2]))
        return;
    const std::uint64_t context = parameters[2].Reference();
    const std::unordered_set<std::uint64_t> contextParts = ContextParts(context, instances);
    for (SP21Value& item : parameters[1].Elements())
        if (IsReference(item))
            StampContext(item, context, contextParts, instances);
}

SSTEPValue CSTEPEntity_SHAPE_REPRESENTATION::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 3 || !parameters[1].IsPresent())
        return {};
    auto group = std::make_shared<CGroupArray>();
    for (const SSTEPValue& item : GetList(parameters[1])) {
        if (item.Kind() != STEPValueKind::Geometry)
            continue; // placements, points, empty values
        if (const std::shared_ptr<CGeo>& geometry = GetGeometry(item))
            group->Add(geometry->Clone(0));
    }
    return SSTEPValue(std::shared_ptr<CGeo>(std::move(group)));
}

} // namespace step_ap242
