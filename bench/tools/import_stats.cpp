// import_stats FILE...: imports each file through the CAD import front end,
// tessellates it at the default design and prints one tab-separated line per
// file (after a header line) with what came in and how long each stage took.
// The default design's chord and piece length are raised to the model's
// shares of its size (ModelDesign), and faces of a solid that face into it
// are turned outward (TurnFacesOutward), as the program's import does.
// The message log's entries (and warnings of the log) go to standard error.
//
// Stages, each timed on its own with a steady clock:
//  - parse_s: from the start of the import until the reader announces its
//    second stage (STEP: "(2/3) ..."); a reader that announces only one
//    stage counts wholly here;
//  - evaluate_s: from there until the import returns (instances turned into
//    kernel geometry, faces trimmed);
//  - tessellate_s: every surface meshed at the default design (in parallel)
//    and its vertices evaluated;
//  - total_s: the three together;
//  - peak_rss_mib: the peak resident size of the process (MiB) while the file
//    was imported, tessellated and measured. The kernel's high-water mark is
//    reset before each file, so a file's figure does not carry an earlier
//    file's peak (where the reset is refused, the peak since the start).
// The merged, welded mesh that gives closed, volume, box and solids is built
// for measuring only and is not timed.
//
// Each group that holds faces itself (a solid of the file; a file of one
// solid hands its faces straight to the part) is merged and measured on its
// own, since solids that touch (flanges bolted face to face) share edges of
// four faces in one welded mesh: closed means every solid's mesh is closed,
// the volume is their sum and the box their union. A closed mesh of faces is
// turned consistently outward before its volume is taken (faces that do not
// come as a solid face whichever way their surfaces run); an imported mesh
// keeps its facets' orientation. solids counts the closed pieces of those
// meshes (connected by shared edges, no open edge).
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Interface/front/CADFormats.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "geometry/mesh/SurfaceTessellation.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <malloc.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Notes when the running reader announces its second stage.
class CStageClock {
public:
    void Start()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_descriptions = 0;
        m_secondStage.reset();
    }
    void Description()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (++m_descriptions == 2)
            m_secondStage = Clock::now();
    }
    std::optional<Clock::time_point> SecondStage() const
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_secondStage;
    }

private:
    mutable std::mutex m_lock;
    int m_descriptions = 0;
    std::optional<Clock::time_point> m_secondStage;
};

// Log lines from warnings up, to standard error.
class CStderrSink : public CLogSink {
public:
    void Write(int level, const std::string& text) override
    {
        std::fprintf(stderr, "%s> %s\n", LogLevelLetter(level), text.c_str());
    }
};

CTridesign DefaultDesign()
{
    const STridesignValues values;
    return CTridesign(values.sektol, values.trisize, values.tanangle, values.submin, TridesignFullMask);
}

struct SStats {
    int faces = 0;
    int solids = 0;
    long long triangles = 0;
    bool closed = false;
    double volume = 0.0;
    BoundingBox box;
    double parse = 0.0;
    double evaluate = 0.0;
    double tessellate = 0.0;
    double peakMiB = 0.0;
};

// Meshes every surface of the tree (or takes the tree when it is a mesh
// itself) and returns the meshes with evaluated vertices, one list per
// group of faces.
std::vector<SFaceGroupMeshes> Tessellate(CGeo& tree, const CTridesign& design, SStats& stats)
{
    std::vector<SFaceGroupMeshes> solids;
    if (auto* mesh = dynamic_cast<CTrirep*>(&tree)) {
        solids.push_back({nullptr, 0, {mesh}});
        stats.triangles = mesh->CountActiveTriangles();
        return solids;
    }
    auto* group = dynamic_cast<CGroupArray*>(&tree);
    if (!group)
        return solids;
    // Faces written the wrong way round are turned outward, as the
    // program's import turns them, before the meshes are collected.
    group->GenTrirepMT(design);
    TurnFacesOutward(*group, design);
    solids = TessellateFaceGroups(*group, design);
    for (const SFaceGroupMeshes& faces : solids) {
        stats.faces += faces.faces;
        for (const CTrirep* mesh : faces.meshes)
            stats.triangles += mesh->CountActiveTriangles();
    }
    return solids;
}

