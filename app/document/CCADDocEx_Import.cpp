// Bringing CAD geometry into the project.
#include "app/document/CCADDocEx.h"

#include <atomic>
#include <exception>
#include <filesystem>
#include <omp.h>

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/host/MessagePump.h"
#include "Lumo_Basic/log/CProgressCancelScope.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "app/document/CImportOrigin.h"
#include "app/document/DocumentTexts.h"
#include "app/document/ImportMessages.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CSpline.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "geometry/mesh/SurfaceTessellation.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CTripel.h"
#include "geometry/mesh/MeshIndexMaps.h"

namespace {

// Counts of a mesh: its triangles, and solids and gaps from the Euler
// characteristic of the triangles in use, each shared side counted once.
void ReportMeshCounts(const CTrirep& mesh, const std::string& displayName)
{
    const int active = mesh.CountActiveTriangles();
    const int faces = static_cast<int>(mesh.triangles.size());
    const int vertices = CountReferencedVertices(mesh.triangles);
    int boundary = 0;
    int shared = 0;
    for (const CTripel& t : mesh.triangles)
        for (int n : t.neighbour)
            (n < 0 ? boundary : shared)++;
    const int euler = faces + vertices - boundary - shared / 2;
    const int solids = euler < 2 ? 1 : euler / 2;
    WriteOutput(OUTPUT_PROJECT, FormatText(DocumentText(doc_text::kTriangleCount), active, displayName));
    WriteOutput(OUTPUT_PROJECT, FormatText(DocumentText(doc_text::kSolidCount), solids, boundary));
}

void ReportGroupCounts(const CGeo& group)
{
    WriteOutput(OUTPUT_PROJECT, FormatText(DocumentText(doc_text::kSurfaceCounts), group.Count(GT_SURFACE_FAMILY),
                            group.CountPatches()));
    WriteOutput(OUTPUT_PROJECT, FormatText(DocumentText(doc_text::kCompositeCount), group.Count(GT_COMPOSITE)));
}

// Runs the work on every surface of the group in parallel, one surface per
// chunk; thread 0 reports the progress (about a hundred times) and keeps the
// window responsive. False when the work threw on any surface: no exception
// leaves the loop.
template <class Work>
bool ForEachSurfaceWithProgress(CGroupArray& group, ProgressMsg phase, uint32_t textId, Work work)
{
    std::vector<CGeo*> surfaces;
    group.CollectInto([](const CGeo* e) { return e && e->IsSurface(); }, surfaces);
    const int n = static_cast<int>(surfaces.size());
    if (n == 0)
        return true;
    ReportProgress(phase, n);
    const int step = std::max(1, n / 100);
    const std::string format = DocumentText(textId);
    std::atomic<bool> failed{false};
    int reported = 0;
#pragma omp parallel for schedule(dynamic, 1)
    for (int k = 0; k < n; ++k) {
        // A failure or the user's Cancel: the remaining surfaces are skipped.
        if (failed.load(std::memory_order_relaxed) || CProgressCancelScope::StopRequested())
            continue;
        try {
            work(*surfaces[static_cast<size_t>(k)]);
        } catch (const std::exception& e) {
            WriteLog(LOG_SEVERE, std::string("Meshing an imported surface failed: ") + e.what());
            failed = true;
        } catch (...) {
            failed = true;
        }
        if (omp_get_thread_num() == 0) {
            if (k + 1 >= reported + step) {
                reported = k + 1;
                ReportProgressText(PROGRESS_TEXT3, FormatText(format, k + 1, n));
                ReportProgress(PROGRESS_POS, k + 1);
            }
            PumpWaitingMessages();
        }
    }
    ReportProgress(PROGRESS_END, 0);
    return !failed && !CProgressCancelScope::StopRequested();
}

// Meshes and wireframes of an imported entity, for display and for the
// mass distribution.
bool BuildDisplayData(CGeo& entity)
{
    auto* group = dynamic_cast<CGroupArray*>(&entity);
    if (!group) {
        entity.GenWireframe();
        return true;
    }
    const STridesignValues& v = GetGlobalSettings().tridesign;
    // A large model is meshed at its own scale, not at the chord of a small part.
    const CTridesign design =
        ModelDesign(CTridesign(v.sektol, v.trisize, v.tanangle, v.submin, TridesignFullMask), *group);
    if (!ForEachSurfaceWithProgress(*group, PROGRESS_PHASE_TRIANGULATION, doc_text::kSurfaceProgress,
                                    [&design](CGeo& surface) { surface.GenTrirep(design); }))
        return false;
    // A file may write faces of a solid the wrong way round: they would be
    // drawn as back faces and exported facing into the part.
    if (const int turned = TurnFacesOutward(*group, design); turned > 0)
        WriteOutput(OUTPUT_PROJECT, FormatText("%d face(s) turned outward to close their solid.", turned));
    return ForEachSurfaceWithProgress(*group, PROGRESS_PHASE_WIREFRAME, doc_text::kWireframeProgress,
                                      [](CGeo& surface) { surface.GenWireframe(); });
}

// Clears the flag when the import ends, however it ends.
class CImportingScope {
public:
    explicit CImportingScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CImportingScope() { m_flag = false; }
    CImportingScope(const CImportingScope&) = delete;
    CImportingScope& operator=(const CImportingScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

void ShowCADFileMessages(const CADFileMessages& log)
{
    for (const CADFileMessage& message : log.Entries())
        WriteOutput(OUTPUT_PROJECT, CADFileMessageText(message));
}

void ReportCADFileError(int code, const std::string& name)
{
    if (code == 0)
        return;
    CADFileMessage message;
    message.file = name;
    message.code = code;
    message.line = -1;
    WriteOutput(OUTPUT_PROJECT, CADFileMessageText(message));
}

void CCADDocEx::SetGeometry(std::unique_ptr<CGeo> entity)
{
    if (!entity) {
        m_geometry.reset();
        return;
    }
    if (auto* group = dynamic_cast<CGroupArray*>(entity.get())) {
        entity.release();
        m_geometry.reset(group);
        return;
    }
    auto group = std::make_unique<CGroupArray>(entity->GetName());
    group->AddFlat(entity.release());
    m_geometry = std::move(group);
}

void CCADDocEx::AddGeometry(std::unique_ptr<CGeo> entity)
{
    if (!m_geometry) {
        SetGeometry(std::move(entity));
        return;
    }
    if (!entity)
        return;
    // Each further import nests the assembly so far: the members keep their order.
    auto assembly = std::make_unique<CGroupArray>(DocumentText(doc_text::kAssembly));
    assembly->GetMembers().push_back(m_geometry.release());
    assembly->GetMembers().push_back(entity.release());
    m_geometry = std::move(assembly);
}

namespace {

// Reads a CAD file through the import front end and reports it on the
// project output as an import does: the file, the reader's messages, and the
// counts of what it holds. Null when the read failed, gave nothing or was
// cancelled.
std::unique_ptr<CGeo> ReadCadFileReporting(const std::string& path, int type)
{
    const std::string displayName = GetFileNameFromPath(path);
    WriteOutput(OUTPUT_PROJECT, FormatText(DocumentText(doc_text::kOpenFile), displayName));
    CADFileMessages log;
    CGeo* raw = nullptr;
    const bool read = ImportCADFile(path, type, raw, log);
    std::unique_ptr<CGeo> result(raw);
    ShowCADFileMessages(log);
    if (CProgressCancelScope::StopRequested() || !read || !result)
        return nullptr;
    WriteOutput(OUTPUT_PROJECT, FormatText(DocumentText(doc_text::kReadingDone), displayName));
    if (const CTrirep* mesh = dynamic_cast<const CTrirep*>(result.get()))
        ReportMeshCounts(*mesh, displayName);
    else
        ReportGroupCounts(*result);
    return result;
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

bool IsRegularFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Reads a file of an opened project's part again: found beside the project
// or where it was, marked with its index, its path updated to where it was
// found. `changed` tells that the file no longer holds the tree the project
// refers to. Null, and said on the project output, when the file is gone or
// cannot be read.
std::unique_ptr<CGeo> ReadSourceAgain(SGeometrySource& source, int index, const std::string& projectPath,
                                      bool& changed)
{
    changed = false;
    std::string found;
    for (const std::string& candidate : SourceCandidates(source, projectPath))
        if (IsRegularFile(candidate)) {
            found = candidate;
            break;
        }
    if (found.empty()) {
        WriteOutput(OUTPUT_PROJECT, FormatText("CAD file not found: %s - its geometry is missing from the project.",
                                source.path.empty() ? source.relativePath : source.path));
        return nullptr;
    }
    std::unique_ptr<CGeo> read = ReadCadFileReporting(found, source.type);
    if (!read) {
        if (!CProgressCancelScope::StopRequested())
            WriteOutput(OUTPUT_PROJECT, FormatText("CAD file %s could not be read - its geometry is missing from the project.", found));
        return nullptr;
    }
    source.path = AbsolutePath(found);
    const int entities = MarkImportOrigins(*read, index);
    changed = entities != source.entities;
    source.entities = entities;
    if (changed)
        WriteOutput(OUTPUT_PROJECT, FormatText("CAD file %s has changed since the project was saved: its geometry is shown as the "
                                "file holds it now, without the changes made to it in the project.",
                                found));
    return read;
}

} // namespace

bool CCADDocEx::ImportCAD(const std::string& path, int type, bool replace)
{
    // The front end pumps messages while it reads: a second import command
    // could arrive meanwhile and must not interleave with this one.
    if (m_importing) {
        WriteOutput(OUTPUT_PROJECT, "An import is running: " + GetFileNameFromPath(path) + " was not imported.");
        return false;
    }
    CImportingScope importing(m_importing);
    // The working dialog's Cancel stops the import: the file is read to its
    // end (the reader cannot stop halfway), then nothing of it is kept.
    CProgressCancelScope cancellable;
    const std::string displayName = GetFileNameFromPath(path);
    const auto cancelled = [&displayName] {
        ReportProgress(PROGRESS_END, 0);
        WriteOutput(OUTPUT_PROJECT, "Import cancelled: " + displayName + " was not imported.");
        return false;
    };
    std::unique_ptr<CGeo> result = ReadCadFileReporting(path, type);
    if (CProgressCancelScope::StopRequested())
        return cancelled();
    if (!result)
        return false;

    // Meshes are built on the new entity alone: a failure leaves no half-meshed
    // geometry in the project.
    if (!BuildDisplayData(*result)) {
        if (CProgressCancelScope::StopRequested())
            return cancelled();
        WriteOutput(OUTPUT_PROJECT, "Meshing failed: " + displayName + " was not imported.");
        return false;
    }
    // The project file names the part by its file and its entities' places there.
    const bool replacing = replace || !m_geometry;
    if (replacing)
        m_geometrySources.clear();
    SGeometrySource source;
    source.path = AbsolutePath(path);
    source.type = type;
    source.entities = MarkImportOrigins(*result, static_cast<int>(m_geometrySources.size()));
    m_geometrySources.push_back(std::move(source));
    m_unrestoredGeometry.reset();
    if (replacing)
        SetGeometry(std::move(result));
    else
        AddGeometry(std::move(result));
    // The part is the user's work: closing now asks to save it with the project.
    SetModifiedFlag();
    SendChange(kGeometryImported);
    return true;
}

void CCADDocEx::WriteGeometry(CArchiveNode& root, const std::string& projectPath) const
{
    if (!m_geometry && m_unrestoredGeometry) {
        WriteStoredGeometry(root, *m_unrestoredGeometry, projectPath);
        return;
    }
    WriteProjectGeometry(root, m_geometrySources, m_geometry.get(), projectPath);
}

void CCADDocEx::RestoreGeometry(const SStoredGeometry& stored, const std::string& projectPath)
{
    if (!stored.present)
        return;
    // Until the part is back, a save writes what the file held.
    m_unrestoredGeometry = std::make_unique<SStoredGeometry>(stored);
    if (m_importing)
        return;
    CImportingScope importing(m_importing);
    CProgressCancelScope cancellable;
    std::vector<SGeometrySource> sources = stored.sources;
    std::vector<std::unique_ptr<CGeo>> imported(sources.size());
    std::vector<bool> changed(sources.size(), false);
    for (size_t i = 0; i < sources.size(); ++i) {
        bool sourceChanged = false;
        imported[i] = ReadSourceAgain(sources[i], static_cast<int>(i), projectPath, sourceChanged);
        changed[i] = sourceChanged;
        if (CProgressCancelScope::StopRequested()) {
            ReportProgress(PROGRESS_END, 0);
            WriteOutput(OUTPUT_PROJECT, "Import cancelled: the project's CAD geometry was not brought back.");
            return;
        }
    }
    std::vector<std::string> readNames;
    for (size_t i = 0; i < sources.size(); ++i)
        if (imported[i])
            readNames.push_back(GetFileNameFromPath(sources[i].path));
    std::unique_ptr<CGeo> rebuilt = RebuildProjectGeometry(stored.tree, imported, changed);
    if (!rebuilt)
        return;
    if (!BuildDisplayData(*rebuilt)) {
        ReportProgress(PROGRESS_END, 0);
        WriteOutput(OUTPUT_PROJECT, "Meshing failed: the project's CAD geometry was not brought back.");
        return;
    }
    m_geometrySources = std::move(sources);
    SetGeometry(std::move(rebuilt));
    m_unrestoredGeometry.reset();
    for (const std::string& name : readNames)
        WriteOutput(OUTPUT_PROJECT, FormatText("CAD geometry brought back from %s.", name));
}

bool CCADDocEx::ToggleSelectedSurfacesVisible()
{
    if (!m_geometry)
        return false;
    std::vector<CGeo*> selected;
    // Surfaces, and the meshes of parts read from STL files.
    m_geometry->CollectInto(
        [](const CGeo* e) { return e && (e->IsSurface() || e->GetType() == GT_TRIREP) && e->IsSelected(); }, selected);
    if (selected.empty())
        return false;
    const uint32_t state = selected.front()->IsVisible() ? 0u : 1u;
    for (CGeo* surface : selected)
        surface->SetVisible(state | 0x1000u);
    SetModifiedFlag(); // what is hidden is kept with the project
    UpdateAllViews(nullptr, 4 | 16);
    return true;
}

bool CCADDocEx::ImportSpineLine(const std::string& path, int type)
{
    const std::string displayName = GetFileNameFromPath(path);
    WriteOutput(OUTPUT_PROJECT, FormatText(DocumentText(doc_text::kOpenFile), displayName));
    CADFileMessages log;
    CGeo* raw = nullptr;
    const bool read = ImportCADFile(path, type, raw, log);
    std::unique_ptr<CGeo> imported(raw);
    ShowCADFileMessages(log);
    std::unique_ptr<CVertexArray> polyline;
    if (read && imported) {
        WriteOutput(OUTPUT_PROJECT, FormatText(DocumentText(doc_text::kReadingDone), displayName));
        CGeo* curve = imported->GetNthOfClass(KS_RUNTIME_CLASS(CSpline), 0);
        if (!curve)
            curve = imported->GetNthOfClass(KS_RUNTIME_CLASS(CComposite), 0);
        if (curve) {
            std::unique_ptr<CGeo> copy(curve->Clone());
            copy->Reduce();
            polyline.reset(copy->ToPolyline(0, 3.0, 1000.0));
        }
    }
    if (!polyline || polyline->GetSize() < 2) {
        WriteOutput(OUTPUT_PROJECT, FormatText("File %s has no valid spineline.", displayName));
        return false;
    }
    CCPOwnerGuard lock(this);
    if (!m_massDistribution)
        return false;
    m_massDistribution->SetSpine(*polyline, {});
    SetModifiedFlag();
    return true;
}

void CCADDocEx::ToggleColdWarm()
{
    GlobalSettings& settings = GetGlobalSettings();
    settings.coldWarm = settings.coldWarm ? 0 : 1;
    CEventManager::GetInstance().PostEvent(new CProjectSettingsChangedEvent(12, m_documentId));
}
