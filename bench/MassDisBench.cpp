// Derivation of a part's brick matrix (sections in two directions, section
// envelopes, column means) from a closed mesh: a stepped shaft of about
// 25k, 100k and 400k triangles with 512 to 2048 planes, and 100k triangles
// with 2048 planes on 1 and 8 threads.
#include "Lumo_Techno/massdis/BrickMatrixFill.h"
#include "geometry/core/CGroupArray.h"
#include "tests/Lumo_Techno/massdis/MassDisBodies.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>

namespace {

// Stepped shaft of radius up to 120 along x over 900, triangles ~ 12 x segments.
std::unique_ptr<CGroupArray> Shaft(int triangles)
{
    const std::vector<std::pair<double, double>> profile = {{0, 0},     {0, 80},    {300, 80}, {300, 120},
                                                            {500, 120}, {500, 60},  {900, 60}, {900, 0}};
    auto part = std::make_unique<CGroupArray>("shaft");
    part->Add(massdis_test::RevolvedMesh(profile, std::max(8, triangles / 12)));
    return part;
}

void BM_BrickMatrixOfAMesh(benchmark::State& state)
{
    const std::unique_ptr<CGroupArray> part = Shaft(int(state.range(0)));
    const unsigned planes = unsigned(state.range(1));
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(2)));
    massdis_test::ProfileScope profile;
    profile.Axes(true).Scheme(1).Symmetry(15);
    SBrickMatTimes times;
    for (auto _ : state) {
        SBrickMatrix m;
        GenBrickMatCPU(nullptr, m, *part, SBrickMatOptions{planes, kAxisNone, &times});
        benchmark::DoNotOptimize(m.SectionArea(planes / 2));
        m.Release();
    }
    omp_set_num_threads(before);
    state.counters["sectioning_s"] = times.sectioning;
    state.counters["envelope_s"] = times.envelope;
    state.counters["bricks_s"] = times.bricks;
}
BENCHMARK(BM_BrickMatrixOfAMesh)
    ->ArgNames({"triangles", "planes", "threads"})
    ->Args({25000, 2048, 8})
    ->Args({100000, 2048, 8})
    ->Args({400000, 2048, 8})
    ->Args({100000, 512, 8})
    ->Args({100000, 1024, 8})
    ->Args({100000, 2048, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
