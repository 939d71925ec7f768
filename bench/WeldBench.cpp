// Welding the vertices of a tessellated surface: every grid vertex appears
// several times (once per triangle that uses it), some copies slightly off.
// The time per point must stay flat from ten thousand to a million points.
#include "geometry/core/PointWelding.h"
#include "geometry/mesh/MeshIndexMaps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

std::vector<CVertex> MeshVertices(std::size_t count)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-2e-4, 2e-4);
    const std::size_t side = static_cast<std::size_t>(std::sqrt(double(count) / 4.0)) + 1;
    std::vector<CVertex> pts;
    pts.reserve(count);
    for (std::size_t k = 0; pts.size() < count; ++k) {
        const std::size_t i = k % (side * side);
        const double u = double(i % side), v = double(i / side);
        // A gently curved sheet, so the keys of a shell around (1, 1, 1) vary.
        CVertex p(u, v, 0.01 * (u * u - v * v));
        if (k % 3 == 0)
            p += CVertex(jitter(rng), jitter(rng), jitter(rng));
        pts.push_back(p);
    }
    std::shuffle(pts.begin(), pts.end(), rng);
    return pts;
}

void BM_BuildPointMergeMap(benchmark::State& state)
{
    const std::vector<CVertex> pts = MeshVertices(static_cast<std::size_t>(state.range(0)));
    std::vector<uint32_t> map;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildPointMergeMap(pts, 1e-3, map));
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// All points on one sphere around (1, 1, 1): every key is the same, the worst
// case of a search by key window alone.
void BM_BuildPointMergeMapSphere(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<CVertex> pts;
    pts.reserve(n);
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (std::size_t i = 0; i < n; ++i) {
        const double z = 1.0 - 2.0 * (double(i) + 0.5) / double(n);
        const double r = std::sqrt(1.0 - z * z);
        pts.emplace_back(1.0 + 100.0 * r * std::cos(golden * i), 1.0 + 100.0 * r * std::sin(golden * i),
                         1.0 + 100.0 * z);
    }
    std::vector<uint32_t> map;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildPointMergeMap(pts, 1e-3, map));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The mesh weld on the vertices of a triangle soup as an STL file gives
// them: three per triangle, in triangle order, every grid point six times.
// The argument counts triangles.
void BM_WeldPointsByCells(benchmark::State& state, double tolerance)
{
    const std::size_t triangles = static_cast<std::size_t>(state.range(0));
    const std::size_t side = static_cast<std::size_t>(std::sqrt(double(triangles) / 2.0)) + 1;
    const auto point = [](double u, double v) { return CVertex(u, v, 0.01 * (u * u - v * v)); };
    std::vector<CVertex> pts;
    pts.reserve(3 * triangles);
    for (std::size_t k = 0; pts.size() < 3 * triangles; ++k) {
        const double u = double(k % side), v = double(k / side);
        pts.insert(pts.end(), {point(u, v), point(u + 1, v), point(u + 1, v + 1)});
        pts.insert(pts.end(), {point(u, v), point(u + 1, v + 1), point(u, v + 1)});
    }
    pts.resize(3 * triangles);
    std::vector<uint32_t> map;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WeldPointsByCells(pts, tolerance, map));
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK_CAPTURE(BM_WeldPointsByCells, Fine, 1e-6)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(BM_WeldPointsByCells, Coarse, 0.1)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BuildPointMergeMap)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BuildPointMergeMapSphere)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();
