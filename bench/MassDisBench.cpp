// Derivation of a part's brick matrix (sections in two directions, section
// envelopes, column means) from a closed mesh: a stepped shaft of about
// 25k, 100k, 400k and 1M triangles with 512 to 2048 planes (the rows at
// 100k, 400k and 1M show how the time grows with the triangles), and 25k
// and 100k triangles with 2048 planes on 1 and 8 threads. Also the plane sections
// alone, as the derivation asks for them, so that their share can be
// measured on its own (instruction counts, scaling with threads).
#include "Lumo_Techno/massdis/BrickMatrixFill.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPlaneSections.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/mesh/TrirepPlaneSections.h"
#include "geometry/surfaces/SectionParams.h"
#include "tests/Lumo_Techno/massdis/MassDisBodies.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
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
    ->Args({25000, 2048, 1}) // small enough to count instructions of the whole derivation
    ->Args({100000, 2048, 8})
    ->Args({400000, 2048, 8})
    ->Args({1000000, 2048, 8})
    ->Args({100000, 512, 8})
    ->Args({100000, 1024, 8})
    ->Args({100000, 2048, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The sections of both passes of the shaft's derivation (planes across the
// main axis x, then across the third axis y), traced on demand in blocks of
// consecutive planes handed out as the fill loop hands them out; each
// plane's rows are freed before the next plane.
void BM_BrickMatrixSections(benchmark::State& state)
{
    const std::unique_ptr<CGroupArray> part = Shaft(int(state.range(0)));
    const CTrirep& mesh = *static_cast<const CTrirep*>(part->GetMembers().front());
    const unsigned planes = unsigned(state.range(1));
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(2)));
    const BoundingBox box = part->GetBoundingBox();
    const SectionParams sets[] = {MakeBrickSet(box, kAxisPosX, kAxisPosZ, planes),
                                  MakeBrickSet(box, kAxisPosY, kAxisPosZ, planes)};
    const int block = std::clamp(int(planes) / (8 * omp_get_max_threads()), 1, 16);
    const int blocks = (int(planes) + block - 1) / block;
    std::size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const SectionParams& set : sets) {
            const std::unique_ptr<CPlaneSections> sections(NewTrirepPlaneSections(mesh, set));
#pragma omp parallel for schedule(dynamic, 1) reduction(+ : points)
            for (int b = 0; b < blocks; ++b)
                for (int p = b * block; p < std::min(int(planes), (b + 1) * block); ++p) {
                    const std::unique_ptr<CVertexMatrix> rows(sections->CutLines(p));
                    if (rows)
                        for (const CVertexArray& row : rows->Rows())
                            points += row.Points().size();
                }
        }
    }
    omp_set_num_threads(before);
    state.counters["points"] = double(points);
}
BENCHMARK(BM_BrickMatrixSections)
    ->ArgNames({"triangles", "planes", "threads"})
    ->Args({25000, 2048, 1})
    ->Args({25000, 2048, 8})
    ->Args({100000, 2048, 1})
    ->Args({100000, 2048, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