// Starts a new high-water mark of the resident size at the current size,
// after handing the heap's free memory back, so that an earlier file's
// freed blocks do not count as this file's.
void ResetPeakResidentSize()
{
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The high-water mark of the resident size in MiB; 0 when unknown.
double PeakResidentMiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0.0;
    char line[256];
    long long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lld kB", &kib) == 1)
            break;
    std::fclose(f);
    return static_cast<double>(kib) / 1024.0;
}

std::string Triple(double x, double y, double z)
{
    return fmt::format("{:.6f} {:.6f} {:.6f}", x, y, z);
}

void PrintMessages(const CADFileMessages& log)
{
    for (const CADFileMessage& m : log.Entries())
        std::fprintf(stderr, "%s: code %d: %s\n", m.file.c_str(), m.code, CADFileMessageText(m).c_str());
}

// Imports, tessellates and measures one file; false when the import failed.
bool Measure(const std::string& path, CStageClock& stages, SStats& stats)
{
    CADFileMessages log;
    CGeo* raw = nullptr;
    stages.Start();
    const Clock::time_point start = Clock::now();
    const bool imported = ImportCADFile(path, 0, raw, log);
    const Clock::time_point read = Clock::now();
    std::unique_ptr<CGeo> result(raw);
    const Clock::time_point split = stages.SecondStage().value_or(read);
    stats.parse = Seconds(start, split);
    stats.evaluate = Seconds(split, read);
    PrintMessages(log);
    if (!imported || !result)
        return false;
    const std::vector<SFaceGroupMeshes> solids = Tessellate(*result, ModelDesign(DefaultDesign(), *result), stats);
    stats.tessellate = Seconds(read, Clock::now());
    const SFaceGroupsMeasures measured = MeasureFaceGroups(solids);
    stats.closed = measured.closed;
    stats.solids = measured.closedPieces;
    stats.volume = measured.volume;
    stats.box = measured.box;
    return true;
}

// Diagnostic lines of the tessellation (run counts, timings) would land
// between the table's rows; the table alone goes to standard output.
void ToStandardError(OutputChannel, const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    RegisterCADFormats(); // as the program does; dumps asked for by a STEP file land in the temporary folder
    CStderrSink sink;
    RegisterLogSink(LOG_WARNING, &sink);
    SetOutputCallback(&ToStandardError);
    CStageClock stages;
    SetProgressTextCallback([&stages](ProgressMsg code, const std::string&) {
        if (code == PROGRESS_DESCRIPTION)
            stages.Description();
        return true;
    });

    std::printf("file\tfaces\tsolids\ttriangles\tclosed\tvolume_mm3\tbbox_min\tbbox_max\tparse_s\tevaluate_s\t"
                "tessellate_s\ttotal_s\tpeak_rss_mib\n");
    int failures = 0;
    for (int k = 1; k < argc; ++k) {
        const std::string path = argv[k];
        SStats s;
        ResetPeakResidentSize();
        if (!Measure(path, stages, s))
            ++failures;
        s.peakMiB = PeakResidentMiB();
        const BoundingBox& b = s.box;
        const bool hasBox = !b.IsEmpty();
        const std::string line = fmt::format(
            "{}\t{}\t{}\t{}\t{}\t{:.6f}\t{}\t{}\t{:.6f}\t{:.6f}\t{:.6f}\t{:.6f}\t{:.1f}\n", path, s.faces, s.solids,
            s.triangles,
            s.closed ? 1 : 0, s.volume, hasBox ? Triple(b.xmin, b.ymin, b.zmin) : Triple(0, 0, 0),
            hasBox ? Triple(b.xmax, b.ymax, b.zmax) : Triple(0, 0, 0), s.parse, s.evaluate, s.tessellate,
            s.parse + s.evaluate + s.tessellate, s.peakMiB);
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    SetProgressTextCallback({});
    RemoveLogSink(&sink);
    return failures == 0 ? 0 : 1;
}
