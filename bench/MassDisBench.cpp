// Derivation of a part's brick matrix (sections in two directions, section
// envelopes, column means) from a closed mesh of a stepped shaft, in two
// kinds of mesh:
// - facets as long as the shaft's steps (300 and about 25k to 1M triangles, 512 to
//   2048 planes, 1 and 8 threads): every plane across the shaft cuts a
//   twelfth of all facets, so the section points grow with triangles times
//   planes; the hardest case for the envelopes;
// - fine facets about as long as they are wide, as a fine mesh of a real
//   part has them (100k, 400k and 1M triangles; the rows show how the time
//   grows with the triangles).
// First, the cost of the matrix's memory alone (BM_MatrixMemoryFirstWrite).
// Also the plane sections alone, as the derivation asks for them, so that
// their share can be measured on its own (instruction counts, scaling with
// threads).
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
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

const std::vector<std::pair<double, double>> kShaftProfile = {{0, 0},     {0, 80},   {300, 80}, {300, 120},
                                                              {500, 120}, {500, 60}, {900, 60}, {900, 0}};
constexpr double kShaftRadius = 120.0;

// Stepped shaft of radius up to 120 along x over 900, triangles ~ 12 x
// segments, each facet as long as its step.
std::unique_ptr<CGroupArray> Shaft(int triangles)
{
    auto part = std::make_unique<CGroupArray>("shaft");
    part->Add(massdis_test::RevolvedMesh(kShaftProfile, std::max(8, triangles / 12)));
    return part;
}

// The same shaft with facets about as long as they are wide: s segments
// round and rings 2 pi R / s apart along the profile (length L) give about
// s^2 L / (pi R) triangles.
std::unique_ptr<CGroupArray> FineShaft(int triangles)
{
    double length = 0.0;
    for (std::size_t j = 0; j + 1 < kShaftProfile.size(); ++j)
        length += std::hypot(kShaftProfile[j + 1].first - kShaftProfile[j].first,
                             kShaftProfile[j + 1].second - kShaftProfile[j].second);
    const int segments = std::max(8, int(std::lround(std::sqrt(triangles * M_PI * kShaftRadius / length))));
    const double step = 2.0 * M_PI * kShaftRadius / segments;
    auto part = std::make_unique<CGroupArray>("shaft");
    part->Add(massdis_test::RevolvedMesh(massdis_test::SubdividedProfile(kShaftProfile, step), segments));
    return part;
}

// The floor under a matrix of 2048 x 2048 bricks (134 MB): a block fresh
// from the system written once on 8 threads, as the first pass of a
// derivation writes it (fresh_s), and then a block taken again at once
// after it was freed (again_s). On some virtual machines the first write of
// a fresh page costs tens of microseconds, the host backing it only then,
// while memory freed and taken again soon after is cheap: so the row runs
// first in the program, and once.
double WriteFreshMatrixBlock()
{
    const auto start = std::chrono::steady_clock::now();
    const std::size_t count = std::size_t(SBrickMatrix::kDefaultCount) * SBrickMatrix::kDefaultCount;
    auto* bricks = static_cast<SBrick*>(AllocateLargeBlock(count * sizeof(SBrick)));
#pragma omp parallel for schedule(static)
    for (long k = 0; k < long(count); ++k)
        bricks[k] = SBrick();
    benchmark::DoNotOptimize(bricks[count / 2]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FreeLargeBlock(bricks, count * sizeof(SBrick));
    return seconds;
}

// 8 threads as a derivation writes the matrix, or MATRIX_WRITE_THREADS
// (one thread shows the cost of a page without the host's scheduling).
int ThreadsOfFirstWrite()
{
    const char* threads = std::getenv("MATRIX_WRITE_THREADS");
    return threads && std::atoi(threads) > 0 ? std::atoi(threads) : 8;
}

void BM_MatrixMemoryFirstWrite(benchmark::State& state)
{
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(0)));
    double fresh = 0.0, again = 0.0;
    for (auto _ : state) {
        fresh = WriteFreshMatrixBlock();
        again = WriteFreshMatrixBlock();
    }
    omp_set_num_threads(before);
    state.counters["fresh_s"] = fresh;
    state.counters["again_s"] = again;
}
BENCHMARK(BM_MatrixMemoryFirstWrite)
    ->ArgNames({"threads"})
    ->Arg(ThreadsOfFirstWrite())
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

