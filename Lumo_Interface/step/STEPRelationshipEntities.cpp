// Link-pass handlers that pull instances into the evaluation which nothing
// in the product structure references: the second representation of a
// shape representation relationship (merged with the first), the component
// representations an assembly places (each copy moved by its placement) and
// the diagnostic geometry dump.
#include "Lumo_Interface/step/STEPRelationshipEntities.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/CSTEPInstanceTable.h"
#include "Lumo_Interface/step/STEPGeometryDump.h"
#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

std::mutex& DumpWriterLock()
{
    static std::mutex lock;
    return lock;
}

STEPGeometryDumpWriter& DumpWriter()
{
    static STEPGeometryDumpWriter writer;
    return writer;
}

STEPGeometryDumpWriter CurrentDumpWriter()
{
    const std::lock_guard<std::mutex> guard(DumpWriterLock());
    return DumpWriter();
}

// Directions of a placement written with six significant digits are
// perpendicular to about 1e-6; beyond this the file means no rigid motion.
constexpr double kPerpendicularTolerance = 1e-5;

[[noreturn]] void ThrowPlacementError(const SSTEPValue& at, const char* detail)
{
    throw CSTEPException(__LINE__, CSTEPException::SourceEvaluator, {}, at.line, at.column, detail);
}

// The local-to-world frame of a placement that an assembly moves a
// component by. A placement whose reference direction is not perpendicular
// to its axis is refused: moving a part by its orthogonalised frame would
// turn it by an angle nobody wrote.
CTransform AssemblyFrame(const SSTEPPlacement& placement, const SSTEPValue& at)
{
    const double axis = std::sqrt(placement.axis.SquaredLength());
    const double reference = std::sqrt(placement.refDirection.SquaredLength());
    const double cosine = Dot(placement.axis, placement.refDirection) / (axis * reference);
    if (!(axis > 0.0) || !(reference > 0.0) || !std::isfinite(cosine) ||
        (placement.referenceGiven && std::abs(cosine) > kPerpendicularTolerance))
        ThrowPlacementError(at, "Assembly placement is not orthonormal.");
    return step_ap242::PlacementTransform(placement);
}

CTransform AssemblyFrame(const SSTEPValue& item)
{
    if (item.Kind() != STEPValueKind::Placement)
        ThrowPlacementError(item, "Assembly placement is not an axis placement.");
    return AssemblyFrame(GetPlacement(item), item);
}

// Whether a representation lists the instance among its items.
bool ListsItem(const CSTEPInstanceTable& instances, std::uint64_t representation, std::uint64_t item)
{
    const SP21Value* record = instances.Find(representation);
    if (!record || record->kind != P21ValueKind::Typed)
        return false;
    const SP21Values parameters = record->Typed().parameters;
    if (parameters.size() < 2 || parameters[1].kind != P21ValueKind::List)
        return false;
    for (const SP21Value& element : parameters[1].Elements())
        if (element.kind == P21ValueKind::Reference && element.Reference() == item)
            return true;
    return false;
}

// Which representation's items the transformation's two items belong to,
// as far as the representations' item lists tell (they need not list them).
enum class ItemsOrder { ComponentFirst, AssemblyFirst, Unknown };

ItemsOrder TransformationItemsOrder(const CSTEPInstanceTable& instances, const SP21Value& transformation,
                                    std::uint64_t component, std::uint64_t assembly)
{
    if (transformation.kind != P21ValueKind::Reference)
        return ItemsOrder::Unknown;
    const SP21Value* record = instances.Find(transformation.Reference());
    if (!record || !record->IsTyped("ITEM_DEFINED_TRANSFORMATION"))
        return ItemsOrder::Unknown;
    const SP21Values items = record->Typed().parameters;
    if (items.size() < 4 || items[2].kind != P21ValueKind::Reference || items[3].kind != P21ValueKind::Reference)
        return ItemsOrder::Unknown;
    const std::uint64_t first = items[2].Reference(), second = items[3].Reference();
    if (!ListsItem(instances, component, first) && !ListsItem(instances, assembly, second) &&
        ListsItem(instances, component, second) && ListsItem(instances, assembly, first))
        return ItemsOrder::AssemblyFirst;
    if (ListsItem(instances, component, first) || ListsItem(instances, assembly, second))
        return ItemsOrder::ComponentFirst;
    return ItemsOrder::Unknown;
}

