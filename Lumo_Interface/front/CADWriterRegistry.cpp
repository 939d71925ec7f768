#include "Lumo_Interface/front/CADWriterRegistry.h"

#include "Lumo_Basic/profiles/SExportProfiles.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/edx/EdxFormat.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADFormats.h"
#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Interface/stl/CSTLFile.h"
#include "Lumo_Interface/step/CSTEPException.h"
#include "Lumo_Interface/step/CSTEPFile.h"
#include "Lumo_Interface/vdafs/CVDAFile.h"
#include "Lumo_Interface/vdafs/VDAFSFormat.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MergedTrirep.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>

namespace {

struct SWriterTable {
    std::mutex lock;
    std::map<int, CADWriterFunction> writers;

    SWriterTable() : writers(BuiltInCADWriters()) {}
};

SWriterTable& WriterTable()
{
    static SWriterTable* table = new SWriterTable;
    return *table;
}

// Tolerance of the number output: 10^-precision, or the given value when
// the profile asks for no fixed precision.
double ToleranceOf(int precision, double whenZero)
{
    return precision == 0 ? whenZero : std::pow(10.0, -precision);
}

} // namespace

void RegisterCADWriter(int type, CADWriterFunction writer)
{
    SWriterTable& table = WriterTable();
    std::lock_guard guard(table.lock);
    if (writer)
        table.writers[type] = std::move(writer);
    else
        table.writers.erase(type);
}

CADWriterFunction FindCADWriter(int type)
{
    SWriterTable& table = WriterTable();
    std::lock_guard guard(table.lock);
    const auto it = table.writers.find(type);
    return it == table.writers.end() ? CADWriterFunction() : it->second;
}

void WriteIGESForExport(const CGroupArray& group, const std::string& path, const lumo::S3DExportProfile& profile)
{
    CIGSFile file(path);
    const int digits = profile.precision & 0xFF;
    file.precisionDigits = digits;
    file.integerTolerance = ToleranceOf(digits, 1e-8);
    file.exportNurbs = profile.exportNurbs;
    file.export3dBoundary = profile.export3DBoundary;
    file.exportSolids = profile.exportSolid != 0;
    file.meshTolerance = profile.tolerance;
    if (!file.Open())
        return;
    // Each section only after the one before it; the target is replaced
    // only by a complete file.
    if (!file.WriteStartSection() || !file.WriteGlobalSection())
        return;
    file.SetSection(CIGSFile::SECTION_PARAMETER);
    if (!file.WriteEntity(&group) || !file.WriteTerminateSection())
        return;
    file.Close();
}

void WriteVDAFSForExport(const CGroupArray& group, const std::string& path, const lumo::S3DExportProfile&)
{
    ExportVDAFSFile(&group, path);
}

void WriteSTLForExport(const CGroupArray& group, const std::string& path, const lumo::S3DExportProfile& profile)
{
    // Meshes of a private copy, so the caller's group keeps its own. Each
    // solid goes out as one welded mesh turned outward: the meshes of its
    // faces written one by one leave cracks along the edges, and a closed
    // solid must give a closed STL.
    CGroupArray copy(group, 0);
    const CTridesign design(std::max(profile.stlSektol, 0.001), std::max(profile.stlTrisize, 0.01),
                            std::numbers::pi / 6.0, 1, 0x3FDF);
    CGroupArray meshes(group.GetName());
    for (std::unique_ptr<CTrirep>& mesh : BuildSolidMeshes(copy, design))
        meshes.Add(mesh.release());
    if (meshes.CountActiveTriangles() <= 0)
        return; // nothing to write, and nothing to report
    CSTLFile file(path);
    file.mode = profile.stlAscii ? CSTLFile::ModeText : CSTLFile::ModeBinary;
    file.precision = profile.precision;
    file.tolerance = ToleranceOf(profile.precision, 1.0);
    file.forceDecimalPoint = profile.decimalPoint;
    file.Write(&meshes);
}

void WriteSTEPForExport(const CGroupArray& group, const std::string& path, const lumo::S3DExportProfile&)
{
    CSTEPFile file(path);
    try {
        file.Write(group);
    } catch (const CSTEPException& e) {
        const std::uint64_t line = e.GetInputLine();
        const int logLine = line >= 1 && line <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(line - 1) : -1;
        CurrentCADFileMessages().Add(e.GetFileName(), CADMsg_UnknownFileError, logLine);
    }
}
