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

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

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

// Whether the transformation names the assembly's placement first and the
// component's second: its motion then takes the assembly's frame onto the
// component's, and the component is placed by its inverse. Some files list
// the two items that way round; the representations' item lists tell.
bool ItemsListedTheOtherWayRound(const CSTEPInstanceTable& instances, const SP21Value& transformation,
                                 std::uint64_t component, std::uint64_t assembly)
{
    if (transformation.kind != P21ValueKind::Reference)
        return false;
    const SP21Value* record = instances.Find(transformation.Reference());
    if (!record || !record->IsTyped("ITEM_DEFINED_TRANSFORMATION"))
        return false;
    const SP21Values items = record->Typed().parameters;
    if (items.size() < 4 || items[2].kind != P21ValueKind::Reference || items[3].kind != P21ValueKind::Reference)
        return false;
    const std::uint64_t first = items[2].Reference(), second = items[3].Reference();
    return !ListsItem(instances, component, first) && !ListsItem(instances, assembly, second) &&
           ListsItem(instances, component, second) && ListsItem(instances, assembly, first);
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
    if (!instances.Find(parameters[3].Reference()) || !instances.Find(parameters[2].Reference()))
        return;
    // Reached with the assembly, the relationship brings in the component
    // and its transformation; the copy is placed once all is evaluated.
    instances.AddDependent(parameters[3].Reference(), instance);
    const bool inverse =
        ItemsListedTheOtherWayRound(instances, parameters[4], parameters[2].Reference(), parameters[3].Reference());
    instances.AddMergePair(parameters[3].Reference(), parameters[2].Reference(), inverse ? 3 : 2, instance);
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