// Flag of the placement pair: 2 places the component by the motion of the
// transformation, 3 by its inverse (the transformation takes the
// assembly's item onto the component's). Items that no list names are
// taken in the relationship's order: item 1 in rep_1.
int PlacementFlag(const CSTEPInstanceTable& instances, const SP21Value& transformation, std::uint64_t component,
                  std::uint64_t assembly, bool componentIsRep1)
{
    switch (TransformationItemsOrder(instances, transformation, component, assembly)) {
    case ItemsOrder::AssemblyFirst:
        return 3;
    case ItemsOrder::ComponentFirst:
        return 2;
    case ItemsOrder::Unknown:
        break;
    }
    return componentIsRep1 ? 2 : 3;
}

// rep_1, rep_2 and the transformation of a placing relationship, simple or
// complex; false for anything else.
bool PlacingRelationship(const SP21Value& record, std::uint64_t& rep1, std::uint64_t& rep2,
                         const SP21Value*& transformation)
{
    const auto references = [](const SP21Values& p, std::size_t a, std::size_t b) {
        return p.size() > std::max(a, b) && p[a].kind == P21ValueKind::Reference &&
               p[b].kind == P21ValueKind::Reference;
    };
    if (record.IsTyped("REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION")) {
        const SP21Values p = record.Typed().parameters;
        if (!references(p, 2, 3) || p.size() < 5)
            return false;
        rep1 = p[2].Reference();
        rep2 = p[3].Reference();
        transformation = &p[4];
        return true;
    }
    if (record.kind != P21ValueKind::Complex)
        return false;
    const SP21Value* relation = nullptr;
    transformation = nullptr;
    for (const SP21Value& part : record.Elements()) {
        if (part.IsTyped("REPRESENTATION_RELATIONSHIP") && references(part.Typed().parameters, 2, 3))
            relation = &part;
        else if (part.IsTyped("REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION") &&
                 !part.Typed().parameters.empty())
            transformation = &part.Typed().parameters[0];
    }
    if (!relation || !transformation)
        return false;
    rep1 = relation->Typed().parameters[2].Reference();
    rep2 = relation->Typed().parameters[3].Reference();
    return true;
}

// The typed record an instance reference names, when it is of that entity.
const SP21Value* Referenced(const CSTEPInstanceTable& instances, const SP21Value& value, const char* entity)
{
    if (value.kind != P21ValueKind::Reference)
        return nullptr;
    const SP21Value* record = instances.Find(value.Reference());
    return record && record->IsTyped(entity) ? record : nullptr;
}

constexpr std::size_t kMaxDumpNameBytes = 100;
constexpr std::size_t kMaxDumpExtensionBytes = 16;

} // namespace

void SetSTEPGeometryDumpWriter(STEPGeometryDumpWriter writer)
{
    const std::lock_guard<std::mutex> guard(DumpWriterLock());
    DumpWriter() = std::move(writer);
}

std::string GeometryDumpFileName(const std::string& requested)
{
    const std::size_t separator = requested.find_last_of("/\\");
    std::string name = separator == std::string::npos ? requested : requested.substr(separator + 1);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    if (name.size() > kMaxDumpNameBytes)
        name.resize(kMaxDumpNameBytes);
    if (name == "." || name == "..")
        name.clear();
    return name;
}

std::string CreateGeometryDumpFile(const std::string& requested)
{
    const std::string name = GeometryDumpFileName(requested);
    if (name.empty())
        return {};
    std::string stem = name;
    std::string extension;
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxDumpExtensionBytes) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    std::string pattern = (folder / (stem + "_XXXXXX" + extension)).string();
    // mkstemps opens with O_EXCL: an existing file or link is never reused.
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (fd < 0)
        return {};
    ::close(fd);
    return pattern;
}

