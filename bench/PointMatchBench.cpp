// Matching a polyline against the sample points of a curved surface, as the
// trimming code does, and the strided search of the flowline code. The time
// per query point must grow far slower than the size of the other list.
#include "geometry/core/CVertexArray.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

CVertexArray SurfaceSamples(int side)
{
    CVertexArray s;
    s.Reserve(std::size_t(side) * side);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double u = 100.0 * i / side, v = 100.0 * j / side;
            s.Add(CVertex(u, v, 10.0 * std::sin(u / 20.0) * std::cos(v / 30.0)));
        }
    return s;
}

CVertexArray Polyline(int n)
{
    CVertexArray p;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * i / n;
        p.Add(CVertex(50.0 + 40.0 * std::cos(t), 50.0 + 40.0 * std::sin(t), 1.0));
    }
    return p;
}

void BM_MatchNearestPoints(benchmark::State& state)
{
    const CVertexArray other = SurfaceSamples(static_cast<int>(state.range(0)));
    const CVertexArray line = Polyline(1000);
    std::vector<int> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(line.MatchNearestPoints(other, out));
    state.SetComplexityN(static_cast<int64_t>(other.size()));
}

// As many query points as samples: the scan of a key window alone would
// grow with the square of the count here.
void BM_MatchNearestPointsDense(benchmark::State& state)
{
    const CVertexArray other = SurfaceSamples(static_cast<int>(state.range(0)));
    CVertexArray queries = other;
    for (CVertex& p : queries)
        p.z += 2.0;
    std::vector<int> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(queries.MatchNearestPoints(other, out));
    state.SetComplexityN(static_cast<int64_t>(other.size()));
}

void BM_MatchNearestPointsSampled(benchmark::State& state)
{
    const CVertexArray other = Polyline(static_cast<int>(state.range(0)));
    const CVertexArray line = Polyline(1000);
    std::vector<int> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(line.MatchNearestPointsSampled(other, out));
    state.SetComplexityN(state.range(0));
}

void BM_MergeClosePoints(benchmark::State& state)
{
    CVertexArray pts = SurfaceSamples(static_cast<int>(state.range(0)));
    pts.Append(SurfaceSamples(static_cast<int>(state.range(0))));
    std::vector<int> map;
    for (auto _ : state)
        benchmark::DoNotOptimize(pts.MergeClosePoints(map, 1e-3));
    state.SetComplexityN(static_cast<int64_t>(pts.size()));
}

} // namespace

BENCHMARK(BM_MatchNearestPoints)->RangeMultiplier(2)->Range(64, 1024)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MatchNearestPointsDense)->RangeMultiplier(2)->Range(64, 512)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MatchNearestPointsSampled)->RangeMultiplier(4)->Range(1024, 65536)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MergeClosePoints)->RangeMultiplier(2)->Range(64, 512)->Unit(benchmark::kMillisecond)->Complexity();
