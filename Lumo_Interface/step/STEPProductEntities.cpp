// Product structure: the product record travels down PRODUCT -> formation
// -> definition, the definition shape and its shape definition
// representation hang themselves below the definition (they are reached
// only through these links), and the representation's group lands in the
// definition's product record in the finish pass.
#include "Lumo_Interface/step/STEPProductEntities.h"

#include "Lumo_Interface/step/CSTEPFaceSource.h"
#include "Lumo_Interface/step/CSTEPInstanceTable.h"
#include "Lumo_Interface/step/STEPRelationshipEntities.h"
#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"

#include <memory>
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

void CSTEPEntity_PRODUCT_DEFINITION_SHAPE::Link(std::uint64_t instance, SP21Value&, SP21Values parameters,
                                                CSTEPInstanceTable& instances) const
{
    if (parameters.size() < 3 || !IsReference(parameters[2]))
        return;
    instances.AddDependent(parameters[2].Reference(), instance);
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
        AddCopy(*group, *geometry);
    }
    product.geometry = std::move(group);
}

void CSTEPEntity_SHAPE_DEFINITION_REPRESENTATION::Link(std::uint64_t instance, SP21Value&,
                                                       SP21Values parameters,
                                                       CSTEPInstanceTable& instances) const
{
    if (parameters.size() < 2 || !IsReference(parameters[0]) || !IsReference(parameters[1]))
        return;
    if (instances.AddDependent(parameters[0].Reference(), instance))
        instances.AddMergePair(parameters[0].Reference(), parameters[1].Reference(), 0);
}

void CSTEPEntity_REPRESENTATION::Link(std::uint64_t instance, SP21Value&, SP21Values parameters,
                                      CSTEPInstanceTable& instances) const
{
    if (parameters.size() < 3 || parameters[1].kind != P21ValueKind::List || !IsReference(parameters[2]))
        return;
    // Stamped once every instance is linked: a later representation's
    // context overrides this one on the instances both reach.
    instances.AddContextStamp(parameters[2].Reference(), parameters[1]);
    LinkMappedItems(instance, parameters[1], instances);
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
            AddCopy(*group, *geometry);
    }
    // A face one item holds and another lists again (a solid and a surface
    // model of one of its faces) is kept once, in its solid.
    CSTEPFaceSource::DeleteRepeated(*group);
    return SSTEPValue(std::shared_ptr<CGeo>(std::move(group)));
}

} // namespace step_ap242
