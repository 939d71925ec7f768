// Link-pass handlers that pull instances into the evaluation which nothing
// in the product structure references: the second representation of a
// shape representation relationship (merged with the first) and the
// diagnostic geometry dump.
#include "Lumo_Interface/step/STEPRelationshipEntities.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/step/CSTEPInstanceTable.h"
#include "Lumo_Interface/step/STEPGeometryDump.h"
#include "Lumo_Interface/step/STEPHandlerSupport.h"
#include "Lumo_Interface/step/STEPValueAccessors.h"
#include "geometry/core/CGroupArray.h"

#include <fmt/format.h>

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

void CSTEPEntity_SHAPE_REPRESENTATION_RELATIONSHIP::Link(std::uint64_t instance, SP21Value&,
                                                         std::vector<SP21Value>& parameters,
                                                         CSTEPInstanceTable& instances) const
{
    if (parameters.size() < 4 || parameters[2].kind != P21ValueKind::Reference ||
        parameters[3].kind != P21ValueKind::Reference)
        return;
    SP21Value* first = instances.Find(parameters[2].Reference());
    SP21Value* second = instances.Find(parameters[3].Reference());
    if (first) {
        first->AddDependent(instance);
        first->AddMergePair(parameters[3].Reference(), 1);
    }
    if (second)
        second->AddDependent(instance);
}

void CSTEPEntity___DBG_DUMP_GEO::Link(std::uint64_t instance, SP21Value&, std::vector<SP21Value>& parameters,
                                      CSTEPInstanceTable& instances) const
{
    if (parameters.size() < 4 || parameters[0].kind != P21ValueKind::Reference)
        return;
    if (SP21Value* anchor = instances.Find(parameters[0].Reference()))
        anchor->AddDependent(instance);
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
