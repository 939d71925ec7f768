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

// Stepped shaft of radius R along x from 0 to 8 R: discs, cylinders, cones
// and chamfers revolved about the x axis (13 profile pieces, 52 patches);
// splits > 1 cuts every patch column and row into that many.
std::unique_ptr<CBezSurf> SteppedShaft(double R, int splitsU, int splitsV)
{
    const double p[][2] = {{0, 0},         {0, 0.9},   {0.1, 1},  {2, 1},   {2, 0.6}, {3, 0.6}, {3.5, 0.8},
                           {5, 0.8},       {5, 0.5},   {6.5, 0.5}, {7, 0.7}, {7.9, 0.7}, {8, 0.6}, {8, 0}};
    CVertexArray points;
    for (const auto& q : p)
        points.Add(CVertex(q[0] * R, q[1] * R, 0.0));
    const std::unique_ptr<CCseg> profile(CCseg::FromPolyline(points));
    const RevolutionAxis axis{CVertex(0, 0, 0), CVektor(1, 0, 0), 0.0, 2.0 * std::numbers::pi, 1};
    const CBezSurf body(*profile, axis, "shaft");
    if (splitsU == 1 && splitsV == 1)
        return std::make_unique<CBezSurf>(body);
    // The same surface in more, smaller patches.
    CMatrix2D<CPatch> net(std::uint32_t(body.nu * splitsU), std::uint32_t(body.nv * splitsV));
    for (int i = 0; i < body.nu; ++i)
        for (int j = 0; j < body.nv; ++j)
            for (int a = 0; a < splitsU; ++a)
                for (int b = 0; b < splitsV; ++b) {
                    CPatch piece = body.Patch(i, j);
                    piece.RestrictU(double(a) / splitsU, double(a + 1) / splitsU);
                    piece.RestrictV(double(b) / splitsV, double(b + 1) / splitsV);
                    net(std::uint32_t(i * splitsU + a), std::uint32_t(j * splitsV + b)) = std::move(piece);
                }
    const auto breakpoints = [](int spans) {
        CKnots k;
        k.order = 0;
        k.spans = spans;
        k.count = spans + 1;
        return k;
    };
    return std::make_unique<CBezSurf>(net, breakpoints(int(net.GetColumns())), breakpoints(int(net.GetRows())),
                                      "shaft");
}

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
