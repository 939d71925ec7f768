// The renderer on Mesa's software rasteriser: a full frame of a large mesh at
// the size of a full-HD view, and the pick read-back that the first click
// after a frame pays.
#include "tests/render/support/GLTestScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

using namespace gltest;

namespace {

// A wavy sheet of 1000 x 500 quads: one million triangles filling the view.
CTriangleMesh& MillionTriangles()
{
    // The lambda runs on the first call only, so both sheet benchmarks share one mesh. They call
    // FullHdContext before this function, which puts the upload after the context setup.
    static CTriangleMesh mesh = [] {
        CTriangleMesh m;
        const int nx = 1000, ny = 500;
        auto point = [&](int i, int j) {
            // x runs from -900 at i = 0 to 900 at i = nx; the loops stop one short of nx and ny
            // because each quad also takes the points at i + 1 and j + 1.
            const double x = -900.0 + 1800.0 * i / nx;
            const double y = -500.0 + 1000.0 * j / ny;
            return CVertex(x, y, 20.0 * std::sin(x / 50.0) * std::cos(y / 70.0));
        };
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and turn the
                // same way round.
                m.AddTriangle(point(i, j), point(i + 1, j), point(i + 1, j + 1));
                m.AddTriangle(point(i, j), point(i + 1, j + 1), point(i, j + 1));
            }
        m.Upload();
        return m;
    }();
    return mesh;
}

// Returns null once the benchmark is marked as skipped, so a caller must return at once. Zoom and
// pan are not set here; a caller that needs its own sets them and uploads the matrices again.
CGLRenderContext* FullHdContext(benchmark::State& state)
{
    if (!SharedBinder().IsOK()) {
        state.SkipWithError(SharedBinder().Error().c_str());
        return nullptr;
    }
    CGLRenderContext* rc = SharedRenderContext();
    if (!rc || !rc->BeginFrame()) {
        state.SkipWithError("no render context");
        return nullptr;
    }
    SharedBinder().SetSize(1920, 1080);
    rc->SetViewport(1920, 1080);
    rc->SetRotation(1, 2, 20, -30);
    rc->UploadMatrices();
    return rc;
}

void DrawFrame(CGLRenderContext& rc, const CTriangleMesh& mesh)
{
    rc.BeginFrame();
    // With the depth test off the background leaves the depth buffer untouched; the mesh needs the
    // test back on.
    glDisable(GL_DEPTH_TEST);
    rc.DrawBackground(0x00FFE0C0, 0x00604020);
    rc.SetDrawBuffers(GLDrawBuffers::All);
    glEnable(GL_DEPTH_TEST);
    rc.ClearDataTargets();
    mesh.Draw(rc, PROGRAM_STANDARD, 42, 0x0000A0FF);
    rc.PresentFrame(false);
}

