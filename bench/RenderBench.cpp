// The renderer on Mesa's software rasteriser: a full frame of a large mesh at
// the size of a full-HD view, and the pick read-back that the first click
// after a frame pays.
#include "tests/render/support/GLTestScene.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace gltest;

namespace {

// A wavy sheet of 1000 x 500 quads: one million triangles filling the view.
CTriangleMesh& MillionTriangles()
{
    static CTriangleMesh mesh = [] {
        CTriangleMesh m;
        const int nx = 1000, ny = 500;
        auto point = [&](int i, int j) {
            const double x = -900.0 + 1800.0 * i / nx;
            const double y = -500.0 + 1000.0 * j / ny;
            return CVertex(x, y, 20.0 * std::sin(x / 50.0) * std::cos(y / 70.0));
        };
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                m.AddTriangle(point(i, j), point(i + 1, j), point(i + 1, j + 1));
                m.AddTriangle(point(i, j), point(i + 1, j + 1), point(i, j + 1));
            }
        m.Upload();
        return m;
    }();
    return mesh;
}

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
    const CTriangleMesh& mesh = MillionTriangles();
    for (auto _ : state) {
        DrawFrame(*rc, mesh);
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
    glFinish();
    for (auto _ : state) {
        rc->InvalidatePickCache();
        benchmark::DoNotOptimize(rc->ReadPickAt(960, 540));
    }
}
BENCHMARK(BM_PickReadBackFullHd)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