namespace step_ap242 {

void CSTEPEntity_REPRESENTATION_RELATIONSHIP::Link(std::uint64_t instance, SP21Value&,
                                                   SP21Values parameters,
                                                   CSTEPInstanceTable& instances) const
{
    if (parameters.size() < 4 || parameters[2].kind != P21ValueKind::Reference ||
        parameters[3].kind != P21ValueKind::Reference)
        return;
    if (instances.AddDependent(parameters[2].Reference(), instance))
        instances.AddMergePair(parameters[2].Reference(), parameters[3].Reference(), 1);
    instances.AddDependent(parameters[3].Reference(), instance);
}

void CSTEPEntity_REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION::Link(std::uint64_t instance, SP21Value&,
                                                                       SP21Values parameters,
                                                                       CSTEPInstanceTable& instances) const
{
    // name, description, rep_1 (the component), rep_2 (the assembly), transformation
    if (parameters.size() < 5 || parameters[2].kind != P21ValueKind::Reference ||
        parameters[3].kind != P21ValueKind::Reference)
        return;
    const std::uint64_t component = parameters[2].Reference(), assembly = parameters[3].Reference();
    if (!instances.Find(assembly) || !instances.Find(component))
        return;
    // Reached with the assembly, the relationship brings in the component
    // and its transformation; the copy is placed once all is evaluated.
    // It hangs below both representations: should the product structure
    // show them the other way round, it is still reached from the assembly.
    instances.AddDependent(assembly, instance);
    instances.AddDependent(component, instance);
    instances.AddMergePair(assembly, component, PlacementFlag(instances, parameters[4], component, assembly, true),
                           instance);
}

SSTEPValue CSTEPEntity_REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION::EvaluateSimple(
    std::vector<SSTEPValue>& parameters) const
{
    // name, description, rep_1, rep_2, transformation
    if (parameters.size() < 5)
        return {};
    const SSTEPValue& transformation = parameters[4];
    if (transformation.Kind() != STEPValueKind::Transform)
        ThrowPlacementError(transformation, "Assembly placement is not an item defined transformation.");
    return transformation;
}

SSTEPValue CSTEPEntity_REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION::EvaluateComplex(STEPComplexParts& parts) const
{
    const auto own = parts.find(EntityName);
    if (own == parts.end() || own->second.size() < 5)
        return {};
    const SSTEPValue& transformation = own->second[4];
    if (transformation.Kind() != STEPValueKind::Transform)
        ThrowPlacementError(transformation, "Assembly placement is not an item defined transformation.");
    return transformation;
}

SSTEPValue CSTEPEntity_ITEM_DEFINED_TRANSFORMATION::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // name, description, transform_item_1 (in the component), transform_item_2 (in the assembly)
    if (parameters.size() < 4)
        return {};
    const CTransform from = AssemblyFrame(parameters[2]);
    CTransform motion = AssemblyFrame(parameters[3]);
    CTransform back;
    if (!from.Inverse(back))
        ThrowPlacementError(parameters[2], "Assembly placement is not orthonormal.");
    motion.Multiply(back); // into the frame of item 1, then out of the frame of item 2
    return SSTEPValue(motion);
}

SSTEPValue CSTEPEntity_REPRESENTATION_MAP::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // mapping_origin, mapped_representation: the origin is what the mapped
    // item needs; the representation is placed by the link's pair.
    if (parameters.empty() || !parameters[0].IsPresent())
        return {};
    return parameters[0];
}

SSTEPValue CSTEPEntity_MAPPED_ITEM::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // name, mapping_source (the map: its origin), mapping_target
    if (parameters.size() < 3 || !parameters[1].IsPresent() || !parameters[2].IsPresent())
        return {};
    const auto frameOf = [](const SSTEPValue& v) {
        return v.Kind() == STEPValueKind::Transform ? GetTransform(v) : AssemblyFrame(v);
    };
    const CTransform origin = frameOf(parameters[1]);
    CTransform motion = frameOf(parameters[2]);
    CTransform back;
    if (!origin.Inverse(back))
        ThrowPlacementError(parameters[1], "Assembly placement is not orthonormal.");
    motion.Multiply(back); // out of the origin's frame, into the target's
    return SSTEPValue(motion);
}

void LinkMappedItems(std::uint64_t representation, const SP21Value& items, CSTEPInstanceTable& instances)
{
    if (items.kind != P21ValueKind::List)
        return;
    for (const SP21Value& item : items.Elements()) {
        const SP21Value* mapped = Referenced(instances, item, "MAPPED_ITEM");
        if (!mapped || mapped->Typed().parameters.size() < 3)
            continue;
        const SP21Value* map = Referenced(instances, mapped->Typed().parameters[1], "REPRESENTATION_MAP");
        if (!map || map->Typed().parameters.size() < 2 ||
            map->Typed().parameters[1].kind != P21ValueKind::Reference)
            continue;
        const std::uint64_t component = map->Typed().parameters[1].Reference();
        if (component != representation && instances.Find(component))
            instances.AddMergePair(representation, component, 2, item.Reference());
    }
}