void BM_FrameOfAMillionTrianglesFullHd(benchmark::State& state)
{
    CGLRenderContext* rc = FullHdContext(state);
    if (!rc)
        return;
    // Fetched before the loop to keep the one-time build and upload out of the time.
    const CTriangleMesh& mesh = MillionTriangles();
    for (auto _ : state) {
        DrawFrame(*rc, mesh);
        // Waits until the frame is really drawn; without it the loop could time little more than
        // handing over the commands.
        glFinish();
    }
    state.counters["triangles"] = mesh.VertexCount() / 3;
}
BENCHMARK(BM_FrameOfAMillionTrianglesFullHd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PickReadBackFullHd(benchmark::State& state)
{
    CGLRenderContext* rc = FullHdContext(state);
    if (!rc)
        return;
    DrawFrame(*rc, MillionTriangles());
    // The frame must be complete here, or the first read-back would also pay for drawing it.
    glFinish();
    for (auto _ : state) {
        // Drops the cached result so that every iteration pays for a read-back, here at the centre
        // of the 1920 x 1080 view.
        rc->InvalidatePickCache();
        benchmark::DoNotOptimize(rc->ReadPickAt(960, 540));
    }
}
BENCHMARK(BM_PickReadBackFullHd)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// ---------------------------------------------------------------------------
// A real part: the meshes of an imported STEP part at the default design are
// uploaded and drawn in one frame; the upload is forced again every time.

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Interface/front/CADImport.h"
#include "geometry/core/BoundingBox.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTrirepAttachment.h"
#include "geometry/core/CTridesign.h"
#include "geometry/mesh/CTrirep.h"
#include "render/DRAW_DESC.h"
#include "render/Draw.h"

#include <cstdlib>
#include <filesystem>

namespace {

// tests/data beside the sources: from KESTROVA_TESTDATA, else searched
// upwards from the working folder and from the program's folder.
std::filesystem::path TestDataFolder()
{
    // A set variable wins and is returned without checking that the folder exists.
    if (const char* env = std::getenv("KESTROVA_TESTDATA"))
        return env;
    // The working folder is tried first. From /a/b/c the search visits /a/b/c, /a/b and /a, but
    // not the root itself.
    for (std::filesystem::path start : {std::filesystem::current_path(),
                                        std::filesystem::read_symlink("/proc/self/exe").parent_path()})
        for (std::filesystem::path p = start; !p.empty() && p != p.root_path(); p = p.parent_path())
            if (std::filesystem::exists(p / "tests/data/step"))
                return p / "tests/data";
    // An empty path leaves the caller with the relative name step/screw.step; if that cannot be
    // imported, the benchmark is skipped.
    return {};
}

void BM_UploadAndFirstFrameOfARealPart(benchmark::State& state)
{
    CGLRenderContext* rc = FullHdContext(state);
    if (!rc)
        return;
    const std::filesystem::path file = TestDataFolder() / "step/screw.step";
    CGeo* imported = nullptr;
    if (!ImportCADFile(file.string(), 0, imported) || !imported) {
        state.SkipWithError(("cannot import " + file.string()).c_str());
        return;
    }
    // The pointers collected below are borrowed, so the part must outlive the loop.
    std::unique_ptr<CGeo> part(imported);
    const STridesignValues& v = GetGlobalSettings().tridesign;
    if (auto* group = dynamic_cast<CGroupArray*>(part.get()))
        group->GenTrirepMT(CTridesign(v.sektol, v.trisize, v.tanangle, v.submin, TridesignFullMask));
    std::vector<CTrirep*> meshes;
    std::vector<CGeo*> leaves;
    // The filter guarantees the attachment that the next loop dereferences; its mesh may still be
    // null and is checked there.
    part->CollectInto([](const CGeo* g) { return g->GetAttachment<CTrirepAttachment>() != nullptr; }, leaves);
    int64_t triangles = 0;
    for (CGeo* g : leaves)
        if (CTrirep* m = g->GetAttachment<CTrirepAttachment>()->GetTrirep()) {
            meshes.push_back(m);
            triangles += static_cast<int64_t>(m->triangles.size());
        }

    // Fit the part into the view.
    const BoundingBox box = part->GetBoundingBox();
    // The floor of 1e-6 prevents a division by zero for a box without extent. A part 90 long gets
    // zoom 10.
    const double extent = std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin, 1e-6});
    rc->SetRotation(1, 2, 20, -30);
    rc->Camera().zoom = 900.0 / extent;
    CVertex centre((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2, (box.zmin + box.zmax) / 2);
    // Turns the centre in place, so this must follow SetRotation and precede the pan, which moves
    // the turned centre to the origin.
    TransformVector(centre, rc->Camera().rotation);
    rc->Camera().pan = CVertex(-centre.x, -centre.y, -centre.z);
    rc->UploadMatrices();

    DRAW_DESC desc;
    desc.renderContext = rc;
    for (auto _ : state) {
        // Without clearing the flag, only the first iteration would include the upload.
        for (CTrirep* m : meshes)
            m->flags &= ~GpuBuffersValid;
        rc->BeginFrame();
        rc->DrawBackground(0x00FFE0C0, 0x00604020);
        rc->SetDrawBuffers(GLDrawBuffers::All);
        rc->ClearDataTargets();
        desc.pass = 1;
        desc.BindPassProgram();
        Draw(part.get(), &desc);
        rc->PresentFrame(false);
        glFinish();
    }
    state.counters["meshes"] = static_cast<double>(meshes.size());
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_UploadAndFirstFrameOfARealPart)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
