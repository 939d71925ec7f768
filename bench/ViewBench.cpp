// The CAD view's frame and pick on Mesa's software rasteriser at full HD:
// a whole view frame (background, scene passes, overlay, hand-over) of an
// imported real part, and the latency of a click pick right after a frame
// (the pick target's read-back included).
#include "tests/render/support/GLTestScene.h"

#include "app/document/CCADDocEx.h"
#include "app/view/CKestrovaView.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTrirepAttachment.h"
#include "geometry/mesh/CTrirep.h"
#include "platform/gfx2d/CGraphics2D.h"

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>

namespace {

class CBenchHost : public IViewHost {
public:
    void Invalidate() override {}
    std::pair<int, int> ClientSize() const override { return {1920, 1080}; }
    IGLContextBinder* GLBinder() override { return &gltest::SharedBinder(); }
    std::pair<int, int> ClientToScreen(int x, int y) const override { return {x, y}; }
    bool IsModifierDown(ViewModifier) const override { return false; }
    void SetCursor(int) override {}
    void SetTip(const std::string&) override {}
    int PopupMenu(const std::vector<SViewMenuItem>&, int, int) override { return 0; }
    void CaptureMouse(bool) override {}
    void ShowPageBars(int, bool, bool) override {}
};

std::filesystem::path TestDataFolder()
{
    if (const char* env = std::getenv("KESTROVA_TESTDATA"))
        return env;
    for (std::filesystem::path start : {std::filesystem::current_path(),
                                        std::filesystem::read_symlink("/proc/self/exe").parent_path()})
        for (std::filesystem::path p = start; !p.empty() && p != p.root_path(); p = p.parent_path())
            if (std::filesystem::exists(p / "tests/data/step"))
                return p / "tests/data";
    return {};
}

struct SViewScene {
    CBenchHost host;
    CCADDocEx doc;
    std::unique_ptr<CKestrovaView> view;
    int64_t triangles = 0;
    bool ok = false;
};

// One imported part in a view of the CAD mode, made once for the process.
SViewScene& Scene()
{
    static SViewScene scene;
    static const bool made = [] {
        if (!gltest::SharedBinder().IsOK())
            return false;
        gltest::SharedBinder().SetSize(1920, 1080);
        // The valve body (422 faces) at a fine design: close to a million
        // triangles (0.78 M), the size of a detailed part on screen.
        STridesignValues& design = GetGlobalSettings().tridesign;
        const STridesignValues saved = design;
        design.sektol = 0.0015;
        design.trisize = 0.5;
        const bool imported = scene.doc.ImportCAD((TestDataFolder() / "step/bug33398.step").string(), 0, true);
        design = saved;
        if (!imported)
            return false;
        std::vector<CGeo*> leaves;
        scene.doc.GetGeometry()->CollectInto(
            [](const CGeo* g) { return g->GetAttachment<CTrirepAttachment>() != nullptr; }, leaves);
        for (CGeo* g : leaves)
            if (CTrirep* m = g->GetAttachment<CTrirepAttachment>()->GetTrirep())
                scene.triangles += static_cast<int64_t>(m->triangles.size());
        scene.view = std::make_unique<CKestrovaView>(scene.host, &scene.doc);
        scene.view->OnCreate();
        scene.view->OnCommand(20350);
        scene.view->InitialUpdate();
        return true;
    }();
    scene.ok = made;
    return scene;
}

bool ScreenFrame(CCADViewEx& view)
{
    cairo_surface_t* marker = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(marker);
    bool drawn;
    {
        CGraphics2D g(cr, CGraphics2D::ETarget::Window);
        drawn = view.OnDraw(g);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(marker);
    return drawn;
}

void BM_ViewFrameOfARealPartFullHd(benchmark::State& state)
{
    SViewScene& scene = Scene();
    if (!scene.ok) {
        state.SkipWithError("no context or no part");
        return;
    }
    scene.view->OnCommand(20709); // a turned standard view, fitted
    // The first frame uploads the meshes; the benchmark times the frames after.
    if (!ScreenFrame(*scene.view)) {
        state.SkipWithError("frame not drawn");
        return;
    }
    for (auto _ : state) {
        if (!ScreenFrame(*scene.view)) {
            state.SkipWithError("frame not drawn");
            return;
        }
        glFinish();
    }
    state.counters["triangles"] = static_cast<double>(scene.triangles);
}
BENCHMARK(BM_ViewFrameOfARealPartFullHd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewClickPickAfterAFrame(benchmark::State& state)
{
    SViewScene& scene = Scene();
    if (!scene.ok || !ScreenFrame(*scene.view)) {
        state.SkipWithError("no context or no part");
        return;
    }
    for (auto _ : state) {
        // The first pick after a frame reads the pick target back.
        scene.view->RenderContext()->InvalidatePickCache();
        benchmark::DoNotOptimize(scene.view->PickAt(0, {960, 540}));
    }
}
BENCHMARK(BM_ViewClickPickAfterAFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
