// Evaluation and polyline rates of a 1000-segment cubic chain.
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A wavy cubic chain of n segments along x.
std::unique_ptr<CCseg> WavyChain(int n)
{
    // Neighbouring segments share an end point, so n cubics need 3n + 1 points: 3001 for 1000
    // segments. With x = i / 3 each segment advances x by 1.
    std::vector<CVertex> pts;
    pts.reserve(std::size_t(3 * n + 1));
    for (int i = 0; i <= 3 * n; ++i)
        pts.emplace_back(i / 3.0, std::sin(i * 0.7), 0.1 * std::cos(i * 0.3));
    // One order of 3 per segment, matching the three points each segment adds after the first.
    COrder orders(std::size_t(n), 3);
    return std::unique_ptr<CCseg>(CCseg::FromPointsAndOrders(pts, orders));
}

void BM_CsegPointAt(benchmark::State& state)
{
    const auto chain = WavyChain(1000);
    const double end = chain->GetEndParam();
    double t = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chain->PointAt(t));
        t += 0.001234;
        // Subtracting the end instead of resetting to 0 keeps the remainder, so t stays in range
        // and later passes generally sample other parameters.
        if (t > end)
            t -= end;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CsegPointAt);

void BM_CsegDerivatives(benchmark::State& state)
{
    const auto chain = WavyChain(1000);
    const double end = chain->GetEndParam();
    // Filled in place and reused, so the loop itself allocates no result storage.
    std::array<CVektor, 2> d;
    double t = 0.0;
    for (auto _ : state) {
        chain->GetDerivatives(t, d);
        benchmark::DoNotOptimize(d);
        t += 0.001234;
        if (t > end)
            t -= end;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CsegDerivatives);

void BM_CsegToPolyline(benchmark::State& state)
{
    const auto chain = WavyChain(1000);
    std::size_t points = 0;
    for (auto _ : state) {
        // The polyline is owned by this pointer and freed every round, so its release is part of
        // the measured time.
        std::unique_ptr<CVertexArray> poly(chain->ToPolyline(0, 0.01, 1000.0));
        points += poly->Points().size();
        benchmark::DoNotOptimize(poly.get());
    }
    state.SetItemsProcessed(std::int64_t(points));
    // The points add up over all rounds; the rate above needs the total, while this counter
    // divides it back to the points of one polyline.
    state.counters["points"] = benchmark::Counter(double(points) / double(state.iterations()));
}
BENCHMARK(BM_CsegToPolyline);

} // namespace