std::size_t TriangleCount(const CGroupArray& part)
{
    return static_cast<const CTrirep*>(part.GetMembers().front())->triangles.size();
}

void BrickMatrixOf(benchmark::State& state, const CGroupArray& part)
{
    const unsigned planes = unsigned(state.range(1));
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(2)));
    massdis_test::ProfileScope profile;
    profile.Axes(true).Scheme(1).Symmetry(15);
    SBrickMatTimes times;
    for (auto _ : state) {
        SBrickMatrix m;
        GenBrickMatCPU(nullptr, m, part, SBrickMatOptions{planes, kAxisNone, &times});
        benchmark::DoNotOptimize(m.SectionArea(planes / 2));
        m.Release();
    }
    omp_set_num_threads(before);
    state.counters["sectioning_s"] = times.sectioning;
    state.counters["envelope_s"] = times.envelope;
    state.counters["bricks_s"] = times.bricks;
    state.counters["mesh_triangles"] = double(TriangleCount(part));
}

void BM_BrickMatrixOfAMesh(benchmark::State& state)
{
    BrickMatrixOf(state, *Shaft(int(state.range(0))));
}
BENCHMARK(BM_BrickMatrixOfAMesh)
    ->ArgNames({"triangles", "planes", "threads"})
    // A part of a few hundred triangles: its time is what the matrix
    // costs beside its few section points.
    ->Args({300, 2048, 8})
    ->Args({300, 2048, 1})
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

// The same shaft's axial curve as a project derives it (the section areas
// alone, without the matrix): beside the row above, what the matrix costs.
void BM_AxialAreasOfAMesh(benchmark::State& state)
{
    const std::unique_ptr<CGroupArray> part = Shaft(int(state.range(0)));
    const unsigned planes = unsigned(state.range(1));
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(2)));
    massdis_test::ProfileScope profile;
    profile.Axes(true).Scheme(1).Symmetry(15);
    SBrickMatTimes times;
    for (auto _ : state) {
        const SAxialAreas areas = GenAxialAreasCPU(nullptr, *part, SBrickMatOptions{planes, kAxisNone, &times});
        benchmark::DoNotOptimize(areas.areas[planes / 2]);
    }
    omp_set_num_threads(before);
    state.counters["sectioning_s"] = times.sectioning;
    state.counters["envelope_s"] = times.envelope;
    state.counters["bricks_s"] = times.bricks;
    state.counters["mesh_triangles"] = double(TriangleCount(*part));
}
BENCHMARK(BM_AxialAreasOfAMesh)
    ->ArgNames({"triangles", "planes", "threads"})
    ->Args({300, 2048, 8})
    ->Args({300, 2048, 1})
    ->Args({25000, 2048, 1})
    ->Args({100000, 2048, 8})
    ->Args({100000, 2048, 1})
    ->Args({1000000, 2048, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BrickMatrixOfAFineMesh(benchmark::State& state)
{
    BrickMatrixOf(state, *FineShaft(int(state.range(0))));
}
BENCHMARK(BM_BrickMatrixOfAFineMesh)
    ->ArgNames({"triangles", "planes", "threads"})
    ->Args({100000, 2048, 8})
    ->Args({400000, 2048, 8})
    ->Args({1000000, 2048, 8})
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
    std::size_t replayed = 0;
    for (auto _ : state) {
        points = 0;
        replayed = 0;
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
            replayed += ReplayedTrirepPlanes(*sections);
        }
    }
    omp_set_num_threads(before);
    state.counters["points"] = double(points);
    // Planes traced from the walk of the plane before, of both passes.
    state.counters["replayed"] = double(replayed);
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
