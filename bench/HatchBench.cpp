// Hatching of outlines as long as the polylines of fine roll contours: every
// piece of every hatch line asks the edge tree which side its middle lies on,
// so the time per line must grow far slower than the outline.
#include "geometry/core/HatchLines.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A closed round outline of n points, radius 100 about (150, 150).
std::vector<CVertex> Round(int n)
{
    std::vector<CVertex> p;
    p.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = 2.0 * M_PI * (i % n) / n;
        p.emplace_back(150.0 + 100.0 * std::cos(t), 150.0 + 100.0 * std::sin(t), 0.0);
    }
    return p;
}

// A closed comb of n points: teeth 2 wide and 50 high on a 10 high base, so
// a line across the teeth is cut into many pieces.
std::vector<CVertex> Comb(int n)
{
    const int teeth = n / 4;
    std::vector<CVertex> p{{0, 0, 0}, {4.0 * teeth, 0, 0}};
    for (int k = teeth - 1; k >= 0; --k) {
        const double x = 4.0 * k;
        p.emplace_back(x + 4.0, 60.0, 0.0);
        p.emplace_back(x + 2.0, 60.0, 0.0);
        p.emplace_back(x + 2.0, 10.0, 0.0);
        p.emplace_back(x, 10.0, 0.0);
    }
    p.emplace_back(0.0, 0.0, 0.0);
    return p;
}

// A round outline at 45 degrees with spacing 10: about 28 lines of one piece.
void BM_HatchRound(benchmark::State& state)
{
    const std::vector<CVertex> outline = Round(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            HatchContourPoints(outline.data(), outline.size(), CVertex(0, 0, 0), M_PI / 4, 10.0));
    state.SetComplexityN(state.range(0));
}

// Horizontal lines through the teeth of a comb: pieces grow with the outline.
void BM_HatchComb(benchmark::State& state)
{
    const std::vector<CVertex> outline = Comb(static_cast<int>(state.range(0)));
    std::size_t points = 0;
    for (auto _ : state) {
        const std::vector<CVertex> lines =
            HatchContourPoints(outline.data(), outline.size(), CVertex(0, 0.5, 0), 0.0, 5.0);
        points = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["segments"] = static_cast<double>(points / 2);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_HatchRound)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();
BENCHMARK(BM_HatchComb)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();
