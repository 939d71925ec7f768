// Plane sections of surfaces as the mass distribution asks for them: 2048
// planes along x through a NURBS sphere, a NURBS torus and a stepped shaft
// of about 10,000 Bezier patches, alone and as one part on 1 and 8 threads;
// and the cross-section area along x of a Bezier product body.
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/BezierBodyVolume.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/SectionParams.h"
#include "tests/geometry/surfaces/sections/SteppedShaftBody.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>
#include <numbers>

namespace {

constexpr int kPlanes = 2048;

// Planes at the cell centres of [a, b], moved off faces as the mass
// distribution does.
SectionParams PlanesAlongX(double a, double b)
{
    SectionParams p;
    p.rangeStart = a;
    p.rangeEnd = b;
    p.planeCount = kPlanes;
    const double cell = (b - a) / kPlanes;
    p.firstPlane = a + 0.5 * cell;
    p.lastPlane = b - 0.5 * cell;
    p.shiftPlanes = true;
    return p;
}

using sections_test::SteppedShaft;

std::unique_ptr<CGeo> Body(int which)
{
    switch (which) {
    case 0:
        return std::make_unique<CNurbsSurf>(CVertex(0, 0, 0), 50.0, "sphere");
    case 1: {
        // Torus about the x axis, so that planes of constant x cut rings.
        std::unique_ptr<CNurbsSurf> torus(CNurbsSurf::MakeTorus(60.0, 20.0, "torus"));
        CTransform turn;
        turn.RotateAboutAxis(CVektor(0, 1, 0), std::numbers::pi / 2.0);
        torus->Transform(turn);
        return torus;
    }
    default:
        return SteppedShaft(25.0, 8, 24);
    }
}

void BM_SectionsOfOneSurface(benchmark::State& state)
{
    std::unique_ptr<CGeo> body = Body(int(state.range(0)));
    const BoundingBox box = body->GetBoundingBox();
    const SectionParams params = PlanesAlongX(box.xmin, box.xmax);
    for (auto _ : state) {
        body->GenCutLines(params);
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) == 0 ? "NURBS sphere" : state.range(0) == 1 ? "NURBS torus" : "shaft 9984 patches");
}
BENCHMARK(BM_SectionsOfOneSurface)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SectionsOfAPart(benchmark::State& state)
{
    CGroupArray part("part");
    for (int which = 0; which < 3; ++which)
        part.Add(Body(which).release());
    const BoundingBox box = part.GetBoundingBox();
    const SectionParams params = PlanesAlongX(box.xmin, box.xmax);
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(0)));
    for (auto _ : state) {
        part.GenCutLinesMT(params);
        benchmark::ClobberMemory();
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_SectionsOfAPart)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AreaDistributionAlongX(benchmark::State& state)
{
    // A product body: uniform knots, laid along x from 0; 52 patches, or
    // 1664 when each is cut into 4 x 8.
    const bool large = state.range(1) != 0;
    const std::unique_ptr<CBezSurf> body = SteppedShaft(25.0, large ? 4 : 1, large ? 8 : 1);
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<CVertexArray> area(AreaDistributionAlongX(*body));
        benchmark::DoNotOptimize(area.get());
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_AreaDistributionAlongX)
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->ArgNames({"threads", "large"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