SSTEPValue CSTEPEntity_CARTESIAN_TRANSFORMATION_OPERATOR_3D::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    // name (of the representation item), name and description (of the
    // transformation), axis1, axis2, local_origin, scale, axis3; a file that
    // writes the name once has seven.
    if (parameters.size() < 7)
        return {};
    const std::size_t first = parameters.size() >= 8 ? 3 : 2;
    const SSTEPValue& origin = parameters[first + 2];
    if (origin.Kind() != STEPValueKind::Point)
        ThrowPlacementError(origin, "Assembly placement is not an axis placement.");
    const auto given = [&](std::size_t k) { return parameters[first + k].IsPresent(); };
    SSTEPPlacement frame;
    frame.location = GetPoint(origin);
    frame.axis = given(4) ? GetVector(parameters[first + 4]) : CVektor(0.0, 0.0, 1.0);
    frame.refDirection = given(0) ? GetVector(parameters[first]) : CVektor(1.0, 0.0, 0.0);
    frame.referenceGiven = given(0);
    if (!given(0) && Cross(frame.axis, frame.refDirection).SquaredLength() < 1e-12)
        frame.refDirection = CVektor(0.0, 1.0, 0.0); // an axis along x takes y as its first axis
    const CTransform motion = AssemblyFrame(frame, parameters[first]);
    // A second axis must be the frame's own y; a scale, if any, 1: anything
    // else mirrors, shears or resizes the part.
    const double scale = given(3) ? GetReal(parameters[first + 3]) : 1.0;
    bool rigid = std::abs(scale - 1.0) <= kPerpendicularTolerance;
    if (given(1)) {
        const CVektor y = GetVector(parameters[first + 1]);
        const CVektor frameY(motion(0, 1), motion(1, 1), motion(2, 1));
        rigid = rigid && Dot(y, frameY) >= (1.0 - kPerpendicularTolerance) * std::sqrt(y.SquaredLength());
    }
    if (!rigid)
        ThrowPlacementError(parameters[first + (given(1) ? 1 : 3)], "Assembly placement is not orthonormal.");
    return SSTEPValue(motion);
}

void CSTEPEntity___DBG_DUMP_GEO::Link(std::uint64_t instance, SP21Value&, SP21Values parameters,
                                      CSTEPInstanceTable& instances) const
{
    if (parameters.size() < 4 || parameters[0].kind != P21ValueKind::Reference)
        return;
    instances.AddDependent(parameters[0].Reference(), instance);
}

SSTEPValue CSTEPEntity___DBG_DUMP_GEO::EvaluateSimple(std::vector<SSTEPValue>& parameters) const
{
    if (parameters.size() < 4 || !parameters[1].IsPresent() || !parameters[2].IsPresent() ||
        !parameters[3].IsPresent())
        return {};
    CGroupArray group;
    for (const SSTEPValue& item : GetList(parameters[1]))
        if (item.Kind() == STEPValueKind::Geometry && GetGeometry(item))
            AddCopy(group, *GetGeometry(item));
    const double scale = GetReal(parameters[3]);
    group.Scale(CVertex(scale, scale, scale));
    const std::string& requested = GetString(parameters[2]);

    const STEPGeometryDumpWriter writer = CurrentDumpWriter();
    if (!writer) {
        WriteLog(LOG_INFO, fmt::format("STEP geometry dump at line {} ('{}', {} entities): no writer for dump files, "
                                       "nothing written.",
                                       parameters[2].line, GeometryDumpFileName(requested), group.GetSize()));
        return {};
    }
    if (GeometryDumpFileName(requested).empty()) {
        CurrentCADFileMessages().Add(requested, CADMsg_InvalidPath);
        return {};
    }
    const std::string path = CreateGeometryDumpFile(requested);
    if (path.empty()) {
        CurrentCADFileMessages().Add(requested, CADMsg_CannotCreateTemp);
        return {};
    }
    WriteLog(LOG_INFO, fmt::format("STEP geometry dump: {} entities to {}.", group.GetSize(), path));
    writer(group, path);
    return {};
}

} // namespace step_ap242

namespace {

// The representations that shape a product definition: the used
// representation of each shape definition representation of its shapes,
// and those plain relationships merge with them (a solid's representation
// related to the shape's own).
std::vector<std::uint64_t> RepresentationsOf(const CSTEPInstanceTable& instances, std::uint64_t definition,
                                             const std::unordered_multimap<std::uint64_t, std::uint64_t>& merged)
{
    std::vector<std::uint64_t> out;
    const std::size_t slot = instances.SlotOf(definition);
    if (slot == CSTEPInstanceTable::npos)
        return out;
    for (std::uint64_t shape : instances.DependentsAt(slot)) {
        const std::size_t shapeSlot = instances.SlotOf(shape);
        if (shapeSlot == CSTEPInstanceTable::npos ||
            !instances.ValueAt(shapeSlot).IsTyped("PRODUCT_DEFINITION_SHAPE"))
            continue;
        for (std::uint64_t user : instances.DependentsAt(shapeSlot)) {
            const SP21Value* sdr = instances.Find(user);
            if (!sdr || !sdr->IsTyped("SHAPE_DEFINITION_REPRESENTATION"))
                continue;
            const SP21Values p = sdr->Typed().parameters;
            if (p.size() < 2 || p[1].kind != P21ValueKind::Reference)
                continue;
            out.push_back(p[1].Reference());
            const auto [from, to] = merged.equal_range(p[1].Reference());
            for (auto it = from; it != to; ++it)
                out.push_back(it->second);
        }
    }
    return out;
}

bool Holds(const std::vector<std::uint64_t>& list, std::uint64_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

void OrientAssemblyPlacements(CSTEPInstanceTable& instances)
{
    using namespace step_ap242;
    std::unordered_multimap<std::uint64_t, std::uint64_t> merged; // both ways
    for (std::size_t slot = 0; slot < instances.Size(); ++slot)
        for (const SP21MergePair& pair : instances.MergePairsAt(slot))
            if (pair.flag == 1) {
                merged.emplace(instances.NumberAt(slot), pair.instance);
                merged.emplace(pair.instance, instances.NumberAt(slot));
            }
    for (std::size_t slot = 0; slot < instances.Size(); ++slot) {
        const SP21Value& cdsr = instances.ValueAt(slot);
        if (!cdsr.IsTyped("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION"))
            continue;
        const SP21Values p = cdsr.Typed().parameters;
        if (p.size() < 2 || p[0].kind != P21ValueKind::Reference)
            continue;
        const SP21Value* relationship = instances.Find(p[0].Reference());
        const SP21Value* shape = Referenced(instances, p[1], "PRODUCT_DEFINITION_SHAPE");
        std::uint64_t rep1 = 0, rep2 = 0;
        const SP21Value* transformation = nullptr;
        if (!relationship || !shape || !PlacingRelationship(*relationship, rep1, rep2, transformation))
            continue;
        const SP21Values shapeParameters = shape->Typed().parameters;
        if (shapeParameters.size() < 3 || shapeParameters[2].kind != P21ValueKind::Reference)
            continue;
        const SP21Value* usage = instances.Find(shapeParameters[2].Reference());
        if (!usage || usage->kind != P21ValueKind::Typed)
            continue;
        const SP21Values u = usage->Typed().parameters;
        if (u.size() < 5 || u[3].kind != P21ValueKind::Reference || u[4].kind != P21ValueKind::Reference)
            continue;
        const std::vector<std::uint64_t> assemblyReps = RepresentationsOf(instances, u[3].Reference(), merged);
        const std::vector<std::uint64_t> componentReps = RepresentationsOf(instances, u[4].Reference(), merged);
        const bool asWritten = Holds(componentReps, rep1) || Holds(assemblyReps, rep2);
        const bool turned = Holds(componentReps, rep2) || Holds(assemblyReps, rep1);
        if (asWritten || !turned)
            continue;
        const SP21MergePair placed{rep1, PlacementFlag(instances, *transformation, rep1, rep2, true),
                                   p[0].Reference()};
        if (instances.RemoveMergePair(rep2, placed))
            instances.AddMergePair(rep1, rep2, PlacementFlag(instances, *transformation, rep2, rep1, false),
                                   p[0].Reference());
    }
}
